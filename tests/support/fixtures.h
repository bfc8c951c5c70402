#pragma once

// The spreadsheet fixtures LibreOffice wrote (tools/make-sheet-fixtures.py), each as .xls and as .xlsx.

#include <QString>
#include <QtTest>

inline QString Fixture(const QString &name)
{
    return QStringLiteral(PELLORA_SOURCE_DIR "/tests/fixtures/") + name;
}

// A column "file" with one row per file type of the named fixture.
inline void AddFixtureRows(const QString &base)
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << Fixture(base + QStringLiteral(".xls"));
    QTest::newRow("xlsx") << Fixture(base + QStringLiteral(".xlsx"));
}
