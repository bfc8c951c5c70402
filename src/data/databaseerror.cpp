#include "data/databaseerror.h"

#include <QSqlError>

#include <sqlite3.h>

QString DatabaseErrorText(const QSqlError &error)
{
    // The primary result codes of the engine, the low byte of the extended ones.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xFF;
    if (numeric) {
        switch (code) {
        case 5: // busy
        case 6: // locked
            return QStringLiteral("数据库正被其他程序使用，请稍后再试。");
        case 8: // read-only
            return QStringLiteral("数据库文件是只读的，不能保存修改。");
        case 10: // disk I/O
            return QStringLiteral("读写数据库文件时出错，请检查磁盘。");
        case 11: // corrupt
        case 26: // not a database
            return QStringLiteral("数据库文件已损坏，或者不是本系统的数据库文件。");
        case 13: // full
            return QStringLiteral("磁盘已满，数据库不能保存修改。");
        case 14: // cannot open
            return QStringLiteral("数据库文件打不开，请检查文件和文件夹的访问权限。");
        case 19: // constraint: the engine's own, or a trigger's refusal in its author's words
            if (error.databaseText().contains(QLatin1String("constraint failed")))
                return QStringLiteral("数据与已有的记录重复或不完整，不能保存。");
            return error.databaseText();
        default:
            break;
        }
    }
    const QString detail = error.text().trimmed();
    return detail.isEmpty() ? QStringLiteral("数据库操作失败。") : QStringLiteral("数据库操作失败（%1）。").arg(detail);
}

QString DatabaseErrorText(sqlite3 *db)
{
    return DatabaseErrorText(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                                       QString::number(sqlite3_extended_errcode(db))));
}
