#pragma once

#include <QProgressDialog>

// The one box the operator sees while the program waits, whatever it waits for (a statement's answer, a query's
// rows, a new connection to the server): a line saying what for, a running bar and "取消", modal over every window
// of the program. An Enter typed ahead for the next field does not cancel; Esc and the button do.
class WaitBox : public QProgressDialog
{
    Q_OBJECT

public:
    WaitBox(QWidget *parent, const QString &text, const QString &name = QStringLiteral("WaitBox"));
};
