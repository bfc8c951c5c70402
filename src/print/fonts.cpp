#include "print/fonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont SongFont(double pointSize)
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &candidate : {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                         QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}) {
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
        }
        return QStringLiteral("Noto Serif CJK SC");
    }();
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}
