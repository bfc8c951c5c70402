/*
 * Edits a report template in a dialog: a tree of the bands and their elements, property editors
 * for the selected row, and the first page of a sample rendering on a DesignCanvas, where elements
 * can be picked, dragged and nudged. Every edit copies m_report first, changes m_report in place,
 * then pushes a TemplateEdit holding the before and after states; undo and redo reach
 * applyTemplate, which replaces m_report and rebuilds the tree and selection. m_updating mutes
 * editor and tree signals while the dialog fills them itself, and m_pushing mutes applyTemplate
 * during a push. Saving writes m_file and marks the undo stack clean, which isModified reads.
 */
#include "widgets/reportdesignerdialog.h"

#include "print/reportrenderer.h"
#include "print/templatexml.h"
#include "widgets/action.h"
#include "widgets/designcanvas.h"
#include "widgets/messages.h"
#include "widgets/templateedit.h"
#include "widgets/windowsize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// Item data roles of the tree rows: the band's kind as an int, and the element's index in the
// band, or -1 on a band's own row.
constexpr int BandRole = Qt::UserRole;
constexpr int ElementRole = Qt::UserRole + 1;
// The preview's scale: four pixels to the millimetre, about the size of the paper on a screen.
constexpr double PreviewPxPerMm = 4.0;

// Indexes names by the kind's value, so the array must list the kinds in the order of their
// values. The height prints with up to six significant digits: 12.5 gives "12.5", 20 gives "20".
QString bandCaption(const ReportBand &band)
{
    static const char *const names[] = {"表头", "列标题", "明细", "追溯码（每行的每个码）", "表尾"};
    return QStringLiteral("%1  %2 mm").arg(QString::fromUtf8(names[static_cast<int>(band.kind)]))
        .arg(band.height, 0, 'g', 6);
}

// A millimetre editor from 0 to maximum in half-millimetre steps, shown with one decimal.
QDoubleSpinBox *millimetreSpin(const QString &name, double maximum)
{
    auto *spin = new QDoubleSpinBox;
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    spin->setDecimals(1);
    spin->setSingleStep(0.5);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}
} // namespace

// m_report is the working copy every editor changes; the file's name appears in the title and is
// where btnSaveClick writes.
ReportDesignerDialog::ReportDesignerDialog(const QString &templateFile, const ReportTemplate &report,
                                           const ReportData &data, QWidget *parent)
    : QDialog(parent), m_file(templateFile), m_report(report), m_undo(new QUndoStack(this))
{
    setObjectName(QStringLiteral("ReportDesignerDialog"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(templateFile).fileName()));
    SizeToScreen(this, QSize(1280, 800));
    // The first sheet of the staging, or a sheet without rows, where references show as written. Without staged
    // lines the detail band shows once, its references as written, so that its elements can be picked on the page.
    ReportSheet sheet = data.sheets.isEmpty() ? ReportSheet() : data.sheets.first();
    if (sheet.lines.isEmpty())
        sheet.lines.append(ReportRecord());
    // The codes band likewise shows under the first line once, where the line has no codes.
    sheet.codes.resize(sheet.lines.size());
    // lines holds at least one record here, so the resize gave codes at least one list for first()
    // to read.
    if (sheet.codes.first().isEmpty())
        sheet.codes.first().append(ReportRecord());
    // No other method changes m_preview; refreshPreview renders this one sheet against whatever
    // the template is at the time.
    m_preview.sheets.append(sheet);

    tvBands = new QTreeWidget;
    tvBands->setObjectName(QStringLiteral("tvBands"));
    tvBands->setHeaderHidden(true);
    tvBands->setMinimumWidth(260);

    spBandHeight = millimetreSpin(QStringLiteral("spBandHeight"), ReportElement::LargestLength);
    edText = new QLineEdit;
    edText->setObjectName(QStringLiteral("edText"));
    edText->setToolTip(QStringLiteral("[qkhdb_s.khmc] [qdddb_s.spmc] [page] [pages] [line]；"
                                      "每行的追溯码个数：[qdddb_s.zsms]；追溯码带里的追溯码：[qzsm.zsm]"));
    // Item 0 is a prompt; the others carry their bare reference as item data, which the activated
    // handler inserts at the cursor.
    cbField = new QComboBox;
    cbField->setObjectName(QStringLiteral("cbField"));
    cbField->addItem(QStringLiteral("插入字段……"));
    for (const auto &[caption, reference] : std::initializer_list<std::pair<const char *, const char *>>{
             {"客户名称", "[qkhdb_s.khmc]"},
             {"单据号", "[qkhdb_s.djh]"},
             {"日期", "[qkhdb_s.drq]"},
             {"复核人", "[qkhdb_s.fhr]"},
             {"复核时间", "[qkhdb_s.fhsj]"},
             {"质量状况", "[qkhdb_s.zlzk]"},
             {"药品名称", "[qdddb_s.spmc]"},
             {"规格", "[qdddb_s.xhgg]"},
             {"数量", "[qdddb_s.sl]"},
             {"批号", "[qdddb_s.ph]"},
             {"有效期", "[qdddb_s.yxrq]"},
             {"每行的追溯码个数", "[qdddb_s.zsms]"},
             {"追溯码（追溯码带）", "[qzsm.zsm]"},
             {"追溯码的批号（追溯码带）", "[qzsm.ph]"},
             {"追溯码的有效期（追溯码带）", "[qzsm.yxrq]"},
             {"追溯码的件数（追溯码带）", "[qzsm.dys]"},
             {"追溯码在本行的序号（追溯码带）", "[qzsm.xh]"},
             {"行号", "[line]"},
             {"页码", "[page]"},
             {"总页数", "[pages]"}})
        cbField->addItem(QStringLiteral("%1 %2").arg(QString::fromUtf8(caption), QLatin1String(reference)),
                         QLatin1String(reference));
    edWhen = new QLineEdit;
    edWhen->setObjectName(QStringLiteral("edWhen"));
    edWhen->setToolTip(QStringLiteral("只在条件成立时打印，例如 [qkhdb_s.djlx]=入库单；空着则总是打印"));
    spX = millimetreSpin(QStringLiteral("spX"), ReportElement::LargestLength);
    spY = millimetreSpin(QStringLiteral("spY"), ReportElement::LargestLength);
    spWidth = millimetreSpin(QStringLiteral("spWidth"), ReportElement::LargestLength);
    spHeight = millimetreSpin(QStringLiteral("spHeight"), ReportElement::LargestLength);
    spFontSize = new QDoubleSpinBox;
    spFontSize->setObjectName(QStringLiteral("spFontSize"));
    spFontSize->setRange(ReportElement::SmallestFontSize, ReportElement::LargestFontSize);
    spFontSize->setDecimals(1);
    spFontSize->setSingleStep(0.5);
    // Line widths need finer steps than positions: two decimals, 0.05 mm a step.
    spLineWidth = millimetreSpin(QStringLiteral("spLineWidth"), ReportElement::WidestLine);
    spLineWidth->setDecimals(2);
    spLineWidth->setSingleStep(0.05);
    cbBold = new QCheckBox(QStringLiteral("粗体"));
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbWrap = new QCheckBox(QStringLiteral("自动换行"));
    cbWrap->setObjectName(QStringLiteral("cbWrap"));
    cbShrink = new QCheckBox(QStringLiteral("缩小字体填充"));
    cbShrink->setObjectName(QStringLiteral("cbShrink"));
    cbAlign = new QComboBox;
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    cbBorderLeft = new QCheckBox(QStringLiteral("左"));
    cbBorderLeft->setObjectName(QStringLiteral("cbBorderLeft"));
    cbBorderTop = new QCheckBox(QStringLiteral("上"));
    cbBorderTop->setObjectName(QStringLiteral("cbBorderTop"));
    cbBorderRight = new QCheckBox(QStringLiteral("右"));
    cbBorderRight->setObjectName(QStringLiteral("cbBorderRight"));
    cbBorderBottom = new QCheckBox(QStringLiteral("下"));
    cbBorderBottom->setObjectName(QStringLiteral("cbBorderBottom"));

    auto *borders = new QHBoxLayout;
    for (QCheckBox *side : {cbBorderLeft, cbBorderTop, cbBorderRight, cbBorderBottom})
        borders->addWidget(side);
    borders->addStretch();
    auto *flags = new QHBoxLayout;
    for (QCheckBox *flag : {cbBold, cbWrap, cbShrink})
        flags->addWidget(flag);
    flags->addStretch();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("带高度"), spBandHeight);
    form->addRow(QStringLiteral("内容"), edText);
    form->addRow(QString(), cbField);
    form->addRow(QStringLiteral("打印条件"), edWhen);
    form->addRow(QStringLiteral("左"), spX);
    form->addRow(QStringLiteral("上"), spY);
    form->addRow(QStringLiteral("宽"), spWidth);
    form->addRow(QStringLiteral("高"), spHeight);
    form->addRow(QStringLiteral("字号"), spFontSize);
    form->addRow(QString(), flags);
    form->addRow(QStringLiteral("对齐"), cbAlign);
    form->addRow(QStringLiteral("边框"), borders);
    form->addRow(QStringLiteral("线宽"), spLineWidth);

    btnAddText = new QPushButton(QStringLiteral("新增文本"));
    btnAddText->setObjectName(QStringLiteral("btnAddText"));
    btnDelete = new QPushButton(QStringLiteral("删除"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *editButtons = new QHBoxLayout;
    editButtons->addWidget(btnAddText);
    editButtons->addWidget(btnDelete);
    editButtons->addStretch();

    auto *properties = new QWidget;
    auto *propertiesLayout = new QVBoxLayout(properties);
    propertiesLayout->addLayout(form);
    propertiesLayout->addLayout(editButtons);
    propertiesLayout->addStretch();

    lblPreview = new DesignCanvas;
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(lblPreview);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *splitter = new QSplitter;
    splitter->addWidget(tvBands);
    splitter->addWidget(properties);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(2, 1);

    // The stack's actions enable themselves only when there is something to undo or redo, and take
    // the next command's text into their own.
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    // Ctrl+Y as on the desktops the operators know, beside the platform's own keys (which may hold it already).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts(redoKeys);
    // Added to the dialog so their keys work in its window; the tool buttons below only show and
    // trigger the same actions.
    addAction(undo);
    addAction(redo);
    btnUndo = new QToolButton;
    btnUndo->setObjectName(QStringLiteral("btnUndo"));
    btnUndo->setDefaultAction(undo);
    btnRedo = new QToolButton;
    btnRedo->setObjectName(QStringLiteral("btnRedo"));
    btnRedo->setDefaultAction(redo);

    btnSave = new QPushButton(QStringLiteral("保存"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUndo);
    buttons->addWidget(btnRedo);
    buttons->addWidget(new QLabel(QStringLiteral("在页面上可以拖动元素，拖动右下角改变大小，方向键移动（Shift+方向键改变大小）")));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(tvBands, &QTreeWidget::currentItemChanged, this, &ReportDesignerDialog::tvBandsCurrentItemChanged);
    connect(edText, &QLineEdit::textChanged, this, &ReportDesignerDialog::PropertyChanged);
    // activated comes only from the operator, so the reset to the prompt, which emits only
    // currentIndexChanged, does not come back here; picking the prompt inserts nothing.
    connect(cbField, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            edText->insert(cbField->itemData(index).toString());
        cbField->setCurrentIndex(0);
    });
    connect(edWhen, &QLineEdit::textChanged, this, &ReportDesignerDialog::PropertyChanged);
    // valueChanged fires on every step and keystroke, and each one rewrites the whole element from
    // the editors.
    for (QDoubleSpinBox *spin : {spX, spY, spWidth, spHeight, spFontSize, spLineWidth})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::PropertyChanged);
    for (QCheckBox *check : {cbBold, cbWrap, cbShrink, cbBorderLeft, cbBorderTop, cbBorderRight, cbBorderBottom})
        connect(check, &QCheckBox::toggled, this, &ReportDesignerDialog::PropertyChanged);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::PropertyChanged);
    connect(spBandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::BandHeightChanged);
    connect(btnAddText, &QPushButton::clicked, this, &ReportDesignerDialog::btnAddTextClick);
    connect(btnDelete, &QPushButton::clicked, this, &ReportDesignerDialog::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &ReportDesignerDialog::btnSaveClick);
    // Close goes through reject, so the question about unsaved changes applies to it as to Esc and
    // the window's close.
    connect(btnClose, &QPushButton::clicked, this, &ReportDesignerDialog::reject);
    connect(lblPreview, &DesignCanvas::picked, this, &ReportDesignerDialog::CanvasPicked);
    connect(lblPreview, &DesignCanvas::dragged, this, &ReportDesignerDialog::CanvasDragged);
    connect(lblPreview, &DesignCanvas::dragFinished, this, &ReportDesignerDialog::CanvasDragFinished);
    connect(lblPreview, &DesignCanvas::nudged, this, &ReportDesignerDialog::CanvasNudged);

    fillTree();
    // Starts on the header band's row; select also draws the first preview.
    select(ReportBand::Kind::Header, -1);
}

// simplified collapses runs of whitespace and line breaks, so "  a\n  b " gives "a b"; a text of
// only spaces shows with the empty-text caption.
QString ReportDesignerDialog::itemCaption(const ReportElement &element) const
{
    switch (element.kind) {
    case ReportElement::Kind::Line:
        return QStringLiteral("直线");
    case ReportElement::Kind::Rect:
        return QStringLiteral("矩形");
    case ReportElement::Kind::Text:
        break;
    }
    const QString text = element.text.simplified();
    return text.isEmpty() ? QStringLiteral("（空文本）") : text;
}

// Rebuilds every row from m_report, so row positions always match band kinds and element indices.
// Top-level rows follow ReportTemplate::BandKinds, while select finds a band's row by the kind's
// value, so BandKinds must list the kinds in value order from 0. m_updating keeps the clear and
// refill from reaching tvBandsCurrentItemChanged.
void ReportDesignerDialog::fillTree()
{
    m_updating = true;
    tvBands->clear();
    for (ReportBand::Kind kind : ReportTemplate::BandKinds) {
        const ReportBand &band = m_report.band(kind);
        auto *bandItem = new QTreeWidgetItem(tvBands, {bandCaption(band)});
        bandItem->setData(0, BandRole, static_cast<int>(kind));
        bandItem->setData(0, ElementRole, -1);
        for (int i = 0; i < band.elements.size(); ++i) {
            auto *item = new QTreeWidgetItem(bandItem, {itemCaption(band.elements[i])});
            item->setData(0, BandRole, static_cast<int>(kind));
            item->setData(0, ElementRole, i);
        }
        bandItem->setExpanded(true);
    }
    m_updating = false;
}

// False only when no row is current; element comes back as -1 on a band's row.
bool ReportDesignerDialog::selection(ReportBand::Kind &kind, int &element) const
{
    const QTreeWidgetItem *item = tvBands->currentItem();
    if (!item)
        return false;
    kind = static_cast<ReportBand::Kind>(item->data(0, BandRole).toInt());
    element = item->data(0, ElementRole).toInt();
    return true;
}

// An element index outside the band, such as -1 or the index of an element just deleted, selects
// the band's own row. kind must name a band that fillTree made a row for.
void ReportDesignerDialog::select(ReportBand::Kind kind, int element)
{
    QTreeWidgetItem *bandItem = tvBands->topLevelItem(static_cast<int>(kind));
    QTreeWidgetItem *item = element >= 0 && element < bandItem->childCount() ? bandItem->child(element) : bandItem;
    tvBands->setCurrentItem(item);
    // The same item again changes nothing in the tree, but the editors must show it.
    showProperties();
    refreshPreview();
}

// Only the operator's change of row reaches the editors here; the dialog's own tree rebuilds are
// muted by m_updating.
void ReportDesignerDialog::tvBandsCurrentItemChanged()
{
    if (m_updating)
        return;
    showProperties();
    refreshPreview();
}

// With no element selected the editors show a default ReportElement, and the band height shows 0
// when no row is current. m_updating keeps every setValue, setText and setChecked below from
// reaching PropertyChanged or BandHeightChanged, which would push edits of the values just shown.
void ReportDesignerDialog::showProperties()
{
    ReportBand::Kind kind = ReportBand::Kind::Header;
    int index = -1;
    const bool selected = selection(kind, index);
    const bool isElement = selected && index >= 0;
    const ReportElement shown = isElement ? m_report.band(kind).elements.at(index) : ReportElement();
    const bool isText = isElement && shown.kind == ReportElement::Kind::Text;

    m_updating = true;
    spBandHeight->setEnabled(selected);
    spBandHeight->setValue(selected ? m_report.band(kind).height : 0);
    // Position, size, condition and line width apply to every element kind; the text, font,
    // alignment and border editors apply only to text elements.
    for (QWidget *editor : std::initializer_list<QWidget *>{edWhen, spX, spY, spWidth, spHeight, spLineWidth, btnDelete})
        editor->setEnabled(isElement);
    for (QWidget *editor : std::initializer_list<QWidget *>{edText, cbField, spFontSize, cbBold, cbWrap, cbShrink, cbAlign,
                                                            cbBorderLeft, cbBorderTop, cbBorderRight,
                                                            cbBorderBottom})
        editor->setEnabled(isText);
    btnAddText->setEnabled(selected);

    edText->setText(shown.text);
    edWhen->setText(shown.condition);
    spX->setValue(shown.geometry.x());
    spY->setValue(shown.geometry.y());
    spWidth->setValue(shown.geometry.width());
    spHeight->setValue(shown.geometry.height());
    spFontSize->setValue(shown.fontSize);
    spLineWidth->setValue(shown.lineWidth);
    cbBold->setChecked(shown.bold);
    cbWrap->setChecked(shown.wordWrap);
    cbShrink->setChecked(shown.shrinkToFit);
    // The centre bit is tested first, so an alignment holding both centre and right shows as
    // centre; anything else shows as left.
    cbAlign->setCurrentIndex((shown.alignment & Qt::AlignHCenter) ? 1 : (shown.alignment & Qt::AlignRight) ? 2 : 0);
    cbBorderLeft->setChecked(shown.borders & ReportElement::Left);
    cbBorderTop->setChecked(shown.borders & ReportElement::Top);
    cbBorderRight->setChecked(shown.borders & ReportElement::Right);
    cbBorderBottom->setChecked(shown.borders & ReportElement::Bottom);
    m_updating = false;
}

// Rewrites the whole selected element from all the editors, not just the one that changed, which
// is why showProperties fills every editor from the element first. Lines and rectangles keep their
// text settings, as only geometry, line width and condition are read for them.
void ReportDesignerDialog::PropertyChanged()
{
    ReportBand::Kind kind;
    int index;
    if (m_updating || !selection(kind, index) || index < 0)
        return;
    const ReportTemplate before = m_report;
    ReportElement &e = m_report.band(kind).elements[index];
    e.geometry = QRectF(spX->value(), spY->value(), spWidth->value(), spHeight->value());
    e.lineWidth = spLineWidth->value();
    e.condition = edWhen->text().trimmed();
    if (e.kind == ReportElement::Kind::Text) {
        e.text = edText->text();
        e.fontSize = spFontSize->value();
        e.bold = cbBold->isChecked();
        e.wordWrap = cbWrap->isChecked();
        e.shrinkToFit = cbShrink->isChecked();
        static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // Only the horizontal part comes from the combo box; the element's vertical bits stay.
        // qBound turns an index of -1 into left.
        e.alignment = horizontal[qBound(0, cbAlign->currentIndex(), 2)] | (e.alignment & Qt::AlignVertical_Mask);
        e.borders = (cbBorderLeft->isChecked() ? ReportElement::Left : 0)
                    | (cbBorderTop->isChecked() ? ReportElement::Top : 0)
                    | (cbBorderRight->isChecked() ? ReportElement::Right : 0)
                    | (cbBorderBottom->isChecked() ? ReportElement::Bottom : 0);
    }
    // Typing in one field is one change.
    pushEdit(QStringLiteral("修改属性"), before, kind, index, sender() ? sender()->objectName() : QString());
    // Only the current row's caption changes, so the tree keeps its current row and is not
    // rebuilt.
    tvBands->currentItem()->setText(0, itemCaption(e));
    refreshPreview();
}

// Works with a band's row or one of its elements current, and hands the current row's index to the
// edit along with the kind.
void ReportDesignerDialog::BandHeightChanged()
{
    ReportBand::Kind kind;
    int index;
    if (m_updating || !selection(kind, index))
        return;
    const ReportTemplate before = m_report;
    ReportBand &band = m_report.band(kind);
    band.height = spBandHeight->value();
    pushEdit(QStringLiteral("修改带高度"), before, kind, index, spBandHeight->objectName());
    tvBands->topLevelItem(static_cast<int>(kind))->setText(0, bandCaption(band));
    refreshPreview();
}

void ReportDesignerDialog::btnAddTextClick()
{
    ReportBand::Kind kind;
    int index;
    if (!selection(kind, index))
        return;
    const ReportTemplate before = m_report;
    ReportBand &band = m_report.band(kind);
    ReportElement e;
    // A 30 mm wide text at the band's top left, as high as the band but kept within 3 to 6 mm: a
    // 4.5 mm band gives 4.5, a 2 mm band gives 3, and a 10 mm band gives 6.
    e.geometry = QRectF(0, 0, 30, qMin(6.0, qMax(band.height, 3.0)));
    e.text = QStringLiteral("文本");
    band.elements.append(e);
    pushEdit(QStringLiteral("新增文本"), before, kind, band.elements.size() - 1);
    // The new row exists only after the rebuild, and select then makes it current and shows its
    // properties.
    fillTree();
    select(kind, band.elements.size() - 1);
}

void ReportDesignerDialog::btnDeleteClick()
{
    ReportBand::Kind kind;
    int index;
    if (!selection(kind, index) || index < 0)
        return;
    const ReportTemplate before = m_report;
    // The rows after it shift up by one, so the tree is rebuilt and the band's own row selected.
    m_report.band(kind).elements.removeAt(index);
    pushEdit(QStringLiteral("删除"), before, kind, index);
    fillTree();
    select(kind, -1);
}

void ReportDesignerDialog::btnSaveClick()
{
    // setClean follows the write inside the same action, so a write that throws leaves the stack
    // unclean and isModified true, which reject relies on to stay open.
    RunAction([&] {
        WriteReportTemplate(m_report, m_file);
        m_undo->setClean();
    });
}

// Modified means the stack stands away from its clean index; undoing back to the saved state
// counts as unmodified.
bool ReportDesignerDialog::isModified() const
{
    return !m_undo->isClean();
}

void ReportDesignerDialog::pushEdit(const QString &text, const ReportTemplate &before, ReportBand::Kind kind,
                                    int element, const QString &mergeTag)
{
    // QUndoStack::push runs the new command's redo at once; m_report already holds the after
    // state, so m_pushing makes any call back to applyTemplate during the push return without
    // rebuilding the tree and selection.
    m_pushing = true;
    m_undo->push(new TemplateEdit(text, before, m_report, kind, element, mergeTag,
                                  [this](const ReportTemplate &report, ReportBand::Kind k, int e) {
                                      applyTemplate(report, k, e);
                                  }));
    m_pushing = false;
}

void ReportDesignerDialog::applyTemplate(const ReportTemplate &report, ReportBand::Kind kind, int element)
{
    // Undo and redo set m_report to the stored state, then rebuild the tree, since the element
    // count may differ, and select the stored row.
    if (m_pushing)
        return;
    m_report = report;
    fillTree();
    select(kind, element);
}

void ReportDesignerDialog::CanvasPicked(ReportBand::Kind kind, int element)
{
    select(kind, element);
    // The state at the pick is the base for the whole drag and the before state of its single undo
    // step.
    m_dragStart = m_report;
}

void ReportDesignerDialog::CanvasDragged(const QPointF &deltaMm, bool resize)
{
    ReportBand::Kind kind;
    int index;
    if (!selection(kind, index) || index < 0)
        return;
    // The new geometry comes from the geometry at the pick plus deltaMm, so deltaMm is the offset
    // since the drag began and steps do not add up; nothing is pushed until the drag ends.
    m_report.band(kind).elements[index].geometry =
        DesignCanvas::Dragged(m_dragStart.band(kind).elements.at(index).geometry, deltaMm, resize);
    showProperties();
    refreshPreview();
}

void ReportDesignerDialog::CanvasDragFinished()
{
    ReportBand::Kind kind;
    int index;
    if (!selection(kind, index) || index < 0)
        return;
    const QRectF from = m_dragStart.band(kind).elements.at(index).geometry;
    const QRectF to = m_report.band(kind).elements.at(index).geometry;
    // A click without movement leaves the geometry as it was and pushes nothing.
    if (from == to)
        return;
    // Same size means the drag moved the element; otherwise it resized it.
    pushEdit(from.size() == to.size() ? QStringLiteral("移动") : QStringLiteral("改变大小"), m_dragStart, kind, index);
}

void ReportDesignerDialog::CanvasNudged(const QPointF &stepMm, bool resize)
{
    ReportBand::Kind kind;
    int index;
    if (!selection(kind, index) || index < 0)
        return;
    const ReportTemplate before = m_report;
    QRectF &geometry = m_report.band(kind).elements[index].geometry;
    // Unlike a drag, a nudge steps from the current geometry and pushes at once.
    geometry = DesignCanvas::Dragged(geometry, stepMm, resize);
    // One arrow key after another is one change.
    pushEdit(resize ? QStringLiteral("改变大小") : QStringLiteral("移动"), before, kind, index,
             resize ? QStringLiteral("nudge-size") : QStringLiteral("nudge-move"));
    showProperties();
    refreshPreview();
}

void ReportDesignerDialog::reject()
{
    // Asked only when there are unsaved changes. A save that fails leaves the template modified
    // and the dialog open; answering no closes without saving.
    if (isModified() && Messages::ask(QStringLiteral("报表模板已修改，是否保存？"))) {
        btnSaveClick();
        if (isModified())
            return;
    }
    QDialog::reject();
}

void ReportDesignerDialog::refreshPreview()
{
    const ReportRenderer renderer(m_report, m_preview);
    // Page size in millimetres times 4 px/mm: a 210 × 297 mm page gives an 840 × 1188 pixel image,
    // each side rounded up.
    const QSizeF paper = m_report.pageSize * PreviewPxPerMm;
    QImage image(qCeil(paper.width()), qCeil(paper.height()), QImage::Format_RGB32);
    // 4000 dots per metre, about 101.6 dpi, so the image's stated resolution matches the 4 px/mm
    // scale of its size.
    image.setDotsPerMeterX(qRound(PreviewPxPerMm * 1000));
    image.setDotsPerMeterY(qRound(PreviewPxPerMm * 1000));
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QMarginsF &m = m_report.margins;
    // The page's width between the side margins, which every band target spans.
    const double contentWidth = m_report.pageSize.width() - m.left() - m.right();
    painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DashLine));
    // The margins as a guide.
    const auto onImage = [](const QRectF &mm) {
        return QRectF(mm.topLeft() * PreviewPxPerMm, mm.size() * PreviewPxPerMm);
    };
    painter.drawRect(onImage(QRectF(m.left(), m.top(), contentWidth,
                                    m_report.pageSize.height() - m.top() - m.bottom())));
    // Every band and element where it prints on the first page, elements above their band.
    QVector<DesignCanvas::Target> targets;
    // With no page the preview shows only the margin guide, and the canvas gets no targets to
    // pick.
    if (renderer.pageCount() > 0) {
        renderer.paintPage(painter, 0);
        for (const ReportRenderer::PlacedBand &placed : renderer.bandsOn(0)) {
            const ReportBand &band = m_report.band(placed.kind);
            // Element geometry is in millimetres from the band's top left; moving it by the left
            // margin and the band's top on the page puts it in page millimetres, the units the
            // canvas scales.
            targets.append({placed.kind, -1, QRectF(m.left(), placed.top, contentWidth, band.height)});
            for (int i = 0; i < band.elements.size(); ++i)
                targets.append({placed.kind, i, band.elements.at(i).geometry.translated(m.left(), placed.top)});
        }
    }
    painter.end();
    // The canvas gets the image, the scale and the targets together, so picks map back to the
    // bands and elements drawn.
    lblPreview->setPage(image, PreviewPxPerMm, targets);
    ReportBand::Kind kind;
    int index;
    if (selection(kind, index))
        lblPreview->setSelected(kind, index);
}
