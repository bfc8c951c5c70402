#include "common/gbk.h"

#include <QtGlobal>

#include <cstring>
#include <iconv.h>

namespace {

constexpr const char *Gbk = "GB18030";
constexpr const char *Utf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";

// An iconv handle is not safe to share between threads, so each thread keeps its own for each direction.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_handle(iconv_open(to, from))
    {
        // glibc always carries both encodings; without them the installation itself is broken.
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            qFatal("iconv cannot convert from %s to %s", from, to);
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much as it can; stops at a sequence it cannot convert, leaving errno set.
    bool convert(char **in, size_t *inLeft, char **out, size_t *outLeft)
    {
        return iconv(m_handle, in, inLeft, out, outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t m_handle;
};

bool IsFourByteSequence(const char *p, const char *end)
{
    // The second byte of a GB18030 four-byte sequence is a digit; of a two-byte (GBK) character, 0x40 or higher.
    return end - p >= 2 && p[1] >= '0' && p[1] <= '9';
}

} // namespace

QByteArray toGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    thread_local Converter converter(Gbk, Utf16);

    // At most four bytes for each UTF-16 unit.
    QByteArray encoded(text.size() * 4, Qt::Uninitialized);
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char *out = encoded.data();
    size_t outLeft = static_cast<size_t>(encoded.size());
    while (inLeft > 0 && !converter.convert(&in, &inLeft, &out, &outLeft)) {
        // Only a lone surrogate fails; it is dropped.
        in += 2;
        inLeft -= 2;
    }

    // Keep the one- and two-byte characters; a four-byte sequence is a character outside GBK.
    const char *read = encoded.constData();
    const char *end = out;
    char *write = encoded.data();
    while (read < end) {
        if (static_cast<unsigned char>(*read) < 0x80) {
            *write++ = *read++;
        } else if (IsFourByteSequence(read, end)) {
            read += 4;
        } else {
            *write++ = *read++;
            *write++ = *read++;
        }
    }
    encoded.truncate(write - encoded.constData());
    return encoded;
}

QString fromGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    thread_local Converter converter(Utf16, Gbk);

    // No byte sequence gives more UTF-16 units than it has bytes.
    QString decoded(bytes.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *start = reinterpret_cast<char *>(decoded.data());
    char *out = start;
    size_t outLeft = static_cast<size_t>(decoded.size()) * 2;
    while (inLeft > 0 && !converter.convert(&in, &inLeft, &out, &outLeft)) {
        // An invalid or truncated sequence: one replacement character for its first byte, then go on after it.
        const char16_t replacement = 0xFFFD;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
    }
    decoded.truncate((out - start) / 2);
    return decoded;
}
