#pragma once

#include "print/reportband.h"

#include <QLabel>
#include <QRectF>
#include <QVector>

// The designer's page: the rendered preview, on which the operator picks a band or an element with the mouse,
// drags it, pulls its lower right corner to resize it, or moves it with the arrow keys (Shift resizes).
// Positions snap to the millimetre grid; the designer applies what the page reports.
class DesignCanvas : public QLabel
{
    Q_OBJECT

public:
    // Where a band or element (element -1: the band itself) prints on the shown page, in millimetres.
    struct Target
    {
        ReportBand::Kind band;
        int element;
        QRectF box;
    };

    explicit DesignCanvas(QWidget *parent = nullptr);

    // The page image at pxPerMm pixels to the millimetre and what lies where on it, later targets on top.
    void setPage(const QImage &image, double pxPerMm, const QVector<Target> &targets);
    void setSelected(ReportBand::Kind band, int element);

    // An element's geometry after the mouse moved by delta millimetres (or the arrow keys by a step): its top-left
    // corner, or when resizing its lower-right corner, on the nearest whole millimetre in each direction moved.
    // The element stays on the page, and a size above 0 stays at 1 mm at least.
    static QRectF Dragged(const QRectF &geometry, const QPointF &deltaMm, bool resize);

signals:
    void picked(ReportBand::Kind band, int element);
    // The selected element dragged by delta millimetres from where the drag began.
    void dragged(const QPointF &deltaMm, bool resize);
    void dragFinished();
    // An arrow key: the selected element moved (or resized) by one millimetre.
    void nudged(const QPointF &stepMm, bool resize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const Target *selectedTarget() const;
    QRectF onImage(const QRectF &mm) const;
    QRectF handle(const QRectF &mm) const;

    double m_pxPerMm = 1;
    QVector<Target> m_targets;
    ReportBand::Kind m_band = ReportBand::Kind::Header;
    int m_element = -1;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressAt;
};
