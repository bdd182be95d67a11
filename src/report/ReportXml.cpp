/*
 * Reads the small XML dialect of template files straight from bytes into a tree of Node values,
 * and also converts attribute values both ways. Parser::run searches for each '<' and hands off to
 * skipSpecial, readEndTag or readStartTag. A stack of pointers to the open nodes decides where
 * each new element goes. Text between tags is never read. Each attribute value goes through
 * decodeValue: charset first, then entities, then replaceUnwritable. escapeValue produces the form
 * that decodeValue reads back. All errors carry a line and column computed from the byte offset.
 */
#include "ReportXml.h"

#include <QStringDecoder>

#include <algorithm>

namespace report::xml {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Any byte with the high bit set counts as a name character, so names in multibyte encodings are
// read whole and decoded afterwards.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == ':' || c == '.' || c == '-' || (c & 0x80);
}

// Tries cheapest first: pure ASCII is read as Latin-1, valid UTF-8 as UTF-8, and anything else as
// GBK. If the GBK converter cannot be opened, Latin-1 is used, so every byte still yields one
// character.
QString decodeCharset(const char* begin, qsizetype length)
{
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = (begin[i] & 0x80) == 0;
    if (ascii)
        return QString::fromLatin1(begin, length);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(begin, length));
    if (!utf8.hasError())
        return text;
    // Opening the converter is the expensive part; a stateless one can be reused.
    thread_local QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    if (gbk.isValid())
        return gbk.decode(QByteArrayView(begin, length));
    return QString::fromLatin1(begin, length);
}

/// Replaces one entity starting at text[i] ('&'); returns the index after it.
qsizetype replaceEntity(const QString& text, qsizetype i, QString* out)
{
    // A name longer than nine characters, or no ';' at all, is not an entity; the '&' is kept as
    // text and scanning resumes right after it.
    const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
    if (semi < 0 || semi - i > 10) {
        out->append(QLatin1Char('&'));
        return i + 1;
    }
    // For "&amp;" at i = 0, semi = 4 and name = "amp".
    const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
    static const QList<QPair<QString, QChar>> named{
        {QStringLiteral("amp"), QLatin1Char('&')}, {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},  {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}};
    for (const auto& n : named) {
        if (name == n.first) {
            out->append(n.second);
            return semi + 1;
        }
    }
    // "&#65;" and "&#x41;" both give 'A'. Digits that do not parse leave the '&' as text.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        if (ok) {
            // Zero, surrogates and values above U+10FFFF become U+FFFD instead of an invalid
            // character.
            const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
            out->append(QString::fromUcs4(&c, 1));
            return semi + 1;
        }
    }
    // Unknown names such as "&nbsp;" keep their '&' and the rest is copied as ordinary text.
    out->append(QLatin1Char('&'));
    return i + 1;
}

// Single-use parser over one byte array; m_pos only moves forward, and m_error holds the first
// failure.
class Parser
{
public:
    Parser(const QByteArray& data, const Limits& limits) : m_data(data), m_limits(limits) {}

    bool run(Node* root, QString* error);

private:
    bool fail(qsizetype at, const QString& message);
    bool skipSpecial();
    bool readStartTag(QList<Node*>& stack, Node* root, bool* haveRoot);
    bool readEndTag(QList<Node*>& stack);
    bool readAttributes(Node* node, bool* selfClosing);
    QString readName();

    const QByteArray& m_data;
    const Limits m_limits;
    qsizetype m_pos = 0;
    // Element and attribute counts are for the whole document, checked against Limits as each one
    // is read.
    int m_elements = 0;
    int m_attributes = 0;
    QString m_error;
};

}  // namespace

QString location(const QByteArray& data, qsizetype at)
{
    return Locator(data).at(at);
}

QString Locator::at(qsizetype offset)
{
    // Asking for an earlier offset than last time restarts the count from the first byte.
    if (offset < m_pos) {
        m_pos = 0;
        m_line = 1;
        m_lineStart = 0;
    }
    const char* text = m_data.constData();
    const qsizetype end = std::min(offset, m_data.size());
    for (; m_pos < end; ++m_pos) {
        if (text[m_pos] == '\n') {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
    }
    // The column counts bytes from the start of the line, starting at 1, so a multibyte character
    // takes several columns.
    return QStringLiteral("第 %1 行第 %2 列：").arg(m_line).arg(offset - m_lineStart + 1);
}

namespace {

bool Parser::fail(qsizetype at, const QString& message)
{
    // Returns false so that callers can end with return fail(...). Each call to location() counts
    // from the start of the data.
    m_error = location(m_data, at) + message;
    return false;
}

QString Parser::readName()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isNameChar(m_data[m_pos]))
        ++m_pos;
    return decodeCharset(m_data.constData() + start, m_pos - start);
}

bool Parser::skipSpecial()
{
    // m_pos is at "<?" or "<!": processing instruction, comment or declaration.
    const char* terminator = m_data[m_pos + 1] == '?' ? "?>" : (m_data.mid(m_pos, 4) == "<!--" ? "-->" : ">");
    // The search for the terminator starts after "<?" or "<!".
    const qsizetype end = m_data.indexOf(terminator, m_pos + 2);
    if (end < 0)
        return fail(m_pos, QStringLiteral("声明或注释没有结束"));
    m_pos = end + qsizetype(qstrlen(terminator));
    return true;
}

bool Parser::readAttributes(Node* node, bool* selfClosing)
{
    for (;;) {
        while (m_pos < m_data.size() && isSpace(m_data[m_pos]))
            ++m_pos;
        if (m_pos >= m_data.size())
            return fail(m_pos, QStringLiteral("文件在元素 %1 中意外结束").arg(node->name));
        const char c = m_data[m_pos];
        // A lone '/' not followed by '>' falls through and fails as an unrecognised name
        // character.
        if (c == '>' || (c == '/' && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '>')) {
            *selfClosing = c == '/';
            m_pos += c == '/' ? 2 : 1;
            return true;
        }
        const qsizetype nameAt = m_pos;
        const QString name = readName();
        if (name.isEmpty())
            return fail(nameAt, QStringLiteral("元素 %1 中有无法识别的字符").arg(node->name));
        while (m_pos < m_data.size() && isSpace(m_data[m_pos]))
            ++m_pos;
        if (m_pos >= m_data.size() || m_data[m_pos] != '=')
            return fail(m_pos, QStringLiteral("属性 %1 缺少“=”").arg(name));
        ++m_pos;
        while (m_pos < m_data.size() && isSpace(m_data[m_pos]))
            ++m_pos;
        if (m_pos >= m_data.size() || (m_data[m_pos] != '"' && m_data[m_pos] != '\''))
            return fail(m_pos, QStringLiteral("属性 %1 的值缺少引号").arg(name));
        const char quote = m_data[m_pos];
        // The value ends at the next matching quote; the other quote kind may appear inside it.
        const qsizetype end = m_data.indexOf(quote, m_pos + 1);
        if (end < 0)
            return fail(m_pos, QStringLiteral("属性 %1 的值没有结束").arg(name));
        if (++m_attributes > m_limits.maxAttributes)
            return fail(nameAt, QStringLiteral("属性太多"));
        // The bytes between the quotes are decoded only now, after the limit check.
        node->attributes.append({name, decodeValue(m_data.constData() + m_pos + 1, end - m_pos - 1)});
        m_pos = end + 1;
    }
}

bool Parser::readStartTag(QList<Node*>& stack, Node* root, bool* haveRoot)
{
    const qsizetype at = m_pos;
    ++m_pos;
    Node node;
    node.name = readName();
    if (node.name.isEmpty())
        return fail(at, QStringLiteral("“<”后面不是元素名"));
    node.offset = at;
    // The limits and the single-root rule are checked before the attributes are read, so those
    // errors point at the '<'.
    if (++m_elements > m_limits.maxElements)
        return fail(at, QStringLiteral("元素太多"));
    if (stack.size() >= m_limits.maxDepth)
        return fail(at, QStringLiteral("元素嵌套太深"));
    if (stack.isEmpty() && *haveRoot)
        return fail(at, QStringLiteral("根元素之后还有元素"));
    bool selfClosing = false;
    if (!readAttributes(&node, &selfClosing))
        return false;
    Node* placed = nullptr;
    if (stack.isEmpty()) {
        *root = std::move(node);
        *haveRoot = true;
        placed = root;
    } else {
        // The node is moved into its parent's list, and the pointer kept is to that stored copy,
        // not to the local one.
        stack.last()->children.append(std::move(node));
        placed = &stack.last()->children.last();
    }
    // Self-closing elements are never pushed, so they need no end tag.
    if (!selfClosing)
        stack.append(placed);
    return true;
}

bool Parser::readEndTag(QList<Node*>& stack)
{
    const qsizetype at = m_pos;
    m_pos += 2;
    const QString name = readName();
    while (m_pos < m_data.size() && isSpace(m_data[m_pos]))
        ++m_pos;
    if (m_pos >= m_data.size() || m_data[m_pos] != '>')
        return fail(at, QStringLiteral("结束标记 %1 不完整").arg(name));
    ++m_pos;
    // The end tag must match the innermost open element exactly; there is no recovery from a
    // mismatch.
    if (stack.isEmpty() || stack.last()->name != name)
        return fail(at, QStringLiteral("结束标记 %1 与开始标记不匹配").arg(name));
    stack.removeLast();
    return true;
}

bool Parser::run(Node* root, QString* error)
{
    QList<Node*> stack;  // pointers stay valid: a node's children list only grows while it is the last one
    bool haveRoot = false;
    bool ok = true;
    while (ok) {
        const qsizetype lt = m_data.indexOf('<', m_pos);
        if (lt < 0)
            break;
        m_pos = lt;
        // A '<' as the very last byte cannot start anything.
        if (m_pos + 1 >= m_data.size())
            ok = fail(m_pos, QStringLiteral("文件意外结束"));
        else if (m_data[m_pos + 1] == '?' || m_data[m_pos + 1] == '!')
            ok = skipSpecial();
        else if (m_data[m_pos + 1] == '/')
            ok = readEndTag(stack);
        else
            ok = readStartTag(stack, root, &haveRoot);
    }
    // The end of the data is used as the error position for a missing root and for an unclosed
    // element; the message names the innermost one.
    if (ok && !haveRoot)
        ok = fail(m_data.size(), QStringLiteral("文件中没有模板内容"));
    if (ok && !stack.isEmpty())
        ok = fail(m_data.size(), QStringLiteral("文件意外结束，元素 %1 没有结束").arg(stack.last()->name));
    if (!ok && error)
        *error = m_error;
    return ok;
}

}  // namespace

// Control characters other than tab and line breaks, and the two non-characters.
void replaceUnwritable(QString* text)
{
    // Tab, line feed and carriage return are kept. Every other code below U+0020 becomes U+FFFD,
    // and so do U+FFFE and U+FFFF.
    for (QChar& c : *text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar(QChar::ReplacementCharacter);
    }
}

QString decodeValue(const char* begin, qsizetype length)
{
    QString text = decodeCharset(begin, length);
    // Entities are replaced after decoding, so a character written as a reference is never passed
    // to the charset decoder.
    if (text.contains(QLatin1Char('&'))) {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] == QLatin1Char('&')) {
                i = replaceEntity(text, i, &out);
            } else {
                out.append(text[i]);
                ++i;
            }
        }
        text = std::move(out);
    }
    replaceUnwritable(&text);
    return text;
}

QString escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 16);
    // A single quote is left as is, because values are written inside double quotes. Any control
    // character becomes a decimal reference, so "\r\n" is written as "&#13;&#10;".
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&#60;"); break;
        case '>': out += QLatin1String("&#62;"); break;
        case '"': out += QLatin1String("&#34;"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// Copies name, attributes and children recursively; the file offset is dropped.
RawElement toRawElement(const Node& node)
{
    RawElement e{node.name, node.attributes, {}};
    for (const Node& child : node.children)
        e.children.append(toRawElement(child));
    return e;
}

bool parse(const QByteArray& data, Node* root, QString* error, const Limits& limits)
{
    Parser parser(data, limits);
    return parser.run(root, error);
}

}  // namespace report::xml
