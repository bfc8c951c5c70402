#include "master/formdyzl.h"

#include "common/convert.h"
#include "common/datafolder.h"
#include "common/error.h"
#include "data/datamod.h"
#include "data/transaction.h"
#include "document/customerrecords.h"
#include "document/licences.h"
#include "document/productrecords.h"
#include "sheet/sheetfile.h"
#include "widgets/action.h"
#include "widgets/filedialogs.h"
#include "widgets/formwidgets.h"
#include "widgets/longwork.h"
#include "widgets/messages.h"
#include "widgets/shell.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <optional>

namespace {

// The sample sheets lie in the data folder.
QString ProgramFolder()
{
    return DataFolder::Path();
}

// A unit price as the product's number: a text that is no number counts as 0.
double PriceOf(const QString &text)
{
    try {
        return StrToFloat(text);
    } catch (const PelloraError &) {
        return 0;
    }
}

// The column of the title row that reads title, after the seven the import reads by place; -1 when none does.
int TitledColumn(const SheetCells &sheet, const QString &title)
{
    // A sheet of the program's own has its packaging in column 8; a title further right is looked for among the
    // columns up to Z.
    constexpr int First = 7, Last = 25;
    for (int column = First; column <= Last; ++column) {
        if (sheet.text(0, column) == title)
            return column;
    }
    return -1;
}

QLabel *LinkLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel *HintLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    label->setWordWrap(true);
    return label;
}

} // namespace

TFormdyzl::TFormdyzl(TDemoDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setObjectName(QStringLiteral("Formdyzl"));
    setWindowTitle(QStringLiteral("导入资料信息"));
    setModal(true);

    spSkinButton1 = NewButton(this, "spSkinButton1", QStringLiteral("导入商品信息"));
    spSkinButton2 = NewButton(this, "spSkinButton2", QStringLiteral("导入客户信息"));
    spSkinButton5 = NewButton(this, "spSkinButton5", QStringLiteral("返回"));
    Label1 = LinkLabel(this, "Label1", QStringLiteral("导入商品信息格式"));
    Label2 = LinkLabel(this, "Label2", QStringLiteral("客户信息导入格式"));
    Label5 = HintLabel(this, "Label5",
                       QStringLiteral("提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式导入到软件相应的资料"
                                      "档案中，请严格参照"));
    Label6 = HintLabel(this, "Label6",
                       QStringLiteral("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入借误！"));
    pg1 = new QProgressBar(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    pg1->setRange(0, 100);
    pg1->setValue(0);
    pg1->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spSkinButton1);
    buttons->addWidget(spSkinButton2);
    buttons->addWidget(spSkinButton5);
    auto *samples = new QHBoxLayout;
    samples->addWidget(Label1);
    samples->addStretch();
    samples->addWidget(Label2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(samples);
    layout->addWidget(Label5);
    layout->addWidget(Label6);
    layout->addStretch();
    layout->addWidget(pg1);
    setMinimumWidth(fontMetrics().horizontalAdvance(Label6->text()) + 40);

    Label1->installEventFilter(this);
    Label2->installEventFilter(this);
    ConnectAction(spSkinButton1, &QPushButton::clicked, this, &TFormdyzl::spSkinButton1Click);
    ConnectAction(spSkinButton2, &QPushButton::clicked, this, &TFormdyzl::spSkinButton2Click);
    ConnectAction(spSkinButton5, &QPushButton::clicked, this, &TFormdyzl::spSkinButton5Click);
}

QString TFormdyzl::ProductSample()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("产品信息.xls"));
}

QString TFormdyzl::CustomerSample()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("客户信息.xls"));
}

bool TFormdyzl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label1) {
            RunAction([this] { Label1Click(); });
            return true;
        }
        if (watched == Label2) {
            RunAction([this] { Label2Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdyzl::Label1Click()
{
    Shell::open(ProductSample());
}

void TFormdyzl::Label2Click()
{
    Shell::open(CustomerSample());
}

void TFormdyzl::spSkinButton5Click()
{
    close();
}

QString TFormdyzl::op1Execute()
{
    return FileDialogs::openFile(this, QString(), QStringLiteral("excel(*.xls *.xlsx)"), ProgramFolder());
}

// Asks, reads the chosen sheet and runs importRow on every row under the title row, all as one transaction: an
// error on any row, or the operator cancelling a long import, leaves the table as it was. Then the panel's grid
// is read again.
void TFormdyzl::ImportSheet(const QString &question, const std::function<void()> &reload,
                            const std::function<void(const SheetCells &sheet, int row)> &importRow)
{
    if (!Messages::ask(question, QStringLiteral("询问")))
        return;
    const QString file = op1Execute();
    if (file.isEmpty())
        return;
    const SheetCells sheet = ReadSheetFile(file);
    const int rows = sheet.rowCount();
    pg1->setRange(0, rows);
    pg1->setValue(0);
    const auto resetProgress = qScopeGuard([this] { pg1->setValue(0); });

    struct Cancelled
    {
    };
    try {
        LongWork work(this, QStringLiteral("正在导入……"), rows - 1);
        InTransaction(m_dm.democnn, [&] {
            // An import adds master data as confirmed lines do: one workstation at a time.
            m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
            for (int r = 2; r <= rows; ++r) {
                if (!work.step(r - 2))
                    throw Cancelled();
                pg1->setValue(r);
                importRow(sheet, r - 1);
            }
        });
    } catch (const Cancelled &) {
        Messages::show(QStringLiteral("导入已取消，原有资料没有改动。"));
        return;
    }

    reload();
    Messages::show(QStringLiteral("导入成功！"));
}

// Products: name (column 1), specification (3), unit (4), dosage form (5), unit price (6), manufacturer (7), the
// packaging from a column titled "包装" where the sheet has one (the export writes it as column 8) and the
// business-scope category from a column titled "经营类别" likewise.
void TFormdyzl::spSkinButton1Click()
{
    ProductRecords products(m_dm);
    std::optional<int> packagingColumn, categoryColumn;
    ImportSheet(QStringLiteral("您确定要重新导入产品信息吗，如果是，则原有的产品数据会被清除"),
                [&products] { products.Reload(); }, [&](const SheetCells &sheet, int row) {
                    ProductRecord product;
                    product.spmc = sheet.text(row, 0);
                    product.xhgg = sheet.text(row, 2);
                    product.dw = sheet.text(row, 3);
                    product.jx = sheet.text(row, 4);
                    const QString price = sheet.text(row, 5);
                    product.dj = PriceOf(price);
                    product.sccj = sheet.text(row, 6);
                    if (!packagingColumn) {
                        packagingColumn = TitledColumn(sheet, QStringLiteral("包装"));
                        categoryColumn = TitledColumn(sheet, QStringLiteral("经营类别"));
                    }
                    if (*packagingColumn >= 0)
                        product.bz = sheet.text(row, *packagingColumn);
                    if (*categoryColumn >= 0)
                        product.jylb = sheet.text(row, *categoryColumn);
                    try {
                        products.Replace(product, price, *categoryColumn >= 0);
                    } catch (const UnknownCategory &e) {
                        // The whole import is undone: the message names the row to mend.
                        throw PelloraError(QStringLiteral("第%1行：%2").arg(row + 1).arg(e.message()));
                    }
                    if (product.spmc.isEmpty() || product.xhgg.isEmpty())
                        pg1->setValue(pg1->maximum());
                });
}

// Customers: name (column 1) and delivery address (column 3); the phone is left empty.
void TFormdyzl::spSkinButton2Click()
{
    CustomerRecords customers(m_dm);
    ImportSheet(QStringLiteral("您确定要重新导入客户信息吗，如果是，则原有的客户信息数据会被清除"),
                [&customers] { customers.Reload(); }, [&](const SheetCells &sheet, int row) {
                    const QString khmc = sheet.text(row, 0);
                    customers.Replace(khmc, sheet.text(row, 2));
                    if (khmc.isEmpty())
                        pg1->setValue(pg1->maximum());
                });
}
