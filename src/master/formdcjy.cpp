/*
 * Shows qdcjy in a lookup form with six columns and adds a delete button to the top panel,
 * followed by a stretch.
 */
#include "master/formdcjy.h"

#include "data/datamod.h"
#include "document/batchrecords.h"
#include "widgets/action.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QPushButton>

TFormdcjy::TFormdcjy(TDemoDM &dm, QWidget *parent)
    : LookupForm(QStringLiteral("Formdcjy"), QStringLiteral("信息查询"), dm.qdcjy,
                 {{QStringLiteral("spmc"), QStringLiteral("商品名称")},
                  {QStringLiteral("xhgg"), QStringLiteral("型号")},
                  {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                  {QStringLiteral("ph"), QStringLiteral("批号")},
                  {QStringLiteral("pzwj"), QStringLiteral("批准文件")},
                  {QStringLiteral("yxrq"), QStringLiteral("有效期")}},
                 parent),
      m_dm(dm)
{
    BitBtn3 = PanelButton(QStringLiteral("删除"), QStringLiteral("BitBtn3"));
    TopPanel()->addWidget(BitBtn3);
    TopPanel()->addStretch();
    ConnectAction(BitBtn3, &QPushButton::clicked, this, &TFormdcjy::BitBtn3Click);
}

void TFormdcjy::BitBtn3Click()
{
    // An empty query has no current record, so nothing is asked or deleted.
    if (!m_dm.qdcjy.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除此条选中的记录吗？"), QStringLiteral("询问")))
        return;
    // BatchRecords deletes the current row of qdcjy; the prompt above is the only confirmation.
    BatchRecords(m_dm).DeleteCurrent();
}
