// The settings file: any bytes read as a settings file give every key, and after a save each key reads back as
// written, once, and a second save changes nothing.
// Fuzzed: src/common/inifile.cpp src/common/gbk.cpp src/common/fileerror.cpp

#include "fuzzcheck.h"

#include "common/inifile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString section = QStringLiteral("Judge");
    static const QList<QPair<QString, QString>> values = {
        {QStringLiteral("str_skr"), QStringLiteral("李四")},
        {QStringLiteral("strdyf"), QStringLiteral("Y")},
        {QStringLiteral("str_gsmc"), QStringLiteral("仁和医药 [总店]=1")},
        {QStringLiteral("stra43"), QString()},
    };
    IniFile ini{QString()};
    ini.setContents(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const auto &kv : values)
        ini.readString(section, kv.first, QString());
    ini.writeSection(section, values);
    const QByteArray saved = ini.contents();

    IniFile again{QString()};
    again.setContents(saved);
    for (const auto &kv : values)
        FuzzCheck(again.readString(section, kv.first, QStringLiteral("absent")) == kv.second, "a written key reads back");
    again.writeSection(section, values);
    FuzzCheck(again.contents() == saved, "a second save changes nothing");
    return 0;
}
