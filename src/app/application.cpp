#include "app/application.h"

#include "common/error.h"
#include "widgets/messages.h"

PelloraApplication::PelloraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pellora"));
}

bool PelloraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const PelloraError &e) {
        Messages::error(e.message());
    } catch (const std::exception &e) {
        Messages::error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
