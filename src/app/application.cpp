#include "app/application.h"

#include "common/error.h"
#include "print/fonts.h"
#include "widgets/messages.h"

#include <QLibraryInfo>
#include <QLocale>

PelloraApplication::PelloraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Pellora"));
    // The interface is Chinese whatever the desktop's language: the Yes/No of question boxes, the preview's
    // toolbar and the file and print dialogs read as on a Chinese desktop. Without the translations installed
    // they stay English, which is no reason not to start.
    // The locale as well: the calendar's weekday and month names and the dialogs' own texts follow it.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    if (m_qtTranslations.load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslations);
    // One font for every window and dialog, whatever the desktop's: a dialog's fields read as the main form's.
    setFont(SongFont(9));
}

bool PelloraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ActionCancelled &) {
        // The operator stopped the action; nothing to say.
    } catch (const PelloraError &e) {
        Messages::error(e.message());
    } catch (const std::exception &e) {
        Messages::error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
