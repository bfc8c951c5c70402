/*
 * Holds the program's settings as QString members of TGlobal and keeps them in one INI section. A
 * table pairs each key with its member pointer and its default, and Load and Save walk that same
 * table, so a new setting needs one table line. Save loads the existing file, replaces this
 * section and saves. Global points at the running instance.
 */
#include "common/global.h"

#include "common/datafolder.h"
#include "common/error.h"
#include "common/inifile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

TGlobal *Global = nullptr;

const QString TGlobal::SupplierTelephone = QStringLiteral("0000-00000000");

namespace {
const QString Section = QStringLiteral("Judge");

// The keys in the order they are read and written, with their defaults.
struct Key
{
    const char *name;
    // A pointer to member: this->*value reaches the same field on any TGlobal.
    QString TGlobal::*value;
    QString defaultValue;
};

const QList<Key> &keys()
{
    static const QList<Key> list = {
        {"str_zg", &TGlobal::str_zg, {}},
        {"str_kj", &TGlobal::str_kj, {}},
        {"str_skr", &TGlobal::str_skr, {}},
        {"str_bt", &TGlobal::str_bt, {}},
        {"str_qy", &TGlobal::str_qy, {}},
        {"strdyf", &TGlobal::strdyf, QStringLiteral("N")},
        {"strdyfs1", &TGlobal::strdyfs1, QStringLiteral("Y")},
        {"strdyfs2", &TGlobal::strdyfs2, QStringLiteral("N")},
        {"str_gsmc", &TGlobal::str_gsmc, QStringLiteral("Korvane软件")},
        {"str_gsdh", &TGlobal::str_gsdh, TGlobal::SupplierTelephone},
        {"str_gsdz", &TGlobal::str_gsdz, QStringLiteral("浙江省")},
        {"str_ywy", &TGlobal::str_ywy, {}},
        {"strjwh", &TGlobal::strjwh, {}},
        {"strpzwj", &TGlobal::strpzwj, {}},
        {"stra4", &TGlobal::stra4, QStringLiteral("N")},
        {"strdyhs", &TGlobal::strdyhs, QStringLiteral("5")},
        {"stra43", &TGlobal::stra43, QStringLiteral("Y")},
        {"strqyjy", &TGlobal::strqyjy, QStringLiteral("Y")},
        {"strxqts", &TGlobal::strxqts, QStringLiteral("180")},
        {"strbxsm", &TGlobal::strbxsm, QStringLiteral("N")},
        {"strrkd", &TGlobal::strrkd, QStringLiteral("N")},
        {"strbcnx", &TGlobal::strbcnx, QStringLiteral("5")},
        {"strshzz", &TGlobal::strshzz, QStringLiteral("N")},
        {"strzzts", &TGlobal::strzzts, QStringLiteral("N")},
        {"strbxfh", &TGlobal::strbxfh, QStringLiteral("N")},
        {"strjxqxc", &TGlobal::strjxqxc, QStringLiteral("Y")},
        {"strjxts", &TGlobal::strjxts, QStringLiteral("90")},
    };
    return list;
}
} // namespace

QString TGlobal::WindowTitle() const
{
    QStringList parts = {QStringLiteral("Pellora")};
    for (const Key &k : keys()) {
        // Only the company name and telephone reach the caption, in table order. A name set to
        // 东方药房 with the telephone left at SupplierTelephone gives "Pellora 东方药房".
        if (k.value != &TGlobal::str_gsmc && k.value != &TGlobal::str_gsdh)
            continue;
        const QString value = (this->*k.value).trimmed();
        if (!value.isEmpty() && value != k.defaultValue)
            parts << value;
    }
    return parts.join(QLatin1Char(' '));
}

QString TGlobal::DefaultFileName()
{
    // Named after the executable, in the data folder.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString suffix = exe.suffix();
    QString name = exe.fileName();
    // Removes the suffix and its dot: "pellora.exe" gives "pellora.ini", "a.b.c" gives "a.b.ini".
    // A name without a suffix stays whole.
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    return DataFolder::File(name + QStringLiteral(".ini"));
}

TGlobal::TGlobal(const QString &fileName) : m_fileName(fileName)
{
    Load();
}

TGlobal::~TGlobal()
{
    // Global is cleared only when it points at this object, so destroying another TGlobal leaves
    // the running settings in place.
    if (Global == this)
        Global = nullptr;
}

void TGlobal::Load()
{
    IniFile ini(m_fileName);
    ini.load();
    for (const Key &k : keys())
        this->*k.value = ini.readString(Section, QLatin1String(k.name), k.defaultValue);
}

void TGlobal::Save()
{
    IniFile ini(m_fileName);
    ini.load();
    QList<QPair<QString, QString>> values;
    for (const Key &k : keys())
        values.append({QLatin1String(k.name), this->*k.value});
    ini.writeSection(Section, values);
    ini.save();
}

int TGlobal::nearExpiryDays() const
{
    bool ok = false;
    const int days = strjxts.toInt(&ok);
    // "abc" and "-3" read as 90, while "0" stays 0.
    return ok && days >= 0 ? days : 90;
}

int TGlobal::retentionYears() const
{
    bool ok = false;
    const int years = strbcnx.toInt(&ok);
    // Unlike the expiry days, "0" here also reads as the default 5.
    return ok && years > 0 ? years : 5;
}
