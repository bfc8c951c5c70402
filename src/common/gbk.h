#pragma once

#include <QByteArray>
#include <QString>

// The GBK code page (936), in which names are coded for their mnemonic codes and the settings file is stored.
// Both directions go through iconv's GB18030, which gives every GBK character its GBK bytes.

// A character that GBK cannot hold is left out; the rest of the text is kept.
QByteArray toGbk(const QString &text);
// A byte that is not valid GBK reads as U+FFFD; the rest of the bytes are kept.
QString fromGbk(const QByteArray &bytes);
