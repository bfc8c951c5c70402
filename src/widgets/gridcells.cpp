#include "widgets/gridcells.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <algorithm>
#include <limits>

namespace {

// Enough for the texts of many screens of rows; a grid scrolled through a large result starts afresh from time to
// time instead of holding a layout for every text it ever showed.
const std::size_t MostTexts = 20000;

// The style the text drawing below follows (the program's own on every desktop it runs on); any other draws its
// cells itself.
bool DrawnAsFusion(const QStyle *style)
{
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

GridCells::GridCells(QObject *parent) : QStyledItemDelegate(parent) {}

const GridCells::LaidText &GridCells::laidOut(const QString &text, const QFont &font) const
{
    if (font != m_font || m_texts.size() >= MostTexts) {
        m_texts.clear();
        m_font = font;
    }
    auto [it, added] = m_texts.try_emplace(text);
    LaidText &laid = it->second;
    if (!added)
        return laid;
    ++m_laidOut;
    laid.layout.setText(text);
    laid.layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    laid.layout.setTextOption(option);
    // The shaped glyphs stay with the layout to be drawn from.
    laid.layout.setCacheEnabled(true);
    laid.layout.beginLayout();
    QTextLine line = laid.layout.createLine();
    // No width: the line holds the whole text, left aligned; the painting aligns it in its cell.
    line.setLineWidth(std::numeric_limits<int>::max());
    laid.layout.endLayout();
    laid.plain = laid.layout.lineCount() == 1 && line.textLength() == text.size()
                 && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
                        return c < QChar(0x20) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
                    });
    laid.naturalWidth = line.naturalTextWidth();
    laid.advance = line.horizontalAdvance();
    laid.height = laid.layout.boundingRect().size().toSize().height();
    return laid;
}

int GridCells::textWidth(const QString &text, const QFont &font) const
{
    return qRound(laidOut(text, font).naturalWidth);
}

void GridCells::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString text = cell.text;
    const LaidText *laid = nullptr;
    QRect textRect;
    if (!text.isEmpty() && DrawnAsFusion(style) && cell.direction == Qt::LeftToRight
        && !(cell.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
        // The one cell with the focus has its frame drawn over its text.
        && !(cell.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        && !(cell.displayAlignment & Qt::AlignJustify)) {
        laid = &laidOut(text, cell.font);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        cell.text.clear();
        textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).adjusted(margin, 0, -margin, 0);
        // A text wider than its cell is wrapped or elided by the style; one that fits is one line either way.
        if (!laid->plain || laid->naturalWidth > textRect.width()) {
            laid = nullptr;
            cell.text = text;
        }
    }
    // The ground and the selection; with the text where it is not drawn below.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!laid)
        return;

    // The text where the style puts it: placed in the cell's height by its alignment, and in its line to 1/64 of a
    // pixel as the style's own line layout does.
    const int y = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment, QSize(0, laid->height), textRect)
                      .top();
    const Qt::Alignment aligned = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    const int room = textRect.width() * 64 - qRound(laid->advance * 64);
    const int offset = aligned & Qt::AlignRight ? room : aligned & Qt::AlignHCenter ? room / 2 : 0;
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    laid->layout.draw(painter, QPointF(textRect.x() + offset / 64.0, y));
    painter->restore();
}
