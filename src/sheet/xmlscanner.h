#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <utility>
#include <vector>

// Steps through one XML part of a workbook held whole in memory. Built for a sheet of a million cells: names,
// attribute values and texts are views into the part wherever no reference or line end has to be replaced. It
// holds the part to what makes XML well-formed (ends that match their starts, quoted attributes given once, known
// references, one document element), refuses document type declarations, so that no entity ever expands, and
// nesting beyond a fixed depth; every fault raises PelloraError in the user's words. A prefix must be declared,
// but an element is known by its local name alone, whatever namespace the prefix stands for.
class XmlScanner
{
public:
    enum Token { Start, End, Done };

    // The part as unpacked: UTF-8, or the encoding its byte order mark or declaration names.
    explicit XmlScanner(QByteArray part);

    // The next start or end of an element; an empty element gives both.
    Token next();
    // The depth of the element just started or ended, from 1.
    int depth() const { return m_depth; }
    // Whether the element just started or ended has this local name.
    bool is(QByteArrayView localName) const { return m_name == localName; }
    // The value of the named attribute of the element just started, "" when it has none; valid until the next
    // call of next() or of a reading of its content.
    QByteArrayView attribute(QByteArrayView name) const;
    // The value of the attribute with this local name and a namespace prefix, as a relationship's r:id.
    QByteArrayView prefixedAttribute(QByteArrayView localName) const;

    // The content of the element just started is read up to and with its end. Its own text, without that of any
    // child element, is given by text(), as a view into the part or, when references had to be replaced, into
    // `scratch`; appendText() adds it to `out`; skip() only checks it.
    QByteArrayView text(std::string &scratch);
    void appendText(std::string &out);
    void skip();

private:
    enum Step { StartStep, EndStep, TextStep, DoneStep };
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView value;
        qsizetype replaced; // where the value with its references replaced starts in m_replaced, or -1
    };

    Step step();
    Step startTag();
    Step endTag();
    void closeElement();
    void checkPrefix(QByteArrayView name) const;
    template <typename OnText>
    void readContent(OnText onText);

    QByteArray m_part;
    const char *m_at = nullptr;
    const char *m_end = nullptr;
    std::vector<QByteArrayView> m_open;
    bool m_rootDone = false;
    bool m_pendingEnd = false;
    QByteArrayView m_name;
    int m_depth = 0;
    std::vector<Attribute> m_attributes;
    // The prefixes declared on the open elements, with the depth of the element that declares each.
    std::vector<std::pair<QByteArrayView, int>> m_prefixes;
    std::string m_replaced;
    QByteArrayView m_run;
    bool m_cdata = false;
};
