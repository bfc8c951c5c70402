#pragma once

#include <QApplication>
#include <QTranslator>

// The application object: Qt's own dialogs and buttons speak Chinese, and an error that escapes an action is
// shown with its own text and the program goes on.
class PelloraApplication : public QApplication
{
public:
    PelloraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    QTranslator m_qtTranslations;
};
