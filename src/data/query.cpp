#include "data/query.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/databaseerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

Query::Query(const QString &name, const QString &connectionName, QObject *parent)
    : QAbstractTableModel(parent), m_connectionName(connectionName)
{
    setObjectName(name);
}

void Query::close()
{
    if (!m_active && m_rows.isEmpty())
        return;
    beginResetModel();
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_row = -1;
    m_eof = true;
    endResetModel();
    emit currentRowChanged(m_row);
}

void Query::clear()
{
    m_sql.clear();
    m_bindings.clear();
}

void Query::add(const QString &piece)
{
    if (!m_sql.isEmpty())
        m_sql += QLatin1Char('\n');
    m_sql += piece;
}

void Query::bindText(const QString &name, const QString &value)
{
    // Empty text is stored as empty text, never as null.
    m_bindings.append({name, value.isNull() ? QString(QLatin1String("")) : value});
}

void Query::bindNumber(const QString &name, double value)
{
    m_bindings.append({name, value});
}

void Query::bindInteger(const QString &name, qint64 value)
{
    m_bindings.append({name, value});
}

void Query::bindDate(const QString &name, const QDate &value)
{
    m_bindings.append({name, value.isValid() ? QVariant(DateToStr(value)) : QVariant()});
}

void Query::bindDateText(const QString &name, const QString &text)
{
    const QString stored = NormalisedDateText(text);
    m_bindings.append({name, stored.isEmpty() ? QVariant() : QVariant(stored)});
}

namespace {
QSqlQuery prepared(const QString &connectionName, const QString &sql,
                   const QVector<QPair<QString, QVariant>> &bindings)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw PelloraError(QStringLiteral("数据库没有打开"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw PelloraError(DatabaseErrorText(q.lastError()));
    for (const auto &b : bindings)
        q.bindValue(QLatin1Char(':') + b.first, b.second);
    if (!q.exec())
        throw PelloraError(DatabaseErrorText(q.lastError()));
    return q;
}
} // namespace

void Query::open()
{
    QSqlQuery q = prepared(m_connectionName, m_sql, m_bindings);
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    while (q.next()) {
        QVector<QVariant> values(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            values[i] = q.value(i);
        m_rows.append(std::move(values));
    }
    q.finish();
    m_active = true;
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    endResetModel();
    emit currentRowChanged(m_row);
}

int Query::execute()
{
    QSqlQuery q = prepared(m_connectionName, m_sql, m_bindings);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

void Query::first()
{
    setRow(m_rows.isEmpty() ? -1 : 0);
    m_eof = m_rows.isEmpty();
}

void Query::next()
{
    if (m_row + 1 < m_rows.size())
        setRow(m_row + 1);
    else
        m_eof = true;
}

void Query::last()
{
    setRow(m_rows.size() - 1);
    m_eof = m_rows.isEmpty();
}

void Query::setRow(int row)
{
    if (row < -1 || row >= m_rows.size() || (row == -1 && !m_rows.isEmpty()))
        return;
    m_eof = m_rows.isEmpty();
    if (row == m_row)
        return;
    m_row = row;
    emit currentRowChanged(m_row);
}

bool Query::locate(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i][column] == value || displayText(m_rows[i][column]) == displayText(value)) {
            setRow(i);
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Query::cell(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw PelloraError(QStringLiteral("%1：没有字段“%2”").arg(objectName(), field));
    if (m_row < 0 || m_row >= m_rows.size())
        return {};
    return m_rows[m_row][column];
}

QVariant Query::value(const QString &field) const
{
    return cell(field);
}

QString Query::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    default:
        return value.toString();
    }
}

QString Query::text(const QString &field) const
{
    return displayText(cell(field));
}

double Query::number(const QString &field) const
{
    const QVariant v = cell(field);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return StrToFloat(v.toString());
    return v.toDouble();
}

qint64 Query::integer(const QString &field) const
{
    const QVariant v = cell(field);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return StrToInt(v.toString());
    return v.toLongLong();
}

int Query::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int Query::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.size();
}

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    const QVariant &v = m_rows[index.row()][index.column()];
    if (role == Qt::DisplayRole)
        return displayText(v);
    if (role == Qt::TextAlignmentRole) {
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
            || v.typeId() == QMetaType::Int;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < m_fields.size())
        return m_fields[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
