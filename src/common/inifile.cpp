/*
 * Holds an INI file as its raw byte lines and parses nothing ahead. load or setContents fills the
 * line list, and every read or write scans it again for the section header and the key line. A
 * section runs from its header to the next line that looks like a header. writeSection changes
 * only the key lines it sets, contents joins the lines back with CRLF, and save writes that text
 * through QSaveFile, so changes stay in memory until save is called.
 */
#include "common/inifile.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "common/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The line without what stands in front of a name: blanks and bytes that are not printable ASCII.
QByteArray WithoutLeadingJunk(const QByteArray &line)
{
    // Every byte up to 0x20 or from 0x7F on is skipped, so blanks, control bytes and the three
    // bytes of a UTF-8 byte-order mark all go; the first printable ASCII byte stops the walk.
    qsizetype from = 0;
    while (from < line.size()) {
        const auto c = static_cast<unsigned char>(line[from]);
        if (c > 0x20 && c < 0x7F)
            break;
        ++from;
    }
    return line.mid(from);
}

QByteArray Trimmed(const QByteArray &bytes)
{
    qsizetype from = 0, to = bytes.size();
    while (from < to && IsBlank(bytes[from]))
        ++from;
    while (to > from && IsBlank(bytes[to - 1]))
        --to;
    return bytes.mid(from, to - from);
}

// The section a line opens, or nothing when it opens none.
QByteArray SectionName(const QByteArray &line)
{
    const QByteArray t = Trimmed(WithoutLeadingJunk(line));
    // "  [ Main ]  " gives "Main"; "[]" gives an empty name, which SameName never matches, though
    // IsSectionLine still counts it as a header that ends the section before it.
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return Trimmed(t.mid(1, t.size() - 2));
    return {};
}

bool IsSectionLine(const QByteArray &line)
{
    const QByteArray t = Trimmed(WithoutLeadingJunk(line));
    return t.size() >= 2 && t.startsWith('[') && t.endsWith(']');
}

// The key of a key=value line as it is spelled there, or nothing.
QByteArray KeyName(const QByteArray &line)
{
    // The first '=' ends the key, so a value may hold more '='; a line starting with '=' has no
    // key.
    const qsizetype eq = line.indexOf('=');
    return eq > 0 ? Trimmed(WithoutLeadingJunk(line.left(eq))) : QByteArray();
}

// A value stays on its own line.
QByteArray OneLine(const QString &value)
{
    QByteArray bytes = toGbk(value);
    // A line break inside the value would be written as a new line and read back as another key or
    // header.
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}

bool SameName(const QByteArray &spelled, const QString &name)
{
    return !spelled.isEmpty() && QString::fromLatin1(spelled).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

void IniFile::load()
{
    QFile file(m_fileName);
    setContents(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

void IniFile::setContents(const QByteArray &bytes)
{
    // Splitting on LF and dropping one CR per line reads LF and CRLF files alike: "a=1\r\nb=2\r\n"
    // gives "a=1", "b=2" and a final empty piece, which is dropped so contents adds no blank line.
    m_lines = bytes.split('\n');
    for (QByteArray &line : m_lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QByteArray IniFile::contents() const
{
    QByteArray text;
    for (const QByteArray &line : m_lines)
        text += line + "\r\n";
    return text;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (SameName(SectionName(m_lines[i]), section))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    int end = headerLine + 1;
    while (end < m_lines.size() && !IsSectionLine(m_lines[end]))
        ++end;
    return end;
}

int IniFile::findKey(int headerLine, const QString &key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        if (SameName(KeyName(m_lines[i]), key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return defaultValue;
    const QByteArray &text = m_lines[line];
    return fromGbk(text.mid(text.indexOf('=') + 1)).trimmed();
}

void IniFile::writeSection(const QString &section, const QList<QPair<QString, QString>> &values)
{
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !Trimmed(m_lines.last()).isEmpty())
            m_lines << QByteArray();
        m_lines << '[' + section.toLatin1() + ']';
        header = m_lines.size() - 1;
    }
    for (const auto &kv : values) {
        const int line = findKey(header, kv.first);
        if (line >= 0) {
            // The key keeps the spelling it had.
            m_lines[line] = KeyName(m_lines[line]) + '=' + OneLine(kv.second);
            continue;
        }
        // New keys go after the section's last key, before any blank lines that separate sections.
        int at = sectionEnd(header);
        // Example: header at 0, "a=1" at 1, a blank at 2, the next header at 3. sectionEnd gives
        // 3, the blank is stepped back over, and the key goes in at 2.
        while (at > header + 1 && Trimmed(m_lines[at - 1]).isEmpty())
            --at;
        m_lines.insert(at, kv.first.toLatin1() + '=' + OneLine(kv.second));
    }
}

void IniFile::save() const
{
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents());
        if (file.commit())
            return;
    }
    throw PelloraError(QStringLiteral("设置文件“%1”保存不了：%2")
                           .arg(QDir::toNativeSeparators(m_fileName), FileErrorReason(file)));
}
