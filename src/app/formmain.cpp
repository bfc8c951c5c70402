#include "app/formmain.h"

#include "app/formdl.h"
#include "app/formmmxg.h"
#include "app/opendatabase.h"
#include "common/convert.h"
#include "common/global.h"
#include "data/backgroundread.h"
#include "widgets/queryprogress.h"
#include "widgets/reconnectdialog.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "entry/entrypage.h"
#include "maint/maintenancepanel.h"
#include "master/listspanel.h"
#include "master/masterdatapage.h"
#include "master/settingspanel.h"
#include "query/analysispage.h"
#include "query/detailquerypage.h"
#include "query/stockpage.h"
#include "query/summarypage.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/messages.h"
#include "widgets/windowsize.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

TFormmain *Formmain = nullptr;

TFormmain::TFormmain(TDemoDM &dm, TGlobal &settings, QWidget *parent)
    : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(settings.WindowTitle());

    pg1 = new QTabWidget(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    setCentralWidget(pg1);
    auto page = [this](const char *name, const QString &caption) {
        auto *sheet = new QWidget(pg1);
        sheet->setObjectName(QLatin1String(name));
        pg1->addTab(sheet, caption);
        return sheet;
    };
    TabSheet1 = page("TabSheet1", QStringLiteral("单据录入"));
    TabSheet2 = page("TabSheet2", QStringLiteral("单据明细查询"));
    TabSheet3 = page("TabSheet3", QStringLiteral("单据汇总"));
    TabSheet6 = page("TabSheet6", QStringLiteral("销售分析"));
    TabSheet7 = page("TabSheet7", QStringLiteral("库存查询"));
    TabSheet4 = page("TabSheet4", QStringLiteral("基础数据管理"));
    TabSheet5 = page("TabSheet5", QStringLiteral("在线帮助"));

    auto fill = [](QWidget *sheet, QWidget *content) {
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        return content;
    };
    entry = new EntryPage(dm, settings, TabSheet1);
    fill(TabSheet1, entry);
    detail = new DetailQueryPage(dm, TabSheet2);
    fill(TabSheet2, detail);
    summary = new SummaryPage(dm, TabSheet3);
    fill(TabSheet3, summary);
    analysis = new AnalysisPage(dm, TabSheet6);
    fill(TabSheet6, analysis);
    stock = new StockPage(dm, settings, TabSheet7);
    fill(TabSheet7, stock);
    master = new MasterDataPage(dm, settings, TabSheet4);
    fill(TabSheet4, master);
    this->settings = master->settings;

    maintenance = new MaintenancePanel(dm, settings, TabSheet5);
    lists = new ListsPanel(dm, TabSheet5);
    auto *helpLayout = new QVBoxLayout(TabSheet5);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addWidget(maintenance);
    helpLayout->addWidget(lists, 1);

    // The pages know nothing of each other; what one does for another goes through here.
    connect(detail, &DetailQueryPage::reopenRequested, this, [this](const Query &savedLine) {
        SelectPage(TabSheet1);
        entry->ReopenSavedDocument(savedLine);
    });
    const auto rememberLine = [this](int iid) { SelectedLineId = iid; };
    connect(entry, &EntryPage::lineSelected, this, rememberLine);
    connect(detail, &DetailQueryPage::lineSelected, this, rememberLine);
    entry->ReadSelectedLineFrom([this] { return SelectedLineId; });
    connect(stock, &StockPage::noteSaved, entry, &EntryPage::NumberTaken);
    connect(lists, &ListsPanel::warehousesChanged, entry, &EntryPage::LoadWarehouses);
    connect(lists, &ListsPanel::approvalNumbersChanged, entry, &EntryPage::LoadApprovalNumbers);
    connect(master, &MasterDataPage::employeesChanged, entry, &EntryPage::LoadClerks);
    connect(this->settings, &SettingsPanel::companySaved, this, [this, &settings] { setWindowTitle(settings.WindowTitle()); });
    connect(master, &MasterDataPage::passwordChangeRequested, this, [] { Formmmxg->exec(); });

    connect(pg1, &QTabWidget::currentChanged, this, [this] {
        if (!m_programSelectsPage)
            RunAction([this] { pg1Change(); });
    });
    // Ctrl+Tab and Ctrl+Shift+Tab change the page from anywhere in the window, a grid or a field included.
    const auto turnPage = [this](int step) {
        pg1->setCurrentIndex((pg1->currentIndex() + step + pg1->count()) % pg1->count());
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
            [turnPage] { turnPage(1); });
    // Shift turns Tab into Backtab.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this), &QShortcut::activated, this,
            [turnPage] { turnPage(-1); });

    // Long queries show their progress in the wait box over this window and can be cancelled there.
    BackgroundRead::setWaiter([this](BackgroundRead &read) { QueryProgress::wait(read, this); });
    // So does the wait for a lost server connection.
    Connection::setReconnectWait([this] { return std::make_unique<ReconnectDialog>(this); });
    // And, in the same box, a statement whose answer is slow to come, whatever the action.
    Connection::setAnswerWait([this] {
        return std::make_unique<ReconnectDialog>(this, QStringLiteral("WaitBox"), QStringLiteral("正在等待服务器答复……"));
    });
}

TFormmain::~TFormmain()
{
    BackgroundRead::setWaiter({});
    Connection::setReconnectWait({});
    Connection::setAnswerWait({});
}

void TFormmain::SelectPage(QWidget *page)
{
    m_programSelectsPage = true;
    pg1->setCurrentWidget(page);
    m_programSelectsPage = false;
}

void TFormmain::FormShow()
{
    Formdl->exec();
    if (!LoginSucceeded) {
        QCoreApplication::exit(0);
        return;
    }
    AfterLogin();
}

void TFormmain::AfterLogin()
{
    if (!OpenDatabase(m_dm, this)) {
        QCoreApplication::exit(1);
        return;
    }
    // Restored from maximised, the window keeps its frame on the screen: sized to the whole screen instead, its title
    // bar and bottom edge would lie beyond it under a window manager.
    SizeToScreen(this, screen()->availableGeometry().size());
    showMaximized();
    SelectPage(TabSheet1);
    // A new document empties the working table: lines left unsaved by an earlier run are discarded here.
    entry->StartUp();
    // The query pages start on the last 30 days with empty criteria.
    detail->StartUp();
    summary->StartUp();
    analysis->StartUp();
    stock->StartUp();
    master->StartUp();
    lists->StartUp();
}

void TFormmain::closeEvent(QCloseEvent *event)
{
    // Lines keyed and not saved are lost at the next start: closing asks first. A save that fails keeps the
    // window open on the note.
    bool leave = false;
    RunAction([&] { leave = entry->NoteMayBeLeft(); });
    if (leave)
        event->accept();
    else
        event->ignore();
}

void TFormmain::pg1Change()
{
    QWidget *page = pg1->currentWidget();
    // A program left open overnight: the page's dates still at their start-up defaults move to the new day first.
    for (DateField *date : page->findChildren<DateField *>())
        date->FollowCalendar();
    if (page == TabSheet2)
        detail->Refresh(SelectedLineId);
    else if (page == TabSheet3)
        summary->Refresh();
    else if (page == TabSheet7)
        stock->Refresh();
    else if (page == TabSheet4)
        master->Refresh();
    else if (page == TabSheet5)
        lists->Refresh();
}
