#pragma once

#include <QSize>

class QWidget;

// Gives a window its preferred size, never more than the screen it opens on can show (a 1366×768 laptop included).
void SizeToScreen(QWidget *window, QSize preferred);
