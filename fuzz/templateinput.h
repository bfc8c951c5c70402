#pragma once

// A fuzz input read as a report template, as the program reads a template file: nothing when it is refused.

#include "common/error.h"
#include "print/templatexml.h"

#include <QBuffer>

#include <cstdint>
#include <optional>

inline std::optional<ReportTemplate> ReadTemplateInput(QByteArray bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    try {
        return ReadReportTemplate(in, QStringLiteral("fuzz.rmf"));
    } catch (const PelloraError &) {
        return std::nullopt;
    }
}
