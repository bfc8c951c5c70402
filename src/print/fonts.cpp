/*
 * Returns a font of the given point size in the first installed Song-style family of three
 * candidates, the family being chosen once.
 */
#include "print/fonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont SongFont(double pointSize)
{
    // Checked on the first call only; if no candidate is installed, the first name is still used.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &candidate :
             {QStringLiteral("AR PL UMing CN"), QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
        }
        return QStringLiteral("AR PL UMing CN");
    }();
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}
