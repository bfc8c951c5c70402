#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <unordered_map>

class QStyle;

// Draws a grid's cells as the style's item view does, but lays out each text once: a grid repaints the same texts
// many times (scrolling, selection, every new result of the same query), and laying out a text costs many times
// more than drawing it. Cells that need more than one plain line that fits are drawn by the style itself.
class GridCells : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridCells(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The width of text in font as the grid lays it out, from the same layouts the painting uses.
    int textWidth(const QString &text, const QFont &font) const;
    // How many texts were laid out since the delegate was made.
    quint64 textsLaidOut() const { return m_laidOut; }

private:
    struct LaidText
    {
        QTextLayout layout;
        // One line of text with no control or separator characters: the style would lay it out the same.
        bool plain = false;
        qreal naturalWidth = 0;
        qreal advance = 0;
        int height = 0;
    };

    const LaidText &laidOut(const QString &text, const QFont &font) const;

    // Laid out texts of one font, dropped as a whole when they grow past a bound or the font changes.
    mutable std::unordered_map<QString, LaidText> m_texts;
    mutable QFont m_font;
    mutable quint64 m_laidOut = 0;
};
