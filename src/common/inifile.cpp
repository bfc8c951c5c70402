#include "common/inifile.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "common/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

void IniFile::load()
{
    m_lines.clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = fromGbk(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

static QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    int end = headerLine + 1;
    while (end < m_lines.size() && sectionName(m_lines[end]).isEmpty())
        ++end;
    return end;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const qsizetype eq = m_lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && m_lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return m_lines[i].mid(eq + 1).trimmed();
    }
    return defaultValue;
}

void IniFile::writeSection(const QString &section, const QList<QPair<QString, QString>> &values)
{
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']');
        header = m_lines.size() - 1;
    }
    for (const auto &kv : values) {
        const int end = sectionEnd(header);
        bool replaced = false;
        for (int i = header + 1; i < end && !replaced; ++i) {
            const qsizetype eq = m_lines[i].indexOf(QLatin1Char('='));
            if (eq > 0 && m_lines[i].left(eq).trimmed().compare(kv.first, Qt::CaseInsensitive) == 0) {
                m_lines[i] = m_lines[i].left(eq).trimmed() + QLatin1Char('=') + kv.second;
                replaced = true;
            }
        }
        if (!replaced) {
            // New keys go after the section's last key, before any blank lines that separate sections.
            int at = end;
            while (at > header + 1 && m_lines[at - 1].trimmed().isEmpty())
                --at;
            m_lines.insert(at, kv.first + QLatin1Char('=') + kv.second);
        }
    }
}

void IniFile::save() const
{
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toGbk(m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
        if (file.commit())
            return;
    }
    throw PelloraError(QStringLiteral("设置文件“%1”保存不了：%2")
                           .arg(QDir::toNativeSeparators(m_fileName), FileErrorReason(file)));
}
