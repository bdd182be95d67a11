#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// A tolerant reader for the XML subset of .fr3 files: elements, attributes
/// and the entities &#NN; &#xHH; &amp; &lt; &gt; &quot; &apos;. Unlike a strict
/// parser it accepts attribute values that are not valid UTF-8 (older files
/// carry GBK or other code-page bytes although the header says utf-8): each
/// value is decoded on its own, as UTF-8 when it is valid, otherwise as GBK.
namespace report::xml {

struct Node
{
    QString name;
    QList<RawAttribute> attributes;
    QList<Node> children;
    qsizetype offset = 0;  ///< of its '<' in the file, for messages
};

/// Everything is bounded: depth, element and attribute counts.
struct Limits
{
    int maxDepth = 64;
    int maxElements = 200000;
    int maxAttributes = 1000000;
};

/// Parses @p data into @p root (the document element). On failure returns false and sets
/// @p error to "第 L 行第 C 列：message".
bool parse(const QByteArray& data, Node* root, QString* error, const Limits& limits = {});

/// "第 L 行第 C 列：" for a byte offset of @p data.
QString location(const QByteArray& data, qsizetype offset);

/// location() for many offsets of one document: counting goes on from the
/// last offset asked, so messages asked in document order cost one pass in
/// all (a template with thousands of unreadable values took seconds).
class Locator
{
public:
    explicit Locator(const QByteArray& data) : m_data(data) {}
    QString at(qsizetype offset);

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;
};

/// Turns characters XML cannot carry into U+FFFD, so that what is read can be
/// written and read back unchanged.
void replaceUnwritable(QString* text);

/// Decodes one raw attribute value: charset, then entities.
QString decodeValue(const char* begin, qsizetype length);

/// Escapes a value for writing inside double quotes (line breaks as &#13;&#10;).
QString escapeValue(const QString& value);

RawElement toRawElement(const Node& node);

}  // namespace report::xml
