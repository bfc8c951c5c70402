/*
 * Runs a statement through Qt's SQL driver with parameters bound by name, and copies every row
 * column by column into a result store. Each value becomes a null, integer, real or text cell.
 * Prepare and run failures are passed to Connection::Fail together with the driver's error.
 */
#include "data/qtsqlreader.h"

#include "common/error.h"
#include "data/connection.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// Integers of every width go in as 64-bit values and both float and double as reals. Dates and
// date-times become ISO text, byte arrays are kept as they are, and any other type goes through
// its text form.
void store(StoredColumn &column, int row, const QVariant &value)
{
    if (value.isNull()) {
        column.addNull(row);
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        column.addInteger(row, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        column.addReal(row, value.toDouble());
        return;
    case QMetaType::QByteArray:
        text = value.toByteArray();
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(Qt::ISODate).toUtf8();
        break;
    default:
        text = value.toString().toUtf8();
        break;
    }
    column.addText(row, text.constData(), text.size());
}

} // namespace

QSqlQuery QtSqlReader::exec(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
{
    if (!db.isOpen())
        throw PelloraError(QStringLiteral("数据库没有打开"));
    QSqlQuery q(db);
    // Each row is read once in order, so the driver need not keep rows it has passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        Connection::Fail(db, q.lastError());
    // The bindings carry bare names; the colon that Qt's named placeholders use is added here.
    for (const auto &[name, value] : bindings)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec())
        Connection::Fail(db, q.lastError());
    return q;
}

ResultStore QtSqlReader::read(const QSqlDatabase &db, const QString &sql, const Bindings &bindings)
{
    QSqlQuery q = exec(db, sql, bindings);
    const QSqlRecord record = q.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    ResultStore result(fields);
    while (q.next()) {
        // nextRow and endRow bracket each row's cells, one cell for every field the record names.
        const int row = result.nextRow();
        for (int c = 0; c < fields.size(); ++c)
            store(result.column(c), row, q.value(c));
        result.endRow();
    }
    result.squeeze();
    return result;
}
