#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An INI file in the GBK code page: section names and keys match without regard to case, and writing a section
// replaces only its keys' lines, keeping every other line of the file byte for byte. Lines are split and matched
// as bytes and only values are decoded, so a byte that is not GBK spoils at most the value it stands in: it never
// joins the line break or the next key to itself. Section names and keys are ASCII; bytes that are not printable
// ASCII in front of them (a byte-order mark, a stray lead byte) are passed over.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    // Reads the file; a missing or unreadable file reads as empty.
    void load();
    // The file's text as it would be written, and the same to start from instead of the file.
    QByteArray contents() const;
    void setContents(const QByteArray &bytes);

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Sets the keys of one section in memory, creating the section (under the given name) and keys as needed.
    void writeSection(const QString &section, const QList<QPair<QString, QString>> &values);
    // Writes the whole file at once; raises PelloraError naming the file when it cannot be written.
    void save() const;

private:
    int findSection(const QString &section) const;
    int sectionEnd(int headerLine) const;
    int findKey(int headerLine, const QString &key) const;

    QString m_fileName;
    QList<QByteArray> m_lines;
};
