/*
 * Lays out the master data page in three groups: customers and products side by side on top, and
 * employees below with a SettingsPanel. Each group has entry fields, buttons and a DbGrid. The
 * grids get their queries (qkh2, qsp, qzg) only in StartUp, and Refresh reloads them, the product
 * category list and the settings. Each save or delete makes a record object over m_dm for that
 * call. Deletes act on the current row of a grid's query, after a question. Employee saves and
 * deletes emit employeesChanged, and a password change is only requested through
 * passwordChangeRequested.
 */
#include "master/masterdatapage.h"

#include "common/convert.h"
#include "common/hzspell.h"
#include "data/datamod.h"
#include "data/employeenumbers.h"
#include "document/customerrecords.h"
#include "document/employeerecords.h"
#include "document/licences.h"
#include "document/productrecords.h"
#include "master/fieldexit.h"
#include "master/formdyzl.h"
#include "master/licencedialog.h"
#include "master/settingspanel.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/spreadsheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A label and its field in the next free row of a two-pair-per-row grid.
void AddField(QGridLayout *grid, int index, const QString &caption, QWidget *field)
{
    // Two label-and-field pairs per row. Index 5 gives row 2 and column 2, so the label goes in
    // (2,2) and the field in (2,3); index 0 gives (0,0) and (0,1).
    const int row = index / 2;
    const int column = (index % 2) * 2;
    grid->addWidget(NewLabel(field->parentWidget(), caption, field), row, column);
    grid->addWidget(field, row, column + 1);
}

QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *button : buttons)
        row->addWidget(button);
    // The stretch keeps the buttons packed to the left.
    row->addStretch();
    return row;
}
} // namespace

MasterDataPage::MasterDataPage(TDemoDM &dm, TGlobal &settings, QWidget *parent)
    : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("MasterDataPage"));
    buildCustomers();
    buildProducts();
    buildEmployees(settings);

    auto *layout = new QGridLayout(this);
    layout->addWidget(customers, 0, 0);
    layout->addWidget(products, 0, 1);
    layout->addWidget(employees, 1, 0, 1, 2);
    // The products group gets 3/5 of the width and the top row 3/5 of the height. The employees
    // group spans both columns.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setRowStretch(0, 3);
    layout->setRowStretch(1, 2);

    Edit18->installEventFilter(this);
    Edit24->installEventFilter(this);
    ConnectAction(BitBtn21, &QPushButton::clicked, this, &MasterDataPage::BitBtn21Click);
    ConnectAction(BitBtn22, &QPushButton::clicked, this, &MasterDataPage::BitBtn22Click);
    ConnectAction(BitBtn26, &QPushButton::clicked, this, &MasterDataPage::BitBtn26Click);
    ConnectAction(BitBtn29, &QPushButton::clicked, this, &MasterDataPage::BitBtn29Click);
    ConnectAction(BitBtn28, &QPushButton::clicked, this, &MasterDataPage::BitBtn28Click);
    ConnectAction(BitBtn27, &QPushButton::clicked, this, &MasterDataPage::BitBtn27Click);
    ConnectAction(BitBtn46, &QPushButton::clicked, this, &MasterDataPage::ImportClick);
    ConnectAction(btnLicences, &QPushButton::clicked, this, &MasterDataPage::LicencesClick);
    ConnectAction(BitBtn45, &QPushButton::clicked, this, &MasterDataPage::ImportClick);
    ConnectAction(SpeedButton17, &QPushButton::clicked, this, &MasterDataPage::SpeedButton17Click);
    ConnectAction(SpeedButton18, &QPushButton::clicked, this, &MasterDataPage::SpeedButton18Click);
    ConnectAction(SpeedButton25, &QPushButton::clicked, this, &MasterDataPage::SpeedButton25Click);
}

void MasterDataPage::buildCustomers()
{
    customers = new QGroupBox(QStringLiteral("客户名称"), this);
    Edit18 = NewLineEdit(customers, "Edit18");
    Edit21 = NewLineEdit(customers, "Edit21");
    Edit57 = NewLineEdit(customers, "Edit57");
    BitBtn21 = NewButton(customers, "BitBtn21", QStringLiteral("保存"));
    BitBtn22 = NewButton(customers, "BitBtn22", QStringLiteral("删除"));
    BitBtn26 = NewButton(customers, "BitBtn26", QStringLiteral("导出Excel"));
    BitBtn46 = NewButton(customers, "BitBtn46", QStringLiteral("导入数据"));
    btnLicences = NewButton(customers, "btnLicences", QStringLiteral("客户资质"));
    DBGrid5 = new DbGrid(customers);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setColumns({{QStringLiteral("khmc"), QStringLiteral("客户名称")},
                         {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                         {QStringLiteral("khdz"), QStringLiteral("收货地址")}});

    auto *fields = new QGridLayout;
    AddField(fields, 0, QStringLiteral("客户名称"), Edit18);
    AddField(fields, 1, QStringLiteral("拼音助记符"), Edit21);
    // Index 1 put the pinyin field in row 0, columns 2–3. The address is placed by hand in row 1:
    // label in column 0, field across columns 1–2.
    fields->addWidget(NewLabel(customers, QStringLiteral("收货地址"), Edit57), 1, 0);
    // The licences' button ends the address row: the group keeps its width and height beside the products'.
    fields->addWidget(Edit57, 1, 1, 1, 2);
    fields->addWidget(btnLicences, 1, 3);
    auto *layout = new QVBoxLayout(customers);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({BitBtn21, BitBtn22, BitBtn26, BitBtn46}));
    layout->addWidget(DBGrid5, 1);
}

void MasterDataPage::buildProducts()
{
    products = new QGroupBox(QStringLiteral("商品信息设置"), this);
    Edit24 = NewLineEdit(products, "Edit24");
    Edit25 = NewLineEdit(products, "Edit25");
    Edit28 = NewLineEdit(products, "Edit28");
    Edit26 = NewLineEdit(products, "Edit26");
    Edit38 = NewLineEdit(products, "Edit38");
    Edit27 = NewLineEdit(products, "Edit27");
    Edit61 = NewLineEdit(products, "Edit61");
    edtBz = NewLineEdit(products, "edtBz");
    edtBz->setPlaceholderText(QStringLiteral("如 1*400"));
    cbJylb = NewComboBox(products, "cbJylb");
    // As wide as the fields beside it, whatever the longest category.
    cbJylb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Six characters set the combo's minimum width.
    cbJylb->setMinimumContentsLength(6);
    BitBtn29 = NewButton(products, "BitBtn29", QStringLiteral("保存"));
    BitBtn28 = NewButton(products, "BitBtn28", QStringLiteral("删除"));
    BitBtn27 = NewButton(products, "BitBtn27", QStringLiteral("导出Excel"));
    BitBtn45 = NewButton(products, "BitBtn45", QStringLiteral("导入数据"));
    DBGrid6 = new DbGrid(products);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setColumns({{QStringLiteral("spmc"), QStringLiteral("药品名称")},
                         {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                         {QStringLiteral("xhgg"), QStringLiteral("规格")},
                         {QStringLiteral("dw"), QStringLiteral("单位")},
                         {QStringLiteral("jx"), QStringLiteral("剂型")},
                         {QStringLiteral("dj"), QStringLiteral("单价")},
                         {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
                         {QStringLiteral("bz"), QStringLiteral("包装")}});

    auto *fields = new QGridLayout;
    AddField(fields, 0, QStringLiteral("药品名称"), Edit24);
    AddField(fields, 1, QStringLiteral("拼音助记符"), Edit25);
    AddField(fields, 2, QStringLiteral("    规格"), Edit28);
    AddField(fields, 3, QStringLiteral("药品单位"), Edit26);
    AddField(fields, 4, QStringLiteral("剂型"), Edit38);
    AddField(fields, 5, QStringLiteral("药品单价"), Edit27);
    AddField(fields, 6, QStringLiteral("生产厂家"), Edit61);
    // The category shares the packaging's row, the eighth field's: the page keeps its height.
    fields->addWidget(NewLabel(products, QStringLiteral("包装"), edtBz), 3, 2);
    auto *packaging = new QHBoxLayout;
    packaging->addWidget(edtBz, 1);
    packaging->addWidget(NewLabel(products, QStringLiteral("经营类别"), cbJylb));
    packaging->addWidget(cbJylb, 1);
    fields->addLayout(packaging, 3, 3);
    auto *layout = new QVBoxLayout(products);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({BitBtn29, BitBtn28, BitBtn27, BitBtn45}));
    layout->addWidget(DBGrid6, 1);
}

void MasterDataPage::buildEmployees(TGlobal &settingsFile)
{
    employees = new QGroupBox(QStringLiteral("员工表/操作员"), this);
    Edit46 = NewLineEdit(employees, "Edit46");
    Edit47 = NewLineEdit(employees, "Edit47");
    ComboBox3 = NewComboBox(employees, "ComboBox3");
    // The empty third item, the -1 index and the empty edit text leave no type chosen. An empty
    // type is refused by SpeedButton17Click.
    ComboBox3->addItems({QStringLiteral("经手人"), QStringLiteral("业务员"), QString()});
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QString());
    Edit48 = NewLineEdit(employees, "Edit48");
    // Both password fields hide what is typed.
    Edit48->setEchoMode(QLineEdit::Password);
    Edit49 = NewLineEdit(employees, "Edit49");
    Edit49->setEchoMode(QLineEdit::Password);
    SpeedButton17 = NewButton(employees, "SpeedButton17", QStringLiteral("保存"));
    SpeedButton18 = NewButton(employees, "SpeedButton18", QStringLiteral("删除"));
    SpeedButton25 = NewButton(employees, "SpeedButton25", QStringLiteral("密码修改"));
    // Speed buttons take no focus: a refused save leaves it in the field the operator was typing in.
    for (QPushButton *button : {SpeedButton17, SpeedButton18, SpeedButton25})
        button->setFocusPolicy(Qt::NoFocus);
    DBGrid7 = new DbGrid(employees);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setColumns({{QStringLiteral("zgxm"), QStringLiteral("姓名")},
                         {QStringLiteral("py"), QStringLiteral("编号")},
                         {QStringLiteral("bz"), QStringLiteral("类型")}});
    // The settings panel sits beside the employee grid, and Refresh calls its ShowSettings.
    settings = new SettingsPanel(m_dm, settingsFile, employees);

    auto *fields = new QGridLayout;
    int row = 0;
    // One caption and field per row, in the order the save checks them.
    for (const auto &[caption, field] : std::initializer_list<std::pair<QString, QWidget *>>{
             {QStringLiteral("员工姓名："), Edit46},
             {QStringLiteral("员工编号："), Edit47},
             {QStringLiteral("员工类型："), ComboBox3},
             {QStringLiteral("登录密码："), Edit48},
             {QStringLiteral("确认密码："), Edit49}}) {
        fields->addWidget(NewLabel(employees, caption, field), row, 0);
        fields->addWidget(field, row++, 1);
    }
    auto *entry = new QVBoxLayout;
    entry->addLayout(fields);
    entry->addLayout(ButtonRow({SpeedButton17, SpeedButton18, SpeedButton25}));
    entry->addStretch();
    auto *layout = new QHBoxLayout(employees);
    layout->addLayout(entry);
    layout->addWidget(DBGrid7, 1);
    layout->addWidget(settings, 1);
}

bool MasterDataPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only Edit18 and Edit24 have this filter installed. The event is never consumed.
    if (IsFieldExit(event)) {
        if (watched == Edit18)
            RunAction([this] { Edit18Exit(); });
        else if (watched == Edit24)
            RunAction([this] { Edit24Exit(); });
    }
    return QWidget::eventFilter(watched, event);
}

void MasterDataPage::StartUp()
{
    DBGrid5->setQuery(&m_dm.qkh2);
    DBGrid6->setQuery(&m_dm.qsp);
    DBGrid7->setQuery(&m_dm.qzg);
}

void MasterDataPage::Refresh()
{
    CustomerRecords(m_dm).Reload();
    ProductRecords(m_dm).Reload();
    // The category list is rebuilt from LicenceRecords on each refresh, so a category added in the
    // licence dialog shows here. The emptied edit text leaves no category preselected.
    cbJylb->clear();
    cbJylb->addItems(LicenceRecords(m_dm).Categories());
    cbJylb->setEditText(QString());
    EmployeeRecords(m_dm).Reload();
    settings->ShowSettings();
}

void MasterDataPage::Edit18Exit()
{
    // An empty name leaves the pinyin field alone.
    if (!Edit18->text().isEmpty())
        Edit21->setText(PinyinInitials(Edit18->text()));
}

void MasterDataPage::BitBtn21Click()
{
    const QString name = Edit18->text();
    if (name.isEmpty()) {
        Messages::show(QStringLiteral("配送单位不能为空！"));
        return;
    }
    // The page has no phone field: a customer saved here has none.
    CustomerRecords customers(m_dm);
    customers.Save({name, QString(), Edit57->text(), Edit21->text()});
    Edit18->clear();
    Edit21->clear();
    Edit57->clear();
    // The fields are cleared before the reload, which shows the new customer.
    customers.Reload();
}

void MasterDataPage::BitBtn22Click()
{
    Query &kh = m_dm.qkh2;
    // With no rows there is nothing to ask about or delete.
    if (!kh.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除客户名称为：") + kh.text(QStringLiteral("khmc")) + QStringLiteral("记录吗？")))
        return;
    // Deletes the current row of qkh2, the row named in the question.
    CustomerRecords(m_dm).DeleteCurrent();
}

void MasterDataPage::LicencesClick()
{
    Query &kh = m_dm.qkh2;
    if (!kh.hasRows()) {
        Messages::show(QStringLiteral("请先在列表中选择客户！"));
        return;
    }
    // The dialog opens modally for the current row's khmc; its licences are read and saved under
    // that name.
    LicenceDialog dialog(m_dm, kh.text(QStringLiteral("khmc")), this);
    dialog.exec();
}

void MasterDataPage::BitBtn26Click()
{
    ExportGridToSpreadsheet(DBGrid5);
}

void MasterDataPage::Edit24Exit()
{
    if (!Edit24->text().isEmpty())
        Edit25->setText(PinyinInitials(Edit24->text()));
}

void MasterDataPage::BitBtn29Click()
{
    if (Edit24->text().isEmpty()) {
        Messages::show(QStringLiteral("名称规格不能为空！"));
        return;
    }
    // Edit28 (规格) is required as well as the name.
    if (Edit28->text().isEmpty()) {
        Messages::show(QStringLiteral("自编码不能为空！"));
        return;
    }
    // An empty price is written back to the field as "0", so StrToFloat converts "0".
    if (Edit27->text().isEmpty())
        Edit27->setText(QStringLiteral("0"));
    ProductRecord product;
    product.spmc = Edit24->text();
    product.xhgg = Edit28->text();
    product.dw = Edit26->text();
    product.jx = Edit38->text();
    product.sccj = Edit61->text();
    // Only packaging and category are trimmed; the other fields are saved as typed.
    product.bz = edtBz->text().trimmed();
    product.jylb = cbJylb->currentText().trimmed();
    // A price that is no number is refused before anything is written.
    product.dj = StrToFloat(Edit27->text());
    ProductRecords products(m_dm);
    products.Save(product);

    // Edit61 is not in this list, so the manufacturer stays for the next product. cbJylb is
    // emptied on the next line.
    for (QLineEdit *field : {Edit24, Edit25, Edit28, Edit26, Edit27, Edit38, edtBz})
        field->clear();
    cbJylb->setEditText(QString());
    Edit24->setFocus(Qt::OtherFocusReason);
    products.Reload();
}

void MasterDataPage::BitBtn28Click()
{
    Query &sp = m_dm.qsp;
    if (!sp.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除药品名称为：") + sp.text(QStringLiteral("spmc")) + QStringLiteral("记录吗？")))
        return;
    ProductRecords(m_dm).DeleteCurrent();
}

// Both "导入数据" buttons open the one import dialog, which offers products and customers alike.
void MasterDataPage::ImportClick()
{
    TFormdyzl dialog(m_dm, this);
    dialog.exec();
}

void MasterDataPage::BitBtn27Click()
{
    ExportGridToSpreadsheet(DBGrid6);
}

void MasterDataPage::SpeedButton17Click()
{
    struct Required
    {
        QWidget *field;
        QString text, message;
    };
    // The checks run in this order, and only the first empty field is reported and focused. With
    // name and number both empty, only the name's message shows and focus goes to Edit46.
    const Required required[] = {{Edit46, Edit46->text(), QStringLiteral("员工姓名不能为空！")},
                                 {Edit47, Edit47->text(), QStringLiteral("员工编号不能为空！")},
                                 {ComboBox3, ComboBox3->currentText(), QStringLiteral("员工类型不能为空！")},
                                 {Edit48, Edit48->text(), QStringLiteral("登录密码不能为空！")},
                                 {Edit49, Edit49->text(), QStringLiteral("确认密码不能为空！")}};
    for (const Required &r : required) {
        if (r.text.isEmpty()) {
            Messages::show(r.message);
            r.field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Compared exactly, and only once all five fields are filled.
    if (Edit48->text() != Edit49->text()) {
        Messages::show(QStringLiteral("登密码和确认密码不相同，不能保存数据！"));
        return;
    }
    // An empty result means the number is accepted. Any other text is shown as it is, and nothing
    // is saved.
    const QString refusal = EmployeeNumberRefusal(Edit47->text());
    if (!refusal.isEmpty()) {
        Messages::show(refusal);
        return;
    }

    EmployeeRecords employeeRecords(m_dm);
    // Edit49 equals Edit48 here, so either could carry the password.
    employeeRecords.Add(Edit47->text(), Edit46->text(), ComboBox3->currentText(), Edit49->text());
    // Sent before this page reloads its own grid.
    emit employeesChanged();
    employeeRecords.Reload();
    Edit46->clear();
    Edit47->clear();
    // Resets the type the same way buildEmployees starts it: no index and no text.
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QString());
    Edit48->clear();
    Edit49->clear();
    Edit46->setFocus(Qt::OtherFocusReason);
}

void MasterDataPage::SpeedButton18Click()
{
    Query &zg = m_dm.qzg;
    if (!zg.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除员工姓名为：") + zg.text(QStringLiteral("zgxm")) + QStringLiteral("记录吗？")))
        return;
    // The py column of the current row is compared with SuperUserNumber after the question has
    // been answered. A match is refused even though the operator said yes.
    if (zg.text(QStringLiteral("py")) == SuperUserNumber) {
        Messages::show(QStringLiteral("系统超级用户不能删除"));
        return;
    }
    // Deletes through DeleteCurrentByName, then signals the change.
    EmployeeRecords(m_dm).DeleteCurrentByName();
    emit employeesChanged();
}

void MasterDataPage::SpeedButton25Click()
{
    Query &zg = m_dm.qzg;
    if (!zg.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要修改姓名为：") + zg.text(QStringLiteral("zgxm")) + QStringLiteral("的密码吗？")))
        return;
    // The page changes no password itself. It only asks whoever is connected to this signal to
    // change it.
    emit passwordChangeRequested();
}
