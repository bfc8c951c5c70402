#pragma once

#include <QRectF>
#include <QString>

// One printed element of a band. Geometry is in millimetres from the band's top-left corner (inside the page
// margins). A text element prints its expression: literal text mixed with field references such as
// [qkhdb_s.khmc]; a line runs from the geometry's top-left to its bottom-right corner; a rectangle frames it.
struct ReportElement
{
    enum class Kind { Text, Line, Rect };
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = Left | Top | Right | Bottom };

    // What a template may give, the ranges the designer offers: font sizes in points; positions, sizes, margins
    // and band heights in millimetres; pen widths in millimetres.
    static constexpr double SmallestFontSize = 4;
    static constexpr double LargestFontSize = 72;
    static constexpr double LargestLength = 1000;
    static constexpr double WidestLine = 5;

    Kind kind = Kind::Text;
    QRectF geometry;
    QString text;
    double fontSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Sides of the geometry drawn as borders (text elements).
    int borders = 0;
    // Pen width in millimetres of borders, lines and rectangles.
    double lineWidth = 0.2;
    bool wordWrap = false;
    // Steps the font down (to 5 points at least) until the text fits its box.
    bool shrinkToFit = false;
    // Prints the element only when the condition holds: an expression, "=", and the text it must expand to, such
    // as "[qkhdb_s.djlx]=入库单". Empty: always printed.
    QString condition;
};
