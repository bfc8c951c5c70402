/*
 * Configures the search-lookup form over qdckh with name, mnemonic and address columns; searching
 * passes Edit1's text to SearchCustomers.
 */
#include "master/formdckhxx.h"

#include "data/datamod.h"
#include "document/mastersearch.h"

#include <QLineEdit>

TFormdckhxx::TFormdckhxx(TDemoDM &dm, QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdckhxx"), QStringLiteral("客户信息"), dm.qdckh,
                       {{QStringLiteral("khmc"), QStringLiteral("客户名称")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("khdz"), QStringLiteral("地址")}},
                       QStringLiteral("输入客户名称或拼音助记符"),
                       parent),
      m_dm(dm)
{
}

void TFormdckhxx::BitBtn3Click()
{
    // This form always passes false as the third argument.
    SearchCustomers(m_dm.qdckh, Edit1->text(), false);
}
