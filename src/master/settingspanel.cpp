/*
 * Builds the group box that edits the company details and the print and selling options held in
 * the shared TGlobal, and writes each change back as it happens. ShowSettings loads the controls
 * from TGlobal, and because handlers hang on toggled and valueChanged, any control whose state it
 * changes runs its handler, which writes the same value back. Most boxes and the paper choice
 * store "Y" or "N" and call Save, while four selling-rule boxes and the retention years go through
 * NoteHistory. The company details are stored only by "保存", which then emits companySaved.
 */
#include "master/settingspanel.h"

#include "common/global.h"
#include "data/datamod.h"
#include "data/employeenumbers.h"
#include "document/notehistory.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

SettingsPanel::SettingsPanel(TDemoDM &dm, TGlobal &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("公司信息与打印设置"), parent), m_dm(dm), m_settings(settings)
{
    setObjectName(QStringLiteral("SettingsPanel"));

    auto *details = new QFormLayout;
    // Each call creates a line edit with its object name and a label buddied to it, adds both as
    // one form row and returns the edit.
    auto field = [this, details](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        auto *caption = new QLabel(label, this);
        caption->setBuddy(edit);
        details->addRow(caption, edit);
        return edit;
    };
    Edit29 = field("Edit29", QStringLiteral("公司名称"));
    Edit30 = field("Edit30", QStringLiteral("公司电话"));
    Edit31 = field("Edit31", QStringLiteral("公司地址"));
    BitBtn30 = NewButton(this, "BitBtn30", QStringLiteral("保存"));

    cbdy = new QCheckBox(QStringLiteral("在单据录入时点保存按钮直接打印单据"), this);
    cbdy->setObjectName(QStringLiteral("cbdy"));
    cbjy = new QCheckBox(QStringLiteral("启用记录批号有效期和批准文号"), this);
    cbjy->setObjectName(QStringLiteral("cbjy"));
    cbsm = new QCheckBox(QStringLiteral("出库必须扫码"), this);
    cbsm->setObjectName(QStringLiteral("cbsm"));
    cbrk = new QCheckBox(QStringLiteral("所有操作员都可录入入库单和期初库存"), this);
    cbrk->setObjectName(QStringLiteral("cbrk"));
    cbshzz = new QCheckBox(QStringLiteral("销售前审核资质"), this);
    cbshzz->setObjectName(QStringLiteral("cbshzz"));
    cbzzts = new QCheckBox(QStringLiteral("资质不符时仅提示"), this);
    cbzzts->setObjectName(QStringLiteral("cbzzts"));
    cbbxfh = new QCheckBox(QStringLiteral("出库必须复核"), this);
    cbbxfh->setObjectName(QStringLiteral("cbbxfh"));

    rrba = new QRadioButton(QStringLiteral("A4纸打印"), this);
    rrba->setObjectName(QStringLiteral("rrba"));
    rrbb = new QRadioButton(QStringLiteral("A3纸打印"), this);
    rrbb->setObjectName(QStringLiteral("rrbb"));
    auto *paper = new QButtonGroup(this);
    paper->addButton(rrba);
    paper->addButton(rrbb);
    // Checked before any handler is connected at the end of the constructor, so this default
    // writes nothing to the settings.
    rrba->setChecked(true);

    auto *layoutGroup = new QGroupBox(QStringLiteral("打印纸张大小设置"), this);
    ra43 = new QRadioButton(QStringLiteral("A4三等份"), layoutGroup);
    ra43->setObjectName(QStringLiteral("ra43"));
    ra42 = new QRadioButton(QStringLiteral("A4二等份"), layoutGroup);
    ra42->setObjectName(QStringLiteral("ra42"));
    ra41 = new QRadioButton(QStringLiteral("A4整张打印"), layoutGroup);
    ra41->setObjectName(QStringLiteral("ra41"));
    ra4z = new QRadioButton(QStringLiteral("A4整张，列出追溯码"), layoutGroup);
    ra4z->setObjectName(QStringLiteral("ra4z"));
    // Like rrba, set while no toggled handler exists yet, so nothing is stored.
    ra43->setChecked(true);
    // The code list on a row of its own, so that the panel stays as narrow as before.
    auto *layouts = new QGridLayout(layoutGroup);
    layouts->addWidget(ra43, 0, 0);
    layouts->addWidget(ra42, 0, 1);
    layouts->addWidget(ra41, 0, 2);
    layouts->addWidget(ra4z, 1, 0, 1, 3);

    cbjxqxc = new QCheckBox(QStringLiteral("近效期先出"), this);
    cbjxqxc->setObjectName(QStringLiteral("cbjxqxc"));
    sejxts = new QSpinBox(this);
    sejxts->setObjectName(QStringLiteral("sejxts"));
    // From 0 to 3650 days; the value reaches the settings only through sejxtsChange.
    sejxts->setRange(0, 3650);
    sejxts->setSuffix(QStringLiteral(" 天"));

    sebcnx = new QSpinBox(this);
    sebcnx->setObjectName(QStringLiteral("sebcnx"));
    // From 1 to 99 years; only BitBtnBcnxClick stores it.
    sebcnx->setRange(1, 99);
    BitBtnBcnx = NewButton(this, "BitBtnBcnx", QStringLiteral("保存年限"));
    auto *retentionRow = new QHBoxLayout;
    retentionRow->addWidget(NewLabel(this, QStringLiteral("单据保存年限"), sebcnx));
    retentionRow->addWidget(sebcnx);
    retentionRow->addWidget(BitBtnBcnx);
    retentionRow->addStretch();

    // The near days share the paper's row, the shortest: the panel keeps its size.
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(rrba);
    paperRow->addWidget(rrbb);
    paperRow->addWidget(NewLabel(this, QStringLiteral("近效期销售提示天数"), sejxts));
    paperRow->addWidget(sejxts);
    paperRow->addStretch();
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(BitBtn30);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(details);
    layout->addLayout(saveRow);
    // Each call puts two boxes side by side, held left by the trailing stretch, as a new row of
    // the panel.
    const auto addRow = [layout](QCheckBox *left, QCheckBox *right) {
        auto *row = new QHBoxLayout;
        row->addWidget(left);
        row->addWidget(right);
        row->addStretch();
        layout->addLayout(row);
    };
    // The review shares the row of the print at saving, 近效期先出 the batch records', and the licence checks the rows
    // of the scanning and inbound rights: the panel keeps its height.
    addRow(cbdy, cbbxfh);
    addRow(cbjy, cbjxqxc);
    addRow(cbsm, cbshzz);
    addRow(cbrk, cbzzts);
    layout->addLayout(retentionRow);
    layout->addLayout(paperRow);
    layout->addWidget(layoutGroup);
    layout->addStretch();

    ConnectAction(BitBtn30, &QPushButton::clicked, this, &SettingsPanel::BitBtn30Click);
    ConnectAction(BitBtnBcnx, &QPushButton::clicked, this, &SettingsPanel::BitBtnBcnxClick);
    // Actions follow state changes, by the user or by showing the settings; a choice runs its action when it
    // becomes selected, never when another choice of its group clears it.
    ConnectAction(cbdy, &QCheckBox::toggled, this, &SettingsPanel::cbdyClick);
    ConnectAction(cbjy, &QCheckBox::toggled, this, &SettingsPanel::cbjyClick);
    ConnectAction(cbsm, &QCheckBox::toggled, this, &SettingsPanel::cbsmClick);
    ConnectAction(cbrk, &QCheckBox::toggled, this, &SettingsPanel::cbrkClick);
    // Every new value, typed or stepped, is written at once; ShowSettings blocks this signal while
    // it loads the stored days.
    ConnectAction(sejxts, &QSpinBox::valueChanged, this, &SettingsPanel::sejxtsChange);
    // The switches of the selling rules' checks, of the review and of 近效期先出 are entries of the change history.
    for (const auto &[box, value] : {std::pair{cbshzz, &TGlobal::strshzz}, std::pair{cbzzts, &TGlobal::strzzts},
                                     std::pair{cbbxfh, &TGlobal::strbxfh}, std::pair{cbjxqxc, &TGlobal::strjxqxc}}) {
        connect(box, &QCheckBox::toggled, this, [this, box = box, value = value](bool on) {
            RunAction([&] {
                try {
                    // SwitchSetting is handed the TGlobal field, the box caption and the new
                    // state.
                    NoteHistory(m_dm).SwitchSetting(m_settings, value, box->text(), on);
                } catch (const PelloraError &) {
                    // The box shows the setting it kept.
                    const QSignalBlocker quiet(box);
                    // The blocker keeps this undo from starting a second switch; the error then
                    // goes on to RunAction.
                    box->setChecked(!on);
                    throw;
                }
            });
        });
    }
    // Pairs each radio button with the handler that stores its choice.
    const QList<QPair<QRadioButton *, void (SettingsPanel::*)()>> choices = {
        {rrba, &SettingsPanel::rrbaClick}, {rrbb, &SettingsPanel::rrbbClick}, {ra43, &SettingsPanel::ra43Click},
        {ra42, &SettingsPanel::ra42Click}, {ra41, &SettingsPanel::ra41Click}, {ra4z, &SettingsPanel::ra4zClick}};
    for (const auto &[button, handler] : choices) {
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool checked) {
            // The toggled(false) of the button losing its check is ignored, so a change of choice
            // runs one handler, that of the newly checked button.
            if (checked)
                RunAction([&] { (this->*handler)(); });
        });
    }
}

void SettingsPanel::ShowSettings()
{
    // These edits have no handler, so filling them stores nothing.
    Edit29->setText(m_settings.str_gsmc);
    Edit30->setText(m_settings.str_gsdh);
    Edit31->setText(m_settings.str_gsdz);
    (m_settings.stra4 == QLatin1String("N") ? rrbb : rrba)->setChecked(true);
    cbdy->setChecked(m_settings.strdyf == QLatin1String("Y"));
    // "3", "2" and "4" pick their buttons; anything else, such as "1" or empty, shows ra41.
    if (m_settings.stra43 == QLatin1String("3"))
        ra43->setChecked(true);
    else if (m_settings.stra43 == QLatin1String("2"))
        ra42->setChecked(true);
    else if (m_settings.stra43 == QLatin1String("4"))
        ra4z->setChecked(true);
    else
        ra41->setChecked(true);
    cbjy->setChecked(m_settings.strqyjy == QLatin1String("Y"));
    cbsm->setChecked(m_settings.strbxsm == QLatin1String("Y"));
    cbrk->setChecked(m_settings.strrkd == QLatin1String("Y"));
    // Each box is ticked for "Y" only; a box whose state changes runs its handler, which for
    // cbshzz, cbzzts, cbbxfh and cbjxqxc is a NoteHistory switch, and one already matching runs
    // nothing.
    cbshzz->setChecked(m_settings.strshzz == QLatin1String("Y"));
    cbzzts->setChecked(m_settings.strzzts == QLatin1String("Y"));
    cbbxfh->setChecked(m_settings.strbxfh == QLatin1String("Y"));
    cbjxqxc->setChecked(m_settings.strjxqxc == QLatin1String("Y"));
    {
        // Blocked so that loading the days does not call sejxtsChange and Save.
        const QSignalBlocker quiet(sejxts);
        sejxts->setValue(m_settings.nearExpiryDays());
    }
    // A right is granted by the super-user only.
    cbrk->setEnabled(CurrentOperatorNo == SuperUserNumber);
    // sebcnx has no handler, so loading it stores nothing; it and its button are usable by the
    // super-user only.
    sebcnx->setValue(m_settings.retentionYears());
    for (QWidget *retention : std::initializer_list<QWidget *>{sebcnx, BitBtnBcnx})
        retention->setEnabled(CurrentOperatorNo == SuperUserNumber);
}

void SettingsPanel::BitBtn30Click()
{
    m_settings.str_gsmc = Edit29->text();
    m_settings.str_gsdh = Edit30->text();
    m_settings.str_gsdz = Edit31->text();
    // The three fields are copied into the shared settings before Save, and companySaved is
    // emitted only after it.
    m_settings.Save();
    emit companySaved();
    Messages::show(QStringLiteral("保存成功！"));
}

void SettingsPanel::BitBtnBcnxClick()
{
    // Returns without a message for anyone but the super-user, even if the button is enabled.
    if (CurrentOperatorNo != SuperUserNumber)
        return;
    // The years go in as decimal text, 7 as "7"; the message shows only when ChangeSetting returns
    // true.
    if (NoteHistory(m_dm).ChangeSetting(m_settings, &TGlobal::strbcnx, QStringLiteral("单据保存年限"),
                                        QString::number(sebcnx->value())))
        Messages::show(QStringLiteral("保存成功！"));
}

void SettingsPanel::sejxtsChange()
{
    // Stored as decimal text, 30 days as "30", and saved at once.
    m_settings.strjxts = QString::number(sejxts->value());
    m_settings.Save();
}

void SettingsPanel::cbdyClick()
{
    // Ticked stores "Y" and cleared "N", the values ShowSettings tests for; the other boxes'
    // handlers follow the same rule.
    m_settings.strdyf = cbdy->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    m_settings.Save();
}

void SettingsPanel::cbsmClick()
{
    m_settings.strbxsm = cbsm->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    m_settings.Save();
}

void SettingsPanel::cbrkClick()
{
    // The box is enabled only for the super-user, yet ShowSettings still runs this when the stored
    // value differs from the box.
    m_settings.strrkd = cbrk->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    m_settings.Save();
}

void SettingsPanel::cbjyClick()
{
    m_settings.strqyjy = cbjy->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    m_settings.Save();
}

void SettingsPanel::rrbaClick()
{
    // rrba stores "Y"; ShowSettings shows A4 for every value but "N".
    m_settings.stra4 = QStringLiteral("Y");
    m_settings.Save();
}

void SettingsPanel::rrbbClick()
{
    m_settings.stra4 = QStringLiteral("N");
    m_settings.Save();
}

void SettingsPanel::ra43Click()
{
    // Each layout choice pairs stra43 with a strdyhs value: "3" with "6", "2" with "12", "1" and
    // "4" with "1000".
    m_settings.stra43 = QStringLiteral("3");
    m_settings.strdyhs = QStringLiteral("6");
}

void SettingsPanel::ra42Click()
{
    m_settings.stra43 = QStringLiteral("2");
    m_settings.strdyhs = QStringLiteral("12");
}

void SettingsPanel::ra41Click()
{
    m_settings.stra43 = QStringLiteral("1");
    m_settings.strdyhs = QStringLiteral("1000");
}

void SettingsPanel::ra4zClick()
{
    // "4" maps back to ra4z in ShowSettings; strdyhs is the same "1000" as ra41's.
    m_settings.stra43 = QStringLiteral("4");
    m_settings.strdyhs = QStringLiteral("1000");
}
