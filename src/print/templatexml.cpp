/*
 * Reads and writes report templates as XML. TemplateReader walks a QXmlStreamReader through the
 * root element and its title, page and band children, checking every attribute as it reads it. At
 * the first fault it throws PelloraError with the file name and the reader's current line, so a
 * template is read whole or not at all. The writer emits the same elements from a ReportTemplate,
 * with every band in page order and numbers in up to ten significant digits. The file overloads
 * wrap both directions in QFile or QSaveFile.
 */
#include "print/templatexml.h"

#include "common/error.h"
#include "common/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// The root element's name, shared by reader and writer.
const QString RootName = QStringLiteral("report");
// Files with a larger version are refused; files without one read as this version.
const int FormatVersion = 1;

class TemplateReader
{
public:
    TemplateReader(QXmlStreamReader &xml, const QString &file) : m_xml(xml), m_file(file) {}

    ReportTemplate read()
    {
        // Reading starts from the defaults (A4, 10 mm margins, empty bands), and anything the file
        // leaves out keeps them.
        ReportTemplate report;
        if (!m_xml.readNextStartElement() || m_xml.name() != RootName)
            fail(QStringLiteral("不是报表模板（应以 <%1> 开始）").arg(RootName));
        const QString version = m_xml.attributes().value(QStringLiteral("version")).toString();
        // A version must be a number: "2" is refused as newer, "1.0" passes.
        if (!version.isEmpty() && number(QStringLiteral("version"), version) > FormatVersion)
            fail(QStringLiteral("模板格式版本 %1 比本系统能读的新").arg(version));
        // The loop ends at the root's end tag or at an error, so each branch must leave the reader
        // on the end tag of the element it handled.
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("title")) {
                report.title = m_xml.readElementText();
            } else if (name == QLatin1String("page")) {
                readPage(report);
            } else if (name == QLatin1String("band")) {
                readBand(report);
            } else {
                // An unknown top-level element fails the read rather than being skipped.
                fail(QStringLiteral("不认识的元素 <%1>").arg(name.toString()));
            }
        }
        // A parse error ends the loop just as the end of the document would, so it is reported
        // here.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return report;
    }

private:
    // Marked noreturn so that callers may fall off their end after it, as flag does.
    [[noreturn]] void fail(const QString &why) const
    {
        // The line is wherever the reader stands when the fault is found, which for a bad
        // attribute is its element's start tag.
        throw PelloraError(QStringLiteral("报表模板 %1 第 %2 行有错：%3")
                               .arg(QFileInfo(m_file).fileName())
                               .arg(m_xml.lineNumber())
                               .arg(why));
    }

    double number(const QString &attribute, const QString &text) const
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            fail(QStringLiteral("属性 %1=\"%2\" 不是数字").arg(attribute, text));
        return value;
    }

    // An attribute's number, which must lie within the range; the fallback when the attribute is absent.
    double number(const QString &attribute, double fallback, double smallest, double largest) const
    {
        const auto attributes = m_xml.attributes();
        // An absent attribute gives the fallback unchecked. One that is present but empty fails as
        // not a number.
        if (!attributes.hasAttribute(attribute))
            return fallback;
        const QString text = attributes.value(attribute).toString();
        const double value = number(attribute, text);
        // Both ends are included: a length of 0 passes, -1 fails.
        if (value < smallest || value > largest)
            fail(QStringLiteral("属性 %1=\"%2\" 不在 %3 到 %4 之间").arg(attribute, text).arg(smallest).arg(largest));
        return value;
    }

    double length(const QString &attribute, double fallback) const
    {
        return number(attribute, fallback, 0, ReportElement::LargestLength);
    }

    bool flag(const QString &attribute, bool fallback) const
    {
        const auto attributes = m_xml.attributes();
        if (!attributes.hasAttribute(attribute))
            return fallback;
        const QString text = attributes.value(attribute).toString().trimmed();
        // Only these four spellings, case-sensitive after trimming, are accepted; "yes" or "True"
        // fails.
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        fail(QStringLiteral("属性 %1=\"%2\" 只能是 true 或 false").arg(attribute, text));
    }

    QString text(const QString &attribute, const QString &fallback) const
    {
        const auto attributes = m_xml.attributes();
        // A present but empty attribute gives an empty string, not the fallback.
        return attributes.hasAttribute(attribute) ? attributes.value(attribute).toString().trimmed() : fallback;
    }

    void readPage(ReportTemplate &report)
    {
        // Each attribute falls back to the value so far, so a page element may set only some of
        // them, and a second page element adjusts the first.
        report.pageSize = QSizeF(length(QStringLiteral("width"), report.pageSize.width()),
                                 length(QStringLiteral("height"), report.pageSize.height()));
        report.margins = QMarginsF(length(QStringLiteral("left"), report.margins.left()),
                                   length(QStringLiteral("top"), report.margins.top()),
                                   length(QStringLiteral("right"), report.margins.right()),
                                   length(QStringLiteral("bottom"), report.margins.bottom()));
        // length already refuses negatives; this refuses the zeros it lets through.
        if (report.pageSize.width() <= 0 || report.pageSize.height() <= 0)
            fail(QStringLiteral("纸张的宽度和高度必须大于零"));
        // Passes over any content of the page element, leaving the reader on its end tag.
        m_xml.skipCurrentElement();
    }

    void readBand(ReportTemplate &report)
    {
        // A missing kind gives an empty name, which matches no band and fails.
        const QString kindName = text(QStringLiteral("kind"), QString());
        ReportBand *band = nullptr;
        for (ReportBand::Kind kind : ReportTemplate::BandKinds) {
            if (ReportTemplate::bandKindName(kind) == kindName)
                band = &report.band(kind);
        }
        if (!band)
            fail(QStringLiteral("不认识的区域类型 \"%1\"").arg(kindName));
        // A missing height means 0, not the band's earlier height.
        band->height = length(QStringLiteral("height"), 0.0);
        // A second band element of the same kind replaces the first one's elements instead of
        // adding to them.
        band->elements.clear();
        // The loop ends at the band's end tag; readElement leaves the reader on each child's end
        // tag.
        while (m_xml.readNextStartElement())
            band->elements.append(readElement());
    }

    ReportElement readElement()
    {
        ReportElement e;
        const auto name = m_xml.name();
        if (name == QLatin1String("text"))
            e.kind = ReportElement::Kind::Text;
        else if (name == QLatin1String("line"))
            e.kind = ReportElement::Kind::Line;
        else if (name == QLatin1String("rect"))
            e.kind = ReportElement::Kind::Rect;
        else
            fail(QStringLiteral("区域里不认识的元素 <%1>").arg(name.toString()));

        // Geometry is relative to the band, in millimetres; each part left out is 0.
        e.geometry = QRectF(length(QStringLiteral("x"), 0.0), length(QStringLiteral("y"), 0.0),
                            length(QStringLiteral("width"), 0.0), length(QStringLiteral("height"), 0.0));
        // Read for every kind, since text borders use it too; left out, the element's default
        // stays.
        e.lineWidth = number(QStringLiteral("line-width"), e.lineWidth, 0, ReportElement::WidestLine);
        e.condition = text(QStringLiteral("when"), QString());
        // Lines and rectangles take no text attributes, and any content they have is skipped.
        if (e.kind != ReportElement::Kind::Text) {
            m_xml.skipCurrentElement();
            return e;
        }

        e.fontSize = number(QStringLiteral("size"), e.fontSize, ReportElement::SmallestFontSize,
                            ReportElement::LargestFontSize);
        // Left out, each of these flags is false.
        e.bold = flag(QStringLiteral("bold"), false);
        e.wordWrap = flag(QStringLiteral("wrap"), false);
        e.shrinkToFit = flag(QStringLiteral("shrink"), false);

        Qt::Alignment horizontal = Qt::AlignLeft;
        // Both alignments compare case-sensitively after trimming; the defaults are left and
        // middle.
        const QString align = text(QStringLiteral("align"), QStringLiteral("left"));
        if (align == QLatin1String("center"))
            horizontal = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            horizontal = Qt::AlignRight;
        else if (align != QLatin1String("left"))
            fail(QStringLiteral("align=\"%1\" 只能是 left、center 或 right").arg(align));
        Qt::Alignment vertical = Qt::AlignVCenter;
        const QString valign = text(QStringLiteral("valign"), QStringLiteral("middle"));
        if (valign == QLatin1String("top"))
            vertical = Qt::AlignTop;
        else if (valign == QLatin1String("bottom"))
            vertical = Qt::AlignBottom;
        else if (valign != QLatin1String("middle"))
            fail(QStringLiteral("valign=\"%1\" 只能是 top、middle 或 bottom").arg(valign));
        // The combined alignment goes straight into drawText's flags when painting.
        e.alignment = horizontal | vertical;

        const QString border = text(QStringLiteral("border"), QStringLiteral("none"));
        // A space-separated list whose sides add up: "left bottom" gives Left and Bottom, "none"
        // adds nothing, and a repeated side changes nothing.
        for (const QString &side : border.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("all"))
                e.borders |= ReportElement::AllSides;
            else if (side == QLatin1String("left"))
                e.borders |= ReportElement::Left;
            else if (side == QLatin1String("top"))
                e.borders |= ReportElement::Top;
            else if (side == QLatin1String("right"))
                e.borders |= ReportElement::Right;
            else if (side == QLatin1String("bottom"))
                e.borders |= ReportElement::Bottom;
            else if (side != QLatin1String("none"))
                fail(QStringLiteral("边框 \"%1\" 只能是 all、left、top、right、bottom 或 none").arg(side));
        }

        // A child element inside the text is an error rather than being dropped; the text is kept
        // as written, blanks included.
        e.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return e;
    }

    QXmlStreamReader &m_xml;
    QString m_file;
};

QString millimetres(double value)
{
    // Ten significant digits without trailing zeros: 210 writes "210", 12.5 writes "12.5".
    return QString::number(value, 'g', 10);
}

QString bordersText(int borders)
{
    // All four sides write "all"; otherwise the sides are written in a fixed order, e.g. Left and
    // Bottom as "left bottom".
    if (borders == ReportElement::AllSides)
        return QStringLiteral("all");
    QStringList sides;
    if (borders & ReportElement::Left)
        sides << QStringLiteral("left");
    if (borders & ReportElement::Top)
        sides << QStringLiteral("top");
    if (borders & ReportElement::Right)
        sides << QStringLiteral("right");
    if (borders & ReportElement::Bottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

void writeElement(QXmlStreamWriter &xml, const ReportElement &e)
{
    // Any kind that is neither text nor line is written as rect.
    const char *name = e.kind == ReportElement::Kind::Text ? "text"
                       : e.kind == ReportElement::Kind::Line ? "line"
                                                             : "rect";
    xml.writeStartElement(QLatin1String(name));
    xml.writeAttribute(QStringLiteral("x"), millimetres(e.geometry.x()));
    xml.writeAttribute(QStringLiteral("y"), millimetres(e.geometry.y()));
    xml.writeAttribute(QStringLiteral("width"), millimetres(e.geometry.width()));
    xml.writeAttribute(QStringLiteral("height"), millimetres(e.geometry.height()));
    // An empty condition is left out, and the reader reads a missing one as empty, so it
    // round-trips.
    if (!e.condition.isEmpty())
        xml.writeAttribute(QStringLiteral("when"), e.condition);
    // Lines and rectangles always carry their width; text carries it only with borders, since only
    // borders use it.
    if (e.kind != ReportElement::Kind::Text) {
        xml.writeAttribute(QStringLiteral("line-width"), millimetres(e.lineWidth));
        xml.writeEndElement();
        return;
    }
    xml.writeAttribute(QStringLiteral("size"), millimetres(e.fontSize));
    if (e.bold)
        xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    // Left and middle are the reader's defaults, so they are written as no attribute at all.
    if (e.alignment & Qt::AlignHCenter)
        xml.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
    else if (e.alignment & Qt::AlignRight)
        xml.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
    if (e.alignment & Qt::AlignTop)
        xml.writeAttribute(QStringLiteral("valign"), QStringLiteral("top"));
    else if (e.alignment & Qt::AlignBottom)
        xml.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
    if (e.borders) {
        xml.writeAttribute(QStringLiteral("border"), bordersText(e.borders));
        xml.writeAttribute(QStringLiteral("line-width"), millimetres(e.lineWidth));
    }
    if (e.wordWrap)
        xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
    if (e.shrinkToFit)
        xml.writeAttribute(QStringLiteral("shrink"), QStringLiteral("true"));
    // The writer escapes markup characters, so the text reads back exactly.
    xml.writeCharacters(e.text);
    xml.writeEndElement();
}

} // namespace

ReportTemplate ReadReportTemplate(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw PelloraError(
            QStringLiteral("报表模板“%1”打不开：%2").arg(QDir::toNativeSeparators(file), FileErrorReason(in)));
    return ReadReportTemplate(in, file);
}

ReportTemplate ReadReportTemplate(QIODevice &in, const QString &name)
{
    QXmlStreamReader xml(&in);
    // The file's path serves as the name; messages show only its file-name part.
    return TemplateReader(xml, name).read();
}

void WriteReportTemplate(const ReportTemplate &report, const QString &file)
{
    // QSaveFile writes beside the target and replaces it only on commit, so a failed save leaves
    // the old template.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw PelloraError(
            QStringLiteral("报表模板“%1”保存不了：%2").arg(QDir::toNativeSeparators(file), FileErrorReason(out)));
    WriteReportTemplate(report, out);
    // Commit also reports write errors held back until then, such as a full disk.
    if (!out.commit())
        throw PelloraError(
            QStringLiteral("报表模板“%1”保存不了：%2").arg(QDir::toNativeSeparators(file), FileErrorReason(out)));
}

void WriteReportTemplate(const ReportTemplate &report, QIODevice &out)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    xml.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
    // An empty title is left out; the reader then leaves the title empty.
    if (!report.title.isEmpty())
        xml.writeTextElement(QStringLiteral("title"), report.title);
    xml.writeStartElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), millimetres(report.pageSize.width()));
    xml.writeAttribute(QStringLiteral("height"), millimetres(report.pageSize.height()));
    xml.writeAttribute(QStringLiteral("left"), millimetres(report.margins.left()));
    xml.writeAttribute(QStringLiteral("top"), millimetres(report.margins.top()));
    xml.writeAttribute(QStringLiteral("right"), millimetres(report.margins.right()));
    xml.writeAttribute(QStringLiteral("bottom"), millimetres(report.margins.bottom()));
    xml.writeEndElement();
    // Every band is written, empty ones included, in page order; the reader accepts bands in any
    // order.
    for (ReportBand::Kind kind : ReportTemplate::BandKinds) {
        const ReportBand &band = report.band(kind);
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("kind"), ReportTemplate::bandKindName(kind));
        xml.writeAttribute(QStringLiteral("height"), millimetres(band.height));
        for (const ReportElement &e : band.elements)
            writeElement(xml, e);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer records an error when the device refuses a write, and the device's error string
    // explains it.
    if (xml.hasError())
        throw PelloraError(QStringLiteral("报表模板写不完整：%1").arg(out.errorString()));
}
