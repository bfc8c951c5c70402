/*
 * Sizes a window within the available area of its parent's screen (or its own, else the primary
 * screen) and centres it there.
 */
#include "widgets/windowsize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SizeToScreen(QWidget *window, QSize preferred)
{
    const QWidget *anchor = window->parentWidget() ? window->parentWidget() : window;
    QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    // E.g. 1366×728 available caps the size at 1298×692.
    const QSize size = preferred.boundedTo(available.size() * 0.95);
    window->resize(size);
    window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}
