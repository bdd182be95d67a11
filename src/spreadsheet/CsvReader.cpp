/*
 * Turns the bytes of a text table into rows of fields. ReadTable decodes the bytes, rejects binary
 * data and HTML or XML tables, and picks the separator from the first line. TableParser then walks
 * the text once. It stores each field in a CellTable at the current row and column, and moves to
 * the next column or row at each separator or line end. Either the CellTable's set() or take() can
 * refuse with a reason, which ends the read.
 */
#include "spreadsheet/CsvReader.h"

#include "spreadsheet/CellText.h"

#include <QStringDecoder>

#include <optional>

namespace Sheet::Csv {

namespace {

// The column cap handed to the CellTable.
constexpr int kMaxColumns = 16384;

std::optional<QString> decode(const QByteArray& bytes)
{
    // A byte-order mark picks the UTF-16 byte order, and sliced(2) leaves the mark out of the
    // text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        return QString(utf16(QByteArrayView(bytes).sliced(2)));
    }
    // Zero bytes without a UTF-16 mark are taken as binary.
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8); // skips a BOM
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Used only when the bytes are not valid UTF-8. If this Qt build lacks the codec, the bytes
    // are refused.
    QStringDecoder gbk("GB18030"); // GBK's superset, as Chinese Excel saves CSV
    if (!gbk.isValid())
        return std::nullopt;
    text = gbk(bytes);
    if (gbk.hasError())
        return std::nullopt;
    return text;
}

// Control characters other than tabs and line ends mark a binary file.
bool looksLikeText(const QString& text)
{
    qsizetype control = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            ++control;
    }
    // Allows up to 1% control characters: 1000 characters may hold 10.
    return control * 100 <= text.size();
}

bool isMarkup(const QString& text)
{
    // Looks only at the first 16 characters after leading whitespace.
    const QStringView start = QStringView(text).trimmed().left(16);
    for (const char* tag : {"<html", "<!doctype", "<?xml", "<table", "<meta"}) {
        if (start.startsWith(QLatin1String(tag), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QChar separatorOf(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(end < 0 ? text.size() : end);
    // A tie goes to the comma: "a\tb,c" has one of each and is read as comma-separated.
    return firstLine.count(QLatin1Char('\t')) > firstLine.count(QLatin1Char(',')) ? QLatin1Char('\t')
                                                                                   : QLatin1Char(',');
}

class TableParser
{
public:
    TableParser(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

    bool parse(QString* reason)
    {
        // Each pass reads one field. Text ending in a line break adds no empty last row, because
        // the loop stops at the end.
        while (m_at < m_text.size()) {
            const QString field = m_text.at(m_at) == QLatin1Char('"') ? quoted() : plain();
            if (!m_table.set(m_row, m_column, field, reason))
                return false;
            endField();
        }
        return true;
    }
    bool take(QList<QStringList>* rows, QString* reason) { return m_table.take(rows, reason); }

private:
    QString plain()
    {
        const qsizetype start = m_at;
        // Stops on the separator or line end without consuming it; endField() does that.
        while (m_at < m_text.size() && !isEnd(m_text.at(m_at)))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }
    // "a ""b"", c" -> a "b", c; line breaks inside the quotes stay as "\n".
    QString quoted()
    {
        QString out;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text.at(m_at);
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one quote.
                if (m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('"')) {
                    out += c;
                    ++m_at;
                    continue;
                }
                ++m_at;
                break;
            }
            // A CR before LF is dropped so a quoted CRLF is kept as "\n"; a lone CR stays.
            if (c == QLatin1Char('\r') && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == QLatin1Char('\n'))
                continue;
            out += c;
        }
        // "ab"cd,x gives the field abcd.
        return out + plain(); // text after the closing quote, as spreadsheet programs keep it
    }
    bool isEnd(QChar c) const { return c == m_separator || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }
    void endField()
    {
        if (m_at >= m_text.size())
            return;
        const QChar c = m_text.at(m_at++);
        if (c == m_separator) {
            ++m_column;
            return;
        }
        // CRLF counts as one line end, as does a lone CR or LF.
        if (c == QLatin1Char('\r') && m_at < m_text.size() && m_text.at(m_at) == QLatin1Char('\n'))
            ++m_at;
        ++m_row;
        m_column = 0;
    }

    const QString& m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    qsizetype m_row = 0;
    qsizetype m_column = 0;
    CellTable m_table{kMaxColumns};
};

} // namespace

bool ReadTable(const QByteArray& bytes, QList<QStringList>* rows, QString* reason)
{
    const std::optional<QString> text = decode(bytes);
    if (!text || !looksLikeText(*text)) {
        *reason = QStringLiteral("这不是 Excel 工作簿，也不是 CSV 文本文件");
        return false;
    }
    // Many web systems save an HTML table or Excel 2003 XML under the name .xls.
    if (isMarkup(*text)) {
        *reason = QStringLiteral("这是网页（HTML）或 XML 格式的表格，不是 Excel 工作簿；"
                                 "请在 Excel 中打开后另存为 Excel 工作簿（.xls 或 .xlsx）再导入");
        return false;
    }
    TableParser parser(*text, separatorOf(*text));
    // take() runs only after a full parse.
    return parser.parse(reason) && parser.take(rows, reason);
}

} // namespace Sheet::Csv
