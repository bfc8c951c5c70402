/*
 * Configures the shared search-lookup form over qdccj with two columns and a search hint; the
 * search button reruns the manufacturer search with Edit1's text.
 */
#include "master/formdccj.h"

#include "data/datamod.h"
#include "document/mastersearch.h"

#include <QLineEdit>

TFormdccj::TFormdccj(TDemoDM &dm, QWidget *parent)
    : SearchLookupForm(QStringLiteral("Formdccj"), QStringLiteral("厂家信息"), dm.qdccj,
                       {{QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")}},
                       QStringLiteral("输入厂家名称或拼音助记符"),
                       parent),
      m_dm(dm)
{
}

void TFormdccj::BitBtn3Click()
{
    SearchManufacturers(m_dm.qdccj, Edit1->text());
}
