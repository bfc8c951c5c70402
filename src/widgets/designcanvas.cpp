/*
 * Shows a rendered page as a label and turns the mouse and arrow keys on it into requests in
 * millimetres. A press picks the selected element's resize handle or the topmost target under the
 * pointer. Moves with the left button down report the offset from the press, and the release ends
 * the drag. The selection is drawn as a dashed frame, with a filled handle at an element's
 * lower-right corner, and Dragged computes the snapped geometry the caller applies.
 */
#include "widgets/designcanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace {
// Half the side of the resize handle and the reach of a thin line, in millimetres.
constexpr double Grip = 1.5;
} // namespace

DesignCanvas::DesignCanvas(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void DesignCanvas::setPage(const QImage &image, double pxPerMm, const QVector<Target> &targets)
{
    m_pxPerMm = pxPerMm;
    m_targets = targets;
    setPixmap(QPixmap::fromImage(image));
}

void DesignCanvas::setSelected(ReportBand::Kind band, int element)
{
    m_band = band;
    m_element = element;
    update();
}

QRectF DesignCanvas::Dragged(const QRectF &geometry, const QPointF &deltaMm, bool resize)
{
    // A direction the pointer did not move in keeps its value, so that a horizontal line stays horizontal.
    const auto snapped = [](double value, double delta) { return delta == 0 ? value : double(qRound(value + delta)); };
    if (!resize)
        return QRectF(QPointF(qMax(0.0, snapped(geometry.x(), deltaMm.x())), qMax(0.0, snapped(geometry.y(), deltaMm.y()))),
                      geometry.size());
    // The lower-right corner is snapped and the size taken back from the start: x 10, width 20 and
    // delta 3.6 give qRound(33.6) - 10 = 24. A size of 0, as of a line, only keeps from going
    // negative.
    const auto side = [&snapped](double start, double size, double delta) {
        const double least = size > 0 ? 1.0 : 0.0;
        return qMax(least, snapped(start + size, delta) - start);
    };
    return QRectF(geometry.topLeft(), QSizeF(side(geometry.x(), geometry.width(), deltaMm.x()),
                                             side(geometry.y(), geometry.height(), deltaMm.y())));
}

const DesignCanvas::Target *DesignCanvas::selectedTarget() const
{
    for (const Target &t : m_targets) {
        if (t.band == m_band && t.element == m_element)
            return &t;
    }
    return nullptr;
}

QRectF DesignCanvas::onImage(const QRectF &mm) const
{
    return QRectF(mm.topLeft() * m_pxPerMm, mm.size() * m_pxPerMm);
}

QRectF DesignCanvas::handle(const QRectF &mm) const
{
    // A square 3 mm wide, centred on the lower-right corner.
    return QRectF(mm.bottomRight() - QPointF(Grip, Grip), QSizeF(2 * Grip, 2 * Grip));
}

void DesignCanvas::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    const Target *selected = selectedTarget();
    if (!selected)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(0, 90, 220), 2, Qt::DashLine));
    painter.drawRect(onImage(selected->box));
    // A band (element -1) gets no handle, so it cannot be resized.
    if (selected->element >= 0)
        painter.fillRect(onImage(handle(selected->box)), QColor(0, 90, 220));
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    // The pixmap sits at the top-left corner, so widget pixels divide straight into millimetres.
    const QPointF mm = event->position() / m_pxPerMm;
    m_pressAt = mm;
    m_drag = Drag::None;
    // Picking shows the page afresh, which replaces the targets: they are copied before.
    const Target *selected = selectedTarget();
    // The handle is tried first, so it wins over any target lying on top of it.
    if (selected && selected->element >= 0 && handle(selected->box).contains(mm)) {
        const Target grabbed = *selected;
        m_drag = Drag::Resize;
        emit picked(grabbed.band, grabbed.element);
        return;
    }
    // Backwards, so that the last target, drawn on top, is hit first.
    for (auto t = m_targets.crbegin(); t != m_targets.crend(); ++t) {
        // Grown by 0.75 mm on each side, so that a line of no height can still be hit.
        if (t->box.adjusted(-Grip / 2, -Grip / 2, Grip / 2, Grip / 2).contains(mm)) {
            const Target hit = *t;
            m_drag = hit.element >= 0 ? Drag::Move : Drag::None;
            emit picked(hit.band, hit.element);
            return;
        }
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF mm = event->position() / m_pxPerMm;
    if (m_drag != Drag::None && (event->buttons() & Qt::LeftButton)) {
        // The offset is always from the press, not from the last move, so the caller snaps from
        // the geometry the drag began with.
        emit dragged(mm - m_pressAt, m_drag == Drag::Resize);
        return;
    }
    const Target *selected = selectedTarget();
    const bool overHandle = selected && selected->element >= 0 && handle(selected->box).contains(mm);
    setCursor(overHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_drag != Drag::None) {
        m_drag = Drag::None;
        emit dragFinished();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        return QLabel::keyPressEvent(event);
    }
    // With a band selected, arrow keys do nothing, and they do not reach the label either.
    if (m_element >= 0)
        emit nudged(step, event->modifiers() & Qt::ShiftModifier);
}
