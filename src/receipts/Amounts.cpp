#include "receipts/Amounts.h"

#include <QLocale>

#include <utility>

namespace {

// Characters 0-9 are the capital digits; 12-26 the units of the fifteen
// places of an amount in fen, from 10^12 yuan down to the fen.
const QString kChineseDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖--万仟佰拾亿仟佰拾万仟佰拾元角分");
constexpr int kUnitOffset = 12;
constexpr int kPlaces = 15;

QString tooLargeText()
{
    return QStringLiteral("金额过大，不能转换为大写");
}

// The order matters: the repeats at the end catch the pairs that the
// earlier steps create.
const std::pair<const char16_t*, const char16_t*> kZeroRules[] = {
    {u"零元", u"元"}, {u"零拾", u"零"}, {u"零佰", u"零"},   {u"零仟", u"零"}, {u"零万", u"万"},
    {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零零零", u"零"}, {u"零零", u"零"}, {u"零万", u"万"},
    {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零元", u"元"},
};

QString capitalDigit(QChar digit)
{
    return kChineseDigits.mid(digit.unicode() - '0', 1);
}

} // namespace

bool AmountInRange(const Money& amount)
{
    constexpr qint64 kLimitFen = 1'000'000'000'000'000LL; // 10^13 yuan
    return amount.fen() > -kLimitFen && amount.fen() < kLimitFen;
}

QString MoneyToChinese(const Money& amount)
{
    if (!AmountInRange(amount))
        return tooLargeText();
    if (amount.isZero())
        return QString();
    // A negative amount (money paid back) is "负" and the capitals of its size.
    if (amount.isNegative())
        return QStringLiteral("负") + MoneyToChinese(Money::fromFen(-amount.fen()));
    const QString field = QStringLiteral("%1").arg(amount.fen(), kPlaces, 10, QLatin1Char(' '));
    QString text;
    for (int i = 0; i < kPlaces; ++i) {
        if (field[i] == QLatin1Char(' '))
            continue;
        text += capitalDigit(field[i]);
        text += kChineseDigits[kUnitOffset + i];
    }
    for (const auto& [find, replace] : kZeroRules)
        text.replace(QString::fromUtf16(find), QString::fromUtf16(replace));
    if (text.contains(QStringLiteral("零分")))
        text.replace(QStringLiteral("零角"), QStringLiteral("整"));
    else
        text.replace(QStringLiteral("零角"), QStringLiteral("零"));
    text.remove(QStringLiteral("零分"));
    return text;
}

QString MoneyToChinese(double yuan)
{
    // The shortest text that reads back as the same double is the decimal
    // the user meant (1.005, not 1.00499999999999989...).
    const std::optional<Money> amount =
        Money::parse(QString::number(yuan, 'f', QLocale::FloatingPointShortest));
    if (!amount)
        return tooLargeText();
    return MoneyToChinese(*amount);
}

QString DigitAtPosition(const QString& text, int position)
{
    const qsizetype n = text.size();
    if (position < 1 || position > n + 1)
        return QString();
    if (position == n + 1)
        return QStringLiteral("￥");
    return text.mid(n - position, 1);
}

QStringList SubTotalBoxes(const Money& amount)
{
    // Position 3 of "1234.50" is the decimal point, which has no box.
    static const int kPositions[] = {10, 9, 8, 7, 6, 5, 4, 2, 1};
    const QString text = amount.toText();
    QStringList boxes;
    for (int position : kPositions)
        boxes << DigitAtPosition(text, position);
    return boxes;
}

QStringList TotalBigBoxes(const Money& amount, bool* ok)
{
    constexpr int kBoxes = 9; // millions of yuan down to fen
    QStringList boxes(kBoxes);
    const bool valid = !amount.isNegative() && AmountInRange(amount);
    if (ok)
        *ok = valid;
    if (!valid || amount.isZero())
        return boxes;
    const QString digits = QString::number(amount.fen());
    for (int box = 0; box < kBoxes; ++box) {
        const int place = kBoxes - 1 - box; // power of ten, in fen
        if (place < digits.size())
            boxes[box] = capitalDigit(digits[digits.size() - 1 - place]);
    }
    return boxes;
}
