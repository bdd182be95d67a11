/*
 * Composes, parses and advances receipt numbers for one NumberingScheme. The constructor derives
 * two things from the stored counter: its width, and whether narrower counters are accepted. Parse
 * first tries the scheme's own prefix. When that fails and the scheme has a date part, it takes
 * the trailing digits as date plus counter. parseTail checks both paths by the same rules. Write
 * and NextCounter are static and need no scheme.
 */
#include "receipts/ReceiptNoFormat.h"

#include <algorithm>
#include <utility>

namespace {

// Counters longer than this are no counters the scheme gave out (and would
// not fit in a whole number).
constexpr int kMaxCounterDigits = 18;
constexpr int kDatePartSize = 6;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Assumes ASCII digits at at and at+1; callers check with allDigits first.
int twoDigits(QStringView text, qsizetype at)
{
    return (text.at(at).unicode() - '0') * 10 + (text.at(at + 1).unicode() - '0');
}

// "yyMMdd" as the scheme writes it: the year of this century.
QDate dayOfDatePart(QStringView six)
{
    if (six.size() != kDatePartSize || !allDigits(six))
        return QDate();
    // An impossible day such as "250230" makes an invalid QDate, which parseTail rejects.
    return QDate(2000 + twoDigits(six, 0), twoDigits(six, 2), twoDigits(six, 4));
}

} // namespace

ReceiptNoFormat::ReceiptNoFormat(NumberingScheme scheme)
    : m_scheme(std::move(scheme)), m_width(int(m_scheme.beginNum.size())),
      m_mayBeNarrower(m_scheme.beginNum.size() > 1 && m_scheme.beginNum.front() != QLatin1Char('0'))
{
}

QString ReceiptNoFormat::DatePart(const QDate& day)
{
    return day.toString(QStringLiteral("yyMMdd"));
}

QString ReceiptNoFormat::Compose(const QDate& day) const
{
    return m_scheme.preCustom + (m_scheme.preDate ? DatePart(day) : QString()) + m_scheme.beginNum;
}

bool ReceiptNoFormat::IsNext(const QString& number, const QDate& day) const
{
    return !number.isEmpty() && number.compare(Compose(day), Qt::CaseInsensitive) == 0;
}

// The date part (when the scheme has one) and the counter in the scheme's width.
bool ReceiptNoFormat::parseTail(QStringView rest, Parts* p) const
{
    if (m_scheme.preDate) {
        // The date part must be followed by at least one counter digit, hence <= rather than <.
        if (rest.size() <= kDatePartSize)
            return false;
        p->day = dayOfDatePart(rest.left(kDatePartSize));
        if (!p->day.isValid())
            return false;
        rest = rest.mid(kDatePartSize);
    }
    if (!allDigits(rest) || rest.size() > kMaxCounterDigits)
        return false;
    // With width 3, "042" fits and "1042" fits (wider, no leading zero). "0042" does not fit. "42"
    // fits only when the stored counter has no leading zero. The lone-digit case lets "0" through
    // when the width is 0, that is, when the stored counter is empty.
    const bool fits = rest.size() == m_width ||
                      (rest.size() > m_width ? rest.front() != QLatin1Char('0') || rest.size() == 1
                                             : m_mayBeNarrower);
    if (!fits)
        return false;
    p->counter = rest.toLongLong();
    p->width = int(rest.size());
    return true;
}

std::optional<ReceiptNoFormat::Parts> ReceiptNoFormat::Parse(QStringView number) const
{
    Parts p;
    const QString& own = m_scheme.preCustom;
    // Prefix matching ignores letter case, so "ab250115001" matches the prefix "AB".
    if (number.startsWith(own, Qt::CaseInsensitive) && parseTail(number.mid(own.size()), &p)) {
        p.prefixLength = own.size();
        p.ownPrefix = true;
        return p;
    }
    if (!m_scheme.preDate)
        return std::nullopt;
    // Another prefix: what stands before the digits the number ends with.
    qsizetype prefixLength = number.size();
    // Walks back over the trailing digits: "XY2501150007" leaves the prefix "XY" and the tail
    // "2501150007", which must still pass parseTail with its date part.
    while (prefixLength > 0 && isAsciiDigit(number.at(prefixLength - 1)))
        --prefixLength;
    p = Parts();
    if (!parseTail(number.mid(prefixLength), &p))
        return std::nullopt;
    p.prefixLength = prefixLength;
    p.ownPrefix = number.left(prefixLength).compare(own, Qt::CaseInsensitive) == 0;
    return p;
}

QString ReceiptNoFormat::Write(QStringView prefix, const QDate& day, qint64 counter, int width)
{
    // rightJustified only pads and never cuts, so counter 1234 with width 3 is written "1234".
    return prefix.toString() + (day.isValid() ? DatePart(day) : QString()) +
           QString::number(counter).rightJustified(width, QLatin1Char('0'));
}

std::optional<QString> ReceiptNoFormat::NextCounter(const QString& counter)
{
    if (!allDigits(counter))
        return std::nullopt;
    // Decimal addition on the text itself: any length, leading zeros kept.
    QString next = counter;
    // Trailing 9s turn into 0 and the first other digit goes up by one, so "0199" becomes "0200".
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        if (next[i] != QLatin1Char('9')) {
            next[i] = QChar(next[i].unicode() + 1);
            return next;
        }
        next[i] = QLatin1Char('0');
    }
    // Reached only when every digit was 9: "999" became "000" and gets a leading 1.
    return QLatin1Char('1') + next;
}
