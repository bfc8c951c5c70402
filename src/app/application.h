#pragma once

#include <QApplication>

// The application object: an error that escapes an action is shown with its own text and the program goes on.
class PelloraApplication : public QApplication
{
public:
    PelloraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
