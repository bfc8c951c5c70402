#include "master/listspanel.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/statements.h"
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
const QString AllManufacturers = QStringLiteral("select * from x_sccjb order by iid ");
const QString AllWarehouses = QStringLiteral("select * from x_ckmcb order by iid ");
const QString AllApprovalNumbers = QStringLiteral("select * from x_pzwjb order by iid ");

// One list's group (the layout takes the controls in): its labelled fields, "保存" and "删除", and the grid of its rows in order of entry.
QGroupBox *ListGroup(QWidget *parent, const QString &title, const QList<std::pair<QString, QLineEdit *>> &fields,
                     QPushButton *save, QPushButton *remove, DbGrid *grid)
{
    auto *group = new QGroupBox(title, parent);
    auto *form = new QGridLayout;
    int row = 0;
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
    layout->addWidget(grid, 1);
    return group;
}

DbGrid *NewGrid(QWidget *parent, const char *name, const QList<QPair<QString, QString>> &columns)
{
    auto *grid = new DbGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumns(columns);
    return grid;
}

// Deletes the row selected in a list's grid by its iid and reads the list again; false when the list is empty.
bool DeleteSelected(Query &list, const QString &deletion, const QString &reload)
{
    if (!list.hasRows())
        return false;
    Query &del = Prepare(DemoDM->qup, deletion);
    del.bindInteger(QStringLiteral("iid"), list.integer(QStringLiteral("iid")));
    del.execute();
    Reopen(list, reload);
    return true;
}
} // namespace

ListsPanel::ListsPanel(QWidget *parent) : QWidget(parent)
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
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(manufacturers, 2);
    layout->addWidget(warehouses, 1);
    layout->addWidget(approvals, 1);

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
    if (watched == Edit45 && IsFieldExit(event))
        RunAction([this] { Edit45Exit(); });
    return QWidget::eventFilter(watched, event);
}

void ListsPanel::StartUp()
{
    DBGrid11->setQuery(&DemoDM->qcj);
    DBGrid12->setQuery(&DemoDM->qck);
    DBGrid13->setQuery(&DemoDM->qpz);
}

void ListsPanel::Refresh()
{
    Reopen(DemoDM->qcj, AllManufacturers);
    Reopen(DemoDM->qck, AllWarehouses);
    Reopen(DemoDM->qpz, AllApprovalNumbers);
}

void ListsPanel::Edit45Exit()
{
    if (!Edit45->text().isEmpty())
        Edit50->setText(PinyinInitials(Edit45->text()));
}

void ListsPanel::BitBtn43Click()
{
    if (Edit45->text().isEmpty()) {
        Messages::show(QStringLiteral("厂家名称不能为空！"));
        return;
    }
    Query &count = Prepare(DemoDM->qcx, QStringLiteral("select count(*) as expr1001 from x_sccjb where sccj= :sccj "));
    count.bindText(QStringLiteral("sccj"), Edit45->text());
    // A manufacturer already listed is quietly not saved again.
    if (CountOf(count) == 0) {
        Query &in = Prepare(DemoDM->qin, QStringLiteral("insert into x_sccjb(sccj,pyzjh) values(:sccj,:pyzjh)"));
        in.bindText(QStringLiteral("sccj"), Edit45->text());
        in.bindText(QStringLiteral("pyzjh"), Edit50->text());
        in.execute();
    }
    Edit45->clear();
    Edit50->clear();
    Edit45->setFocus(Qt::OtherFocusReason);
    Reopen(DemoDM->qcj, AllManufacturers);
}

void ListsPanel::BitBtn44Click()
{
    DeleteSelected(DemoDM->qcj, QStringLiteral("delete from x_sccjb where iid= :iid "), AllManufacturers);
}

void ListsPanel::BitBtn47Click()
{
    if (Edit22->text().isEmpty()) {
        Messages::show(QStringLiteral("仓库名称不能为空！"));
        return;
    }
    Query &count = Prepare(DemoDM->qcx, QStringLiteral("select count(*) as expr1001 from x_ckmcb where ckmc= :ckmc "));
    count.bindText(QStringLiteral("ckmc"), Edit22->text());
    if (CountOf(count) != 0) {
        Messages::show(QStringLiteral("仓库相同，不能保存！"));
        return;
    }
    Query &in = Prepare(DemoDM->qin, QStringLiteral("insert into x_ckmcb(ckmc) values(:ckmc)"));
    in.bindText(QStringLiteral("ckmc"), Edit22->text());
    in.execute();
    Reopen(DemoDM->qck, AllWarehouses);
    emit warehousesChanged();
}

void ListsPanel::BitBtn48Click()
{
    if (DeleteSelected(DemoDM->qck, QStringLiteral("delete from x_ckmcb where iid= :iid "), AllWarehouses))
        emit warehousesChanged();
}

void ListsPanel::BitBtn49Click()
{
    if (Edit23->text().isEmpty()) {
        Messages::show(QStringLiteral("批准文号不能为空！"));
        return;
    }
    Query &count = Prepare(DemoDM->qcx, QStringLiteral("select count(*) as expr1001 from x_pzwjb where pzwjm= :pzwjm "));
    count.bindText(QStringLiteral("pzwjm"), Edit23->text());
    if (CountOf(count) != 0) {
        Messages::show(QStringLiteral("批准文号相同，不能保存！"));
        return;
    }
    Query &in = Prepare(DemoDM->qin, QStringLiteral("insert into x_pzwjb(pzwjm) values(:pzwjm)"));
    in.bindText(QStringLiteral("pzwjm"), Edit23->text());
    in.execute();
    Reopen(DemoDM->qpz, AllApprovalNumbers);
    emit approvalNumbersChanged();
}

void ListsPanel::BitBtn50Click()
{
    if (DeleteSelected(DemoDM->qpz, QStringLiteral("delete from x_pzwjb where iid= :iid "), AllApprovalNumbers))
        emit approvalNumbersChanged();
}
