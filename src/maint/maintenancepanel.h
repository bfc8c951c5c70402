#pragma once

#include <QWidget>

class QPushButton;
class TDemoDM;
class TGlobal;

// The maintenance buttons of the "在线帮助" page: backup and restore, clearing documents by date, the database
// check, and the supplier's contact details.
class MaintenancePanel : public QWidget
{
    Q_OBJECT

public:
    MaintenancePanel(TDemoDM &dm, const TGlobal &settings, QWidget *parent = nullptr);

    void SpeedButton36Click();
    void SpeedButton1Click();
    void CheckButtonClick();
    void SupportButtonClick();

    QPushButton *SpeedButton36, *SpeedButton1, *CheckButton, *SupportButton;

private:
    TDemoDM &m_dm;
    const TGlobal &m_settings;
};
