#pragma once

#include <QMainWindow>

class AnalysisPage;
class DetailQueryPage;
class EntryPage;
class ListsPanel;
class MaintenancePanel;
class MasterDataPage;
class QTabWidget;
class SettingsPanel;
class StockPage;
class SummaryPage;
class TDemoDM;
class TGlobal;

// The main window: every screen of the program is a page of its tab control pg1.
class TFormmain : public QMainWindow
{
    Q_OBJECT

public:
    // The pages work on the data module and the settings handed in here.
    TFormmain(TDemoDM &dm, TGlobal &settings, QWidget *parent = nullptr);
    ~TFormmain() override;

    // The start-up sequence, run once when the window is first shown: login, database, a new document.
    void FormShow();
    // The part of the start-up that follows a successful login: the database opened again, the window shown
    // with an empty new document and the entry lists filled.
    void AfterLogin();
    // Refreshes the page the user has brought to the front.
    void pg1Change();
    // Brings a page to the front as the program, which refreshes nothing.
    void SelectPage(QWidget *page);

    QTabWidget *pg1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7;
    EntryPage *entry;
    DetailQueryPage *detail;
    SummaryPage *summary;
    AnalysisPage *analysis;
    StockPage *stock;
    MasterDataPage *master;
    // The company details and print settings, in the employees group of the master data page.
    SettingsPanel *settings;
    ListsPanel *lists;
    MaintenancePanel *maintenance;
    // The iid of the line clicked last in the entry grid or the detail query grid (0 until then): the entry page
    // returns to it after a line is changed, the detail query page when it is brought to the front.
    int SelectedLineId = 0;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDemoDM &m_dm;
    bool m_programSelectsPage = false;
};

extern TFormmain *Formmain;
