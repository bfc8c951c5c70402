/*
 * Builds three groups side by side: manufacturers, warehouses and approval numbers. Each group has
 * entry fields, a "保存" and a "删除" button, and a DbGrid. The grids are bound to the data module's
 * queries only in StartUp, and Refresh reloads all three lists. Each save or delete makes a record
 * object over m_dm just for that call. Warehouse and approval-number changes emit a signal so that
 * other lists can be read again; manufacturer changes emit none. Leaving the manufacturer name
 * field fills Edit50 with PinyinInitials of the name.
 */
#include "master/listspanel.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "document/listrecords.h"
#include "master/fieldexit.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One list's group (the layout takes the controls in): its labelled fields, "保存" and "删除", and the grid of its rows in order of entry.
QGroupBox *ListGroup(QWidget *parent, const QString &title, const QList<std::pair<QString, QLineEdit *>> &fields,
                     QPushButton *save, QPushButton *remove, DbGrid *grid)
{
    // Builds one group: a two-column grid of caption and field, then the button row, then the grid
    // of rows.
    auto *group = new QGroupBox(title, parent);
    auto *form = new QGridLayout;
    int row = 0;
    // One field per row in the order given. The manufacturer group's name and pinyin land in rows
    // 0 and 1; the other groups use row 0 only.
    for (const auto &[caption, field] : fields) {
        form->addWidget(NewLabel(group, caption, field), row, 0);
        form->addWidget(field, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Stretch 1 gives the grid all the height that the fields and buttons leave.
    layout->addWidget(grid, 1);
    return group;
}

DbGrid *NewGrid(QWidget *parent, const char *name, const QList<QPair<QString, QString>> &columns)
{
    // Each column pairs a query field name with its heading, for example sccj with "生产厂家名称".
    auto *grid = new DbGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumns(columns);
    return grid;
}

} // namespace

ListsPanel::ListsPanel(TDemoDM &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("ListsPanel"));
    Edit45 = NewLineEdit(this, "Edit45");
    Edit50 = NewLineEdit(this, "Edit50");
    Edit22 = NewLineEdit(this, "Edit22");
    Edit23 = NewLineEdit(this, "Edit23");
    BitBtn43 = NewButton(this, "BitBtn43", QStringLiteral("保存"));
    BitBtn44 = NewButton(this, "BitBtn44", QStringLiteral("删除"));
    BitBtn47 = NewButton(this, "BitBtn47", QStringLiteral("保存"));
    BitBtn48 = NewButton(this, "BitBtn48", QStringLiteral("删除"));
    BitBtn49 = NewButton(this, "BitBtn49", QStringLiteral("保存"));
    BitBtn50 = NewButton(this, "BitBtn50", QStringLiteral("删除"));
    DBGrid11 = NewGrid(this, "DBGrid11",
                       {{QStringLiteral("sccj"), QStringLiteral("生产厂家名称")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")}});
    DBGrid12 = NewGrid(this, "DBGrid12", {{QStringLiteral("ckmc"), QStringLiteral("仓库名称")}});
    DBGrid13 = NewGrid(this, "DBGrid13", {{QStringLiteral("pzwjm"), QStringLiteral("批准文号")}});

    manufacturers = ListGroup(this, QStringLiteral("生产厂家信息设置"),
                              {{QStringLiteral("生产厂家名称"), Edit45}, {QStringLiteral("拼音助记符"), Edit50}},
                              BitBtn43, BitBtn44, DBGrid11);
    warehouses = ListGroup(this, QStringLiteral("仓库设置"), {{QStringLiteral("仓库"), Edit22}}, BitBtn47, BitBtn48,
                           DBGrid12);
    approvals = ListGroup(this, QStringLiteral("批准文件号设置"), {{QStringLiteral("批准文号"), Edit23}}, BitBtn49,
                          BitBtn50, DBGrid13);
    // No outer margins. Stretch 2:1:1 gives manufacturers half the width and each other list a
    // quarter.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(manufacturers, 2);
    layout->addWidget(warehouses, 1);
    layout->addWidget(approvals, 1);

    // Only the manufacturer name is watched, because only it fills another field when left.
    Edit45->installEventFilter(this);
    ConnectAction(BitBtn43, &QPushButton::clicked, this, &ListsPanel::BitBtn43Click);
    ConnectAction(BitBtn44, &QPushButton::clicked, this, &ListsPanel::BitBtn44Click);
    ConnectAction(BitBtn47, &QPushButton::clicked, this, &ListsPanel::BitBtn47Click);
    ConnectAction(BitBtn48, &QPushButton::clicked, this, &ListsPanel::BitBtn48Click);
    ConnectAction(BitBtn49, &QPushButton::clicked, this, &ListsPanel::BitBtn49Click);
    ConnectAction(BitBtn50, &QPushButton::clicked, this, &ListsPanel::BitBtn50Click);
}

bool ListsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The exit is acted on, but the event is not consumed, so Edit45 still handles it.
    if (watched == Edit45 && IsFieldExit(event))
        RunAction([this] { Edit45Exit(); });
    return QWidget::eventFilter(watched, event);
}

void ListsPanel::StartUp()
{
    DBGrid11->setQuery(&m_dm.qcj);
    DBGrid12->setQuery(&m_dm.qck);
    DBGrid13->setQuery(&m_dm.qpz);
}

void ListsPanel::Refresh()
{
    // Each record object exists only for its Reload call.
    ManufacturerRecords(m_dm).Reload();
    WarehouseRecords(m_dm).Reload();
    ApprovalNumberRecords(m_dm).Reload();
}

void ListsPanel::Edit45Exit()
{
    // An empty name leaves the pinyin field alone, so pinyin typed by hand survives.
    if (!Edit45->text().isEmpty())
        Edit50->setText(PinyinInitials(Edit45->text()));
}

void ListsPanel::BitBtn43Click()
{
    if (Edit45->text().isEmpty()) {
        Messages::show(QStringLiteral("厂家名称不能为空！"));
        return;
    }
    ManufacturerRecords manufacturers(m_dm);
    // The manufacturer is added with whatever Edit50 holds, which may be empty.
    manufacturers.Add(Edit45->text(), Edit50->text());
    Edit45->clear();
    Edit50->clear();
    // Focus returns to the name field for the next entry; the reload then shows the new row.
    Edit45->setFocus(Qt::OtherFocusReason);
    manufacturers.Reload();
}

void ListsPanel::BitBtn44Click()
{
    // Deletes the manufacturer grid's current row without a question. No signal follows.
    ManufacturerRecords(m_dm).DeleteCurrent();
}

void ListsPanel::BitBtn47Click()
{
    if (Edit22->text().isEmpty()) {
        Messages::show(QStringLiteral("仓库名称不能为空！"));
        return;
    }
    WarehouseRecords warehouses(m_dm);
    // A false result from Add is reported as a duplicate warehouse. Nothing is reloaded and no
    // signal is sent.
    if (!warehouses.Add(Edit22->text())) {
        Messages::show(QStringLiteral("仓库相同，不能保存！"));
        return;
    }
    warehouses.Reload();
    // Sent only after a successful add and reload.
    emit warehousesChanged();
}

void ListsPanel::BitBtn48Click()
{
    // Signals only when DeleteCurrent reports that a row was deleted.
    if (WarehouseRecords(m_dm).DeleteCurrent())
        emit warehousesChanged();
}

void ListsPanel::BitBtn49Click()
{
    if (Edit23->text().isEmpty()) {
        Messages::show(QStringLiteral("批准文号不能为空！"));
        return;
    }
    ApprovalNumberRecords approvals(m_dm);
    // A false result is reported as a duplicate approval number, and nothing is reloaded or
    // signalled.
    if (!approvals.Add(Edit23->text())) {
        Messages::show(QStringLiteral("批准文号相同，不能保存！"));
        return;
    }
    approvals.Reload();
    emit approvalNumbersChanged();
}

void ListsPanel::BitBtn50Click()
{
    // As with warehouses, the signal follows only an actual delete.
    if (ApprovalNumberRecords(m_dm).DeleteCurrent())
        emit approvalNumbersChanged();
}
