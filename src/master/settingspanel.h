#pragma once

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDemoDM;
class TGlobal;

// The company details and print settings of the "基础数据管理" page.
class SettingsPanel : public QGroupBox
{
    Q_OBJECT

public:
    SettingsPanel(TDemoDM &dm, TGlobal &settings, QWidget *parent = nullptr);

    // Shows the settings; a control that changes state runs its click action as if the user had clicked it.
    void ShowSettings();

    void BitBtn30Click();
    void cbdyClick();
    void cbjyClick();
    // "出库必须扫码": every package of an outbound note is scanned before it is saved.
    void cbsmClick();
    // Every operator may key inbound notes and opening stock, not only the super-user, who alone may change it.
    void cbrkClick();
    void rrbaClick();
    void rrbbClick();
    void ra43Click();
    void ra42Click();
    void ra41Click();
    // Whole A4 sheets that list every line's traceability codes under it, for customers who check by list.
    void ra4zClick();
    // "单据保存年限": the years before a saved note may be cleared; the super-user's alone, and an entry in the
    // change history.
    void BitBtnBcnxClick();
    // "近效期销售提示天数": shipping a batch that expires within these days asks first (0: never).
    void sejxtsChange();

    QLineEdit *Edit29, *Edit30, *Edit31;
    QPushButton *BitBtn30;
    QCheckBox *cbdy, *cbjy, *cbsm, *cbrk;
    // "销售前审核资质" and "资质不符时仅提示".
    QCheckBox *cbshzz, *cbzzts;
    // "出库必须复核": an outbound note prints for delivery only once reviewed.
    QCheckBox *cbbxfh;
    QRadioButton *rrba, *rrbb;
    QRadioButton *ra43, *ra42, *ra41, *ra4z;
    QSpinBox *sebcnx;
    QPushButton *BitBtnBcnx;
    // "近效期先出": shipping a batch while one expiring sooner has stock asks first; each switch an entry of the
    // change history.
    QCheckBox *cbjxqxc;
    QSpinBox *sejxts;

signals:
    // "保存" stored the company's name, telephone and address.
    void companySaved();

private:
    TDemoDM &m_dm;
    TGlobal &m_settings;
};
