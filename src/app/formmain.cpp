#include "app/formmain.h"

#include "app/formdl.h"
#include "app/global.h"
#include "app/settingspanel.h"
#include "common/action.h"
#include "common/convert.h"
#include "common/fonts.h"
#include "common/messages.h"
#include "data/datamod.h"
#include "entry/entrypage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TFormmain *Formmain = nullptr;
int SelectedLineId = 0;

TFormmain::TFormmain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(QStringLiteral("Pellora ") + TGlobal::SupplierTelephone);
    setFont(SongFont(9));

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
    TabSheet4 = page("TabSheet4", QStringLiteral("基础数据管理"));
    TabSheet5 = page("TabSheet5", QStringLiteral("在线帮助"));

    entry = new EntryPage(TabSheet1);
    auto *entryLayout = new QVBoxLayout(TabSheet1);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->addWidget(entry);

    settings = new SettingsPanel(TabSheet4);
    auto *masterLayout = new QHBoxLayout(TabSheet4);
    masterLayout->addWidget(settings);
    masterLayout->addStretch();

    connect(pg1, &QTabWidget::currentChanged, this, [this] {
        if (!m_programSelectsPage)
            RunAction([this] { pg1Change(); });
    });
}

void TFormmain::SelectPage(QWidget *page)
{
    m_programSelectsPage = true;
    pg1->setCurrentWidget(page);
    m_programSelectsPage = false;
}

static void reopen(Query &query, const QString &statement)
{
    query.close();
    query.clear();
    query.add(statement);
    query.open();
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
    try {
        DemoDM->OpenConnection();
    } catch (const PelloraError &) {
        Messages::show(QStringLiteral("data error"));
        QCoreApplication::exit(1);
        return;
    }
    // Filling the screen first keeps the window full-size where no window manager maximises it.
    setGeometry(screen()->availableGeometry());
    showMaximized();
    SelectPage(TabSheet1);
    // A new document empties the working table: lines left unsaved by an earlier run are discarded here.
    entry->BitBtn9Click();
    entry->Edit37->setText(DateToStr(QDate::currentDate()));
    entry->ComboBox6->setEditText(QString());
    entry->ComboBox2->setEditText(CurrentOperatorName);
    reopen(DemoDM->qsplsb, QStringLiteral("select * from x_djmxlsb order by iid "));
    entry->LoadApprovalNumbers();
    entry->LoadWarehouses();
}

void TFormmain::pg1Change()
{
    QWidget *page = pg1->currentWidget();
    if (page == TabSheet4) {
        reopen(DemoDM->qkh2, QStringLiteral("select * from x_khmcb order by iid "));
        reopen(DemoDM->qsp, QStringLiteral("select * from x_spmcb order by iid "));
        reopen(DemoDM->qzg, QStringLiteral("select * from zgxxb  order by iid "));
        settings->ShowSettings();
    } else if (page == TabSheet5) {
        reopen(DemoDM->qcj, QStringLiteral("select * from x_sccjb order by iid "));
        reopen(DemoDM->qck, QStringLiteral("select * from x_ckmcb order by iid "));
        reopen(DemoDM->qpz, QStringLiteral("select * from x_pzwjb order by iid "));
    }
}
