/*
 * Reads one XML part of a workbook package as a pull scanner that refuses anything malformed
 * through RefuseDamagedFile. The constructor converts the bytes to UTF-8 and checks their
 * characters, then next() reports start tags, end tags and the document's end, and after a start
 * text(), appendText() or skip() consume that element's content through its end tag. All of these
 * run on step(), which keeps the stack of open element names, the namespace prefixes declared with
 * the depth that declared them, and whether the root has closed. Names, values and text runs are
 * views into the held part, except values that needed references replaced, which point into
 * m_replaced until the next start tag clears it.
 */
#include "sheet/xmlscanner.h"

#include "sheet/damagedfile.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// No workbook part nests deeper than a dozen elements.
constexpr int MaxDepth = 32;

// Every refusal in this file passes through here, so each message carries the same prefix before
// its detail; being noreturn, callers need no value after it.
[[noreturn]] void Invalid(const QString &detail)
{
    RefuseDamagedFile(QStringLiteral("XML无效：%1").arg(detail));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Any byte from 0x80 up counts as a name character, so every non-ASCII character is accepted
// whole; the part was already checked as UTF-8.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

const char *SkipBlanks(const char *at, const char *end)
{
    while (at < end && IsBlank(*at))
        ++at;
    return at;
}

// A name that is empty or starts badly is refused rather than returned, so callers never get a
// zero-length name.
const char *Name(const char *at, const char *end)
{
    if (at == end || !IsNameStart(static_cast<unsigned char>(*at)))
        Invalid(QStringLiteral("名称无效"));
    while (++at < end && IsNameChar(static_cast<unsigned char>(*at)))
        ;
    return at;
}

// For example "x:row" gives "row", and "row" stays as it is.
QByteArrayView LocalName(QByteArrayView name)
{
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Where `what` starts in [at, end), or end.
const char *Find(const char *at, const char *end, std::string_view what)
{
    // npos maps to `end`, so callers test the result against `end` to see a miss.
    const std::string_view in(at, size_t(end - at));
    const size_t found = in.find(what);
    return found == std::string_view::npos ? end : at + found;
}

// Takes a code point already limited to 0x10FFFF by Reference; for U+00E9 it writes 0xC3 (0xC0 |
// 0xE9 >> 6) then 0xA9 (0x80 | 0x29).
void AppendUtf8(char32_t code, std::string &out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The reference starting at `at` (just after its '&') added to `out` where given; returns the end of the
// reference, after its ';'.
const char *Reference(const char *at, const char *end, std::string *out)
{
    // The ';' must fall within the next 12 bytes or the reference is refused as incomplete, which
    // bounds the search after a stray '&'.
    const char *semicolon = static_cast<const char *>(std::memchr(at, ';', size_t(std::min<qsizetype>(end - at, 12))));
    if (!semicolon)
        Invalid(QStringLiteral("引用不完整"));
    const std::string_view name(at, size_t(semicolon - at));
    char32_t code = 0;
    // A lone "#" is too short for this branch and so is refused as an undeclared entity; only a
    // lowercase 'x' marks hex, so "#X41" fails on its 'X'.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            Invalid(QStringLiteral("字符引用无效"));
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                Invalid(QStringLiteral("字符引用无效"));
            code = code * (hex ? 16 : 10) + char32_t(digit);
            // Checking after each digit keeps char32_t from overflowing on a long digit string;
            // "#x110000" is refused at its last digit.
            if (code > 0x10FFFF)
                Invalid(QStringLiteral("字符引用无效"));
        }
        // The characters XML can hold.
        if (!(code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
              || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF)))
            Invalid(QStringLiteral("字符引用无效"));
    } else if (name == "lt") {
        code = '<';
    } else if (name == "gt") {
        code = '>';
    } else if (name == "amp") {
        code = '&';
    } else if (name == "quot") {
        code = '"';
    } else if (name == "apos") {
        code = '\'';
    } else {
        // Only the five predefined entities are known; a document type declaration, which could
        // declare more, is refused in step().
        Invalid(QStringLiteral("未声明的实体“%1”").arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    }
    if (out)
        AppendUtf8(code, *out);
    return semicolon + 1;
}

// Text or an attribute's value as XML reads it, added to `out` where given (otherwise only checked): references
// replaced, every line end one line feed; in a value every blank character a space. A CDATA section's text is
// taken as it stands, but for its line ends.
void Replace(QByteArrayView run, std::string *out, bool value, bool cdata = false)
{
    const char *at = run.data();
    const char *end = at + run.size();
    while (at < end) {
        const char c = *at++;
        // Reference moves `at` past the ';', so the reference's text is never copied as it stands.
        if (c == '&' && !cdata) {
            at = Reference(at, end, out);
        } else if (c == '\r') {
            if (at < end && *at == '\n')
                ++at;
            if (out)
                *out += value ? ' ' : '\n';
        } else if (out) {
            *out += value && (c == '\t' || c == '\n') ? ' ' : c;
        }
    }
}

// Uses the same conditions as Replace, so when this is false a caller can keep a view into the
// part instead of a copy.
bool NeedsReplacing(QByteArrayView run, bool value)
{
    for (const char c : run) {
        if (c == '&' || c == '\r' || (value && (c == '\t' || c == '\n')))
            return true;
    }
    return false;
}

// The part in UTF-8: a part in another encoding, named by its byte order mark or its declaration, converted.
QByteArray AsUtf8(QByteArray part)
{
    // Qt names an encoding here from a byte order mark, or from how the expected '<' is encoded,
    // and gives nothing for plain single-byte data.
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(part, u'<');
    if (encoding == QStringConverter::Utf8)
        return part;
    QStringDecoder decoder;
    if (encoding) {
        decoder = QStringDecoder(*encoding);
    } else {
        // With no encoding found and no declaration, the bytes are kept as UTF-8 and left for
        // CheckCharacters to judge.
        if (!part.startsWith("<?xml"))
            return part;
        const QByteArrayView head = QByteArrayView(part).first(qMin<qsizetype>(part.size(), 256));
        // The declaration is sought in the first 256 bytes only; without "?>" there it is empty,
        // no "encoding" is found and the part is kept.
        const QByteArrayView declaration = head.first(qMax<qsizetype>(0, head.indexOf("?>")));
        const qsizetype name = declaration.indexOf("encoding");
        if (name < 0)
            return part;
        const QByteArrayView rest = declaration.sliced(name + 8);
        // A double quote is looked for first, and the closing quote must match the opening one:
        // encoding='windows-1252' gives the label windows-1252.
        const qsizetype open = rest.indexOf('"') >= 0 ? rest.indexOf('"') : rest.indexOf('\'');
        const qsizetype close = open < 0 ? -1 : rest.indexOf(rest.at(open), open + 1);
        if (close < 0)
            Invalid(QStringLiteral("声明的编码不完整"));
        const QByteArrayView label = rest.sliced(open + 1, close - open - 1);
        if (label.compare("UTF-8", Qt::CaseInsensitive) == 0)
            return part;
        decoder = QStringDecoder(label.toByteArray().constData());
        if (!decoder.isValid())
            Invalid(QStringLiteral("不支持的编码“%1”").arg(QString::fromLatin1(label.first(qMin<qsizetype>(label.size(), 32)))));
    }
    // Undecodable bytes are refused instead of being carried into the text as replacement
    // characters.
    const QString text = decoder.decode(part);
    if (decoder.hasError())
        Invalid(QStringLiteral("文字编码无效"));
    return text.toUtf8();
}

// Refuses bytes that are no UTF-8 and characters XML cannot hold: control characters but tab and line ends,
// U+FFFE and U+FFFF.
void CheckCharacters(QByteArrayView part)
{
    if (!part.isValidUtf8())
        Invalid(QStringLiteral("文字编码无效"));
    const auto *bytes = reinterpret_cast<const unsigned char *>(part.data());
    const qsizetype size = part.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF, the only three-byte forms with EF BF and a
        // third byte from 0xBE; the UTF-8 check above keeps that byte at most 0xBF.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            || (c == 0xEF && i + 2 < size && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE))
            Invalid(QStringLiteral("含有XML不允许的字符"));
    }
}

} // namespace

XmlScanner::XmlScanner(QByteArray part) : m_part(AsUtf8(std::move(part)))
{
    // Run before the pointers are set, so scanning only ever sees checked UTF-8.
    CheckCharacters(m_part);
    m_at = m_part.constData();
    m_end = m_at + m_part.size();
    // A UTF-8 byte order mark left at the start is skipped so it does not read as text outside the
    // root.
    if (m_part.startsWith("\xEF\xBB\xBF"))
        m_at += 3;
    m_attributes.reserve(8);
}

XmlScanner::Token XmlScanner::next()
{
    for (;;) {
        switch (step()) {
        case StartStep:
            return Start;
        case EndStep:
            return End;
        case DoneStep:
            return Done;
        case TextStep:
            // Text between tags is dropped here, but its references are still checked, so a bad
            // one is refused even when nobody reads it.
            if (!m_cdata)
                Replace(m_run, nullptr, false);
            break;
        }
    }
}

QByteArrayView XmlScanner::attribute(QByteArrayView name) const
{
    // Compares the whole name, prefix included; an absent attribute and an empty value both give
    // an empty view.
    for (const Attribute &a : m_attributes) {
        if (a.name == name)
            return a.value;
    }
    return {};
}

QByteArrayView XmlScanner::prefixedAttribute(QByteArrayView localName) const
{
    for (const Attribute &a : m_attributes) {
        const qsizetype colon = a.name.indexOf(':');
        // Takes the first attribute with any prefix but xmlns and the given local name, so "r:id"
        // answers "id"; a name starting with ':' never matches.
        if (colon > 0 && a.name.first(colon) != "xmlns" && a.name.sliced(colon + 1) == localName)
            return a.value;
    }
    return {};
}

template <typename OnText>
void XmlScanner::readContent(OnText onText)
{
    // After a self-closing tag there is no content: the one step delivers the pending end and
    // onText never runs.
    if (m_pendingEnd) {
        step();
        return;
    }
    // The depth of the element whose start was last returned; runs inside nested children are
    // checked but not passed on.
    const size_t level = m_open.size();
    for (;;) {
        switch (step()) {
        case TextStep:
            if (m_open.size() == level)
                onText();
            else if (!m_cdata)
                Replace(m_run, nullptr, false);
            break;
        case EndStep:
            // closeElement pops before EndStep returns: with <c> open at size 3, </v> leaves 3 and
            // the loop goes on, </c> leaves 2 and it returns.
            if (m_open.size() < level)
                return;
            break;
        case StartStep:
        case DoneStep: // not before the open elements end: step() refuses the part first
            break;
        }
    }
}

QByteArrayView XmlScanner::text(std::string &scratch)
{
    QByteArrayView direct;
    bool copied = false;
    readContent([&] {
        // A single run needing no replacement is returned as a view into the part, with no copy.
        if (!copied && direct.isEmpty() && !m_cdata && !NeedsReplacing(m_run, false)) {
            direct = m_run;
            return;
        }
        // A second run, or one needing replacement, first copies the earlier direct run into
        // `scratch` so the text keeps its order: "x<!---->y" gives "x" then "y".
        if (!copied) {
            scratch.assign(direct.data(), size_t(direct.size()));
            copied = true;
        }
        Replace(m_run, &scratch, false, m_cdata);
    });
    // A copied result lives in `scratch` and is only good until the caller changes it.
    return copied ? QByteArrayView(scratch.data(), qsizetype(scratch.size())) : direct;
}

void XmlScanner::appendText(std::string &out)
{
    // Appends rather than assigns, so text from several elements can gather in one string.
    readContent([&] { Replace(m_run, &out, false, m_cdata); });
}

void XmlScanner::skip()
{
    readContent([&] {
        if (!m_cdata)
            Replace(m_run, nullptr, false);
    });
}

XmlScanner::Step XmlScanner::step()
{
    // The end of a self-closing tag is made without reading input; m_depth is set before the pop
    // so it matches the start's depth.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_depth = int(m_open.size());
        closeElement();
        return EndStep;
    }
    for (;;) {
        if (m_at == m_end) {
            if (!m_open.empty())
                Invalid(QStringLiteral("文档不完整"));
            if (!m_rootDone)
                Invalid(QStringLiteral("没有文档元素"));
            return DoneStep;
        }
        if (*m_at != '<') {
            const auto *open = static_cast<const char *>(std::memchr(m_at, '<', size_t(m_end - m_at)));
            const char *runEnd = open ? open : m_end;
            m_run = QByteArrayView(m_at, runEnd);
            m_cdata = false;
            m_at = runEnd;
            // Inside the root a run goes to the caller; outside it only blanks are allowed and are
            // passed over.
            if (!m_open.empty())
                return TextStep;
            if (SkipBlanks(m_run.begin(), m_run.end()) != m_run.end())
                Invalid(QStringLiteral("文档元素之外有文字"));
            continue;
        }
        const std::string_view rest(m_at, size_t(m_end - m_at));
        // "<![CDATA[" and "<!DOCTYPE" must be tested before the general "<!" case, which refuses
        // every other declaration.
        if (rest.starts_with("</"))
            return endTag();
        if (rest.starts_with("<?")) {
            const char *close = Find(m_at + 2, m_end, "?>");
            if (close == m_end)
                Invalid(QStringLiteral("处理指令不完整"));
            m_at = close + 2;
        } else if (rest.starts_with("<!--")) {
            const char *close = Find(m_at + 4, m_end, "-->");
            if (close == m_end)
                Invalid(QStringLiteral("注释不完整"));
            m_at = close + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            const char *close = Find(m_at + 9, m_end, "]]>");
            // A CDATA section before or after the root is refused, as text there would be.
            if (close == m_end || m_open.empty())
                Invalid(QStringLiteral("CDATA段无效"));
            m_run = QByteArrayView(m_at + 9, close);
            m_cdata = true;
            m_at = close + 3;
            return TextStep;
        } else if (rest.starts_with("<!DOCTYPE")) {
            RefuseDamagedFile(QStringLiteral("XML含有文档类型声明"));
        } else if (rest.starts_with("<!")) {
            Invalid(QStringLiteral("标记无效"));
        } else {
            return startTag();
        }
    }
}

XmlScanner::Step XmlScanner::startTag()
{
    const char *at = m_at + 1;
    const char *nameEnd = Name(at, m_end);
    const QByteArrayView name(at, nameEnd);
    at = nameEnd;
    m_attributes.clear();
    // Clearing here invalidates the replaced values of the previous start tag.
    m_replaced.clear();
    bool empty = false;
    for (;;) {
        const char *blanks = at;
        at = SkipBlanks(at, m_end);
        if (at == m_end)
            Invalid(QStringLiteral("标记不完整"));
        if (*at == '>') {
            ++at;
            break;
        }
        if (*at == '/') {
            if (at + 1 == m_end || at[1] != '>')
                Invalid(QStringLiteral("标记不完整"));
            at += 2;
            empty = true;
            break;
        }
        // No blank was skipped before this name, as in <a b="1"c="2">, or <ab="1"> read as the
        // name "ab" followed by '='.
        if (at == blanks)
            Invalid(QStringLiteral("属性之间缺少空白"));
        const char *attributeEnd = Name(at, m_end);
        const QByteArrayView attributeName(at, attributeEnd);
        at = SkipBlanks(attributeEnd, m_end);
        if (at == m_end || *at != '=')
            Invalid(QStringLiteral("属性缺少值"));
        at = SkipBlanks(at + 1, m_end);
        if (at == m_end || (*at != '"' && *at != '\''))
            Invalid(QStringLiteral("属性值缺少引号"));
        // The value ends at the next quote of its own kind, so the other kind may appear inside
        // it.
        const auto *close = static_cast<const char *>(std::memchr(at + 1, *at, size_t(m_end - at - 1)));
        if (!close)
            Invalid(QStringLiteral("属性值不完整"));
        const QByteArrayView value(at + 1, close);
        at = close + 1;
        if (value.contains('<'))
            Invalid(QStringLiteral("属性值含有“<”"));
        for (const Attribute &a : m_attributes) {
            if (a.name == attributeName)
                Invalid(QStringLiteral("属性重复"));
        }
        qsizetype replaced = -1;
        // Only values needing replacement are copied; each records its offset because m_replaced
        // may still reallocate.
        if (NeedsReplacing(value, true)) {
            replaced = qsizetype(m_replaced.size());
            Replace(value, &m_replaced, true);
        }
        m_attributes.push_back({attributeName, value, replaced});
    }
    // Values with references replaced point into m_replaced once it is whole.
    for (qsizetype i = 0; i < qsizetype(m_attributes.size()); ++i) {
        Attribute &a = m_attributes[size_t(i)];
        if (a.replaced < 0)
            continue;
        qsizetype end = qsizetype(m_replaced.size());
        for (size_t j = size_t(i) + 1; j < m_attributes.size(); ++j) {
            if (m_attributes[j].replaced >= 0) {
                end = m_attributes[j].replaced;
                break;
            }
        }
        a.value = QByteArrayView(m_replaced.data() + a.replaced, end - a.replaced);
    }
    // A second top-level element is refused.
    if (m_open.empty() && m_rootDone)
        Invalid(QStringLiteral("文档元素不止一个"));
    // Checked before the push, so the element that would be the 33rd open one is refused.
    if (int(m_open.size()) >= MaxDepth)
        RefuseDamagedFile(QStringLiteral("XML嵌套过深"));
    const int depth = int(m_open.size()) + 1;
    // Declarations on this tag are registered before its names are checked, so an element may use
    // a prefix it declares itself.
    for (const Attribute &a : m_attributes) {
        if (a.name.startsWith("xmlns:"))
            m_prefixes.emplace_back(a.name.sliced(6), depth);
    }
    checkPrefix(name);
    for (const Attribute &a : m_attributes) {
        if (!a.name.startsWith("xmlns:"))
            checkPrefix(a.name);
    }
    // The name is a view into the part, so it stays valid while the scanner lives.
    m_open.push_back(name);
    m_depth = int(m_open.size());
    m_name = LocalName(name);
    m_pendingEnd = empty;
    m_at = at;
    return StartStep;
}

XmlScanner::Step XmlScanner::endTag()
{
    const char *at = m_at + 2;
    const char *nameEnd = Name(at, m_end);
    const QByteArrayView name(at, nameEnd);
    at = SkipBlanks(nameEnd, m_end);
    if (at == m_end || *at != '>')
        Invalid(QStringLiteral("结束标记不完整"));
    // The end name must equal the innermost open name byte for byte, prefix included.
    if (m_open.empty() || m_open.back() != name)
        Invalid(QStringLiteral("结束标记“%1”与开始标记不符").arg(QString::fromUtf8(name.first(qMin<qsizetype>(name.size(), 32)))));
    m_at = at + 1;
    // Set before the pop so an end reports the same depth as its start.
    m_depth = int(m_open.size());
    m_name = LocalName(name);
    closeElement();
    return EndStep;
}

void XmlScanner::closeElement()
{
    // The stack still holds the closing element, so its size is that element's depth and its own
    // declarations are dropped with it.
    while (!m_prefixes.empty() && m_prefixes.back().second >= int(m_open.size()))
        m_prefixes.pop_back();
    m_open.pop_back();
    m_rootDone = m_open.empty();
}

void XmlScanner::checkPrefix(QByteArrayView name) const
{
    const qsizetype colon = name.indexOf(':');
    if (colon < 0)
        return;
    const QByteArrayView prefix = name.first(colon);
    // The "xml" prefix is bound without declaration; every other prefix must be declared by this
    // element or one still open.
    if (prefix == "xml")
        return;
    for (const auto &declared : m_prefixes) {
        if (declared.first == prefix)
            return;
    }
    Invalid(QStringLiteral("前缀“%1”未声明").arg(QString::fromUtf8(prefix.first(qMin<qsizetype>(prefix.size(), 32)))));
}
