#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An INI file in the GBK code page: section names and keys match without regard to case, and writing a section
// replaces only its keys' values, keeping every other line of the file.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    // Reads the file; a missing or unreadable file reads as empty.
    void load();
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Sets the keys of one section in memory, creating the section (under the given name) and keys as needed.
    void writeSection(const QString &section, const QList<QPair<QString, QString>> &values);
    // Writes the whole file at once; raises PelloraError naming the file when it cannot be written.
    void save() const;

private:
    int findSection(const QString &section) const;
    int sectionEnd(int headerLine) const;

    QString m_fileName;
    QStringList m_lines;
};
