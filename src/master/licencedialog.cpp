/*
 * Keeps the licences of one customer, named by m_khmc. The table shows the licences read last into
 * m_licences, so table row i is m_licences[i]. Picking a row loads that licence into the fields
 * and stores its iid in m_iid. Saving, deleting and adding a category go through a LicenceRecords
 * object made over m_dm for each call. After each save or delete the list is read again and
 * btnNewClick empties the fields and sets m_iid back to 0, so the next save adds a licence unless
 * another row is picked.
 */
#include "master/licencedialog.h"

#include "common/convert.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

LicenceDialog::LicenceDialog(TDemoDM &dm, const QString &khmc, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_khmc(khmc)
{
    setObjectName(QStringLiteral("LicenceDialog"));
    setWindowTitle(QStringLiteral("客户资质 - %1").arg(khmc));

    twLicences = new QTableWidget(0, 4, this);
    twLicences->setObjectName(QStringLiteral("twLicences"));
    twLicences->setHorizontalHeaderLabels({QStringLiteral("资质类型"), QStringLiteral("证号"), QStringLiteral("有效期至"),
                                           QStringLiteral("经营范围")});
    // Cells are never edited in place: a licence changes only through the fields below and "保存资质".
    twLicences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twLicences->setSelectionBehavior(QAbstractItemView::SelectRows);
    twLicences->setSelectionMode(QAbstractItemView::SingleSelection);
    twLicences->horizontalHeader()->setStretchLastSection(true);

    cbType = NewComboBox(this, "cbType");
    cbType->addItems(LicenceRecords::Types);
    cbType->setEditText(QString());
    edNumber = NewLineEdit(this, "edNumber");
    edValidUntil = NewLineEdit(this, "edValidUntil");
    edValidUntil->setPlaceholderText(QStringLiteral("2026-12-31"));
    lwScope = new QListWidget(this);
    lwScope->setObjectName(QStringLiteral("lwScope"));
    edCategory = NewLineEdit(this, "edCategory");
    btnAddCategory = NewButton(this, "btnAddCategory", QStringLiteral("添加类别"));
    btnSave = NewButton(this, "btnSave", QStringLiteral("保存资质"));
    btnNew = NewButton(this, "btnNew", QStringLiteral("新增资质"));
    btnDelete = NewButton(this, "btnDelete", QStringLiteral("删除资质"));

    auto *fields = new QFormLayout;
    fields->addRow(NewLabel(this, QStringLiteral("资质类型"), cbType), cbType);
    fields->addRow(NewLabel(this, QStringLiteral("证号"), edNumber), edNumber);
    fields->addRow(NewLabel(this, QStringLiteral("有效期至"), edValidUntil), edValidUntil);
    fields->addRow(NewLabel(this, QStringLiteral("经营范围"), lwScope), lwScope);
    auto *categoryRow = new QHBoxLayout;
    categoryRow->addWidget(edCategory, 1);
    categoryRow->addWidget(btnAddCategory);
    fields->addRow(NewLabel(this, QStringLiteral("新经营类别"), edCategory), categoryRow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSave);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(twLicences, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // By keyboard: Enter goes from field to field, through the scope list, to "保存资质".
    EnterMovesTo(cbType, edNumber);
    EnterMovesTo(edNumber, edValidUntil);
    EnterMovesTo(edValidUntil, lwScope);
    EnterMovesTo(lwScope, btnSave);
    EnterMovesTo(edCategory, btnAddCategory);

    ConnectAction(btnSave, &QPushButton::clicked, this, &LicenceDialog::btnSaveClick);
    ConnectAction(btnNew, &QPushButton::clicked, this, &LicenceDialog::btnNewClick);
    ConnectAction(btnDelete, &QPushButton::clicked, this, &LicenceDialog::btnDeleteClick);
    ConnectAction(btnAddCategory, &QPushButton::clicked, this, &LicenceDialog::btnAddCategoryClick);
    // currentCellChanged passes the new row first, and the lambda takes only that. Moving the
    // current cell by mouse or arrow key loads that row's licence.
    connect(twLicences, &QTableWidget::currentCellChanged, this, [this](int row) { Pick(row); });

    // Fills the scope list with every known category, none checked, before any licence is picked.
    ShowCategories({});
    ShowLicences();
    cbType->setFocus();
}

void LicenceDialog::ShowLicences()
{
    // Reads the customer's licences again, so the table and Pick work from the same list.
    m_licences = LicenceRecords(m_dm).Of(m_khmc);
    // Blocks currentCellChanged until the end of this method, so rebuilding the rows never runs
    // Pick on a half-filled table.
    const QSignalBlocker quiet(twLicences);
    twLicences->setRowCount(int(m_licences.size()));
    for (int row = 0; row < m_licences.size(); ++row) {
        const Licence &licence = m_licences[row];
        const QStringList cells = {licence.zzlx, licence.zzbh, DateToStr(licence.yxq),
                                   licence.jyfw.join(QStringLiteral("、"))};
        for (int column = 0; column < cells.size(); ++column)
            twLicences->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void LicenceDialog::ShowCategories(const QStringList &checked)
{
    lwScope->clear();
    // Each known category becomes one checkable item. It starts checked when "checked" holds it,
    // ignoring case, so a saved "abc" still checks a listed "ABC".
    for (const QString &category : LicenceRecords(m_dm).Categories()) {
        auto *item = new QListWidgetItem(category, lwScope);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(category, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList LicenceDialog::CheckedCategories() const
{
    QStringList checked;
    // Collects the texts of the checked items in list order. On save these replace the licence's
    // scope.
    for (int i = 0; i < lwScope->count(); ++i) {
        if (lwScope->item(i)->checkState() == Qt::Checked)
            checked << lwScope->item(i)->text();
    }
    return checked;
}

void LicenceDialog::Pick(int row)
{
    // Row -1 comes when the current cell is cleared, as btnNewClick does. That row, and any row
    // past m_licences, loads nothing and leaves the fields as they are.
    if (row < 0 || row >= m_licences.size())
        return;
    const Licence &licence = m_licences[row];
    // Keeping the iid makes the next save update this licence instead of adding one.
    m_iid = licence.iid;
    cbType->setEditText(licence.zzlx);
    edNumber->setText(licence.zzbh);
    edValidUntil->setText(DateToStr(licence.yxq));
    // Rebuilds the scope list with this licence's own categories checked.
    ShowCategories(licence.jyfw);
}

void LicenceDialog::btnSaveClick()
{
    Licence licence;
    // 0 for a new licence, otherwise the iid of the row picked last.
    licence.iid = m_iid;
    licence.zzlx = cbType->currentText();
    licence.zzbh = edNumber->text();
    // An empty or blank last valid day leaves yxq as Licence sets it. Any other text goes through
    // FieldDate under the caption "有效期至".
    if (!edValidUntil->text().trimmed().isEmpty())
        licence.yxq = FieldDate(edValidUntil->text(), QStringLiteral("有效期至"));
    licence.jyfw = CheckedCategories();
    // The licence is saved under the customer name m_khmc that the dialog was opened for.
    LicenceRecords(m_dm).Save(m_khmc, licence);
    ShowLicences();
    // Emptying the fields after the save also sets m_iid to 0, so saving again adds another
    // licence rather than overwriting this one.
    btnNewClick();
}

void LicenceDialog::btnNewClick()
{
    m_iid = 0;
    // Clearing the current cell sends row -1 to Pick, which ignores it.
    twLicences->setCurrentCell(-1, -1);
    cbType->setEditText(QString());
    edNumber->clear();
    edValidUntil->clear();
    ShowCategories({});
    cbType->setFocus();
}

void LicenceDialog::btnDeleteClick()
{
    // Only a licence picked from the list gives a nonzero m_iid.
    if (m_iid == 0) {
        Messages::show(QStringLiteral("请先在列表中选择要删除的资质！"));
        return;
    }
    // A "no" to the question leaves the licence and the fields untouched.
    if (!Messages::ask(QStringLiteral("您确定要删除这条客户资质吗？")))
        return;
    LicenceRecords(m_dm).Delete(m_iid);
    ShowLicences();
    btnNewClick();
}

void LicenceDialog::btnAddCategoryClick()
{
    // The checks are read before the list is rebuilt, so adding a category keeps what the operator
    // had already checked.
    const QStringList checked = CheckedCategories();
    // When AddCategory returns false, the message is shown and the typed category stays in the
    // field.
    if (!LicenceRecords(m_dm).AddCategory(edCategory->text())) {
        Messages::show(QStringLiteral("经营类别为空或已在列表中！"));
        return;
    }
    // The new category joins the list unchecked, and the earlier checks are restored.
    ShowCategories(checked);
    edCategory->clear();
}
