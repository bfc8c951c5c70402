/*
 * Deletes the QSaveFile temporaries beside a file: names made of the file's name, a dot and
 * exactly six letters or digits.
 */
#include "common/leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

void RemoveInterruptedWrites(const QString &file)
{
    const QFileInfo target(file);
    const QDir dir = target.absoluteDir();
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral(R"(\.[A-Za-z0-9]{6})")));
    const QStringList names = dir.entryList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // "data.ini.bak" stays, its suffix having three characters.
        if (temporary.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}
