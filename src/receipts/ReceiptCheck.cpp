/*
 * Checks a receipt draft and computes what a save stores. CheckReceipt parses the date, walks the
 * draft lines, skipping those with nothing to store, and runs checkLine on each. checkLine either
 * keeps the stored amount of a correction or computes quantity × price. checkTotal then sums the
 * stored lines. refuse writes the failure into the outcome and returns false, so every check can
 * return its result directly.
 */
#include "receipts/ReceiptCheck.h"

#include "core/DateFormats.h"
#include "receipts/Amounts.h"


namespace {

// line stays −1 for refusals that concern no single line, such as the date or the total.
bool refuse(SaveOutcome* outcome, const QString& message, int line = -1)
{
    outcome->ok = false;
    outcome->error = message;
    outcome->badLine = line;
    return false;
}

QString lineMessage(int line, const QString& what)
{
    return QStringLiteral("第%1行的%2").arg(line).arg(what);
}

bool isStoredLine(const ReceiptLine& line)
{
    const bool hasAmount = !line.SubTotal.trimmed().isEmpty();
    const bool hasFactors = !line.Num.trimmed().isEmpty() && !line.Price.trimmed().isEmpty();
    // A line with only a remark, or with a quantity but no price, is not stored.
    return hasAmount || hasFactors;
}

void fillLine(const ReceiptLine& line, const QString& price, const Money& amount, CheckedLine* out)
{
    out->Code = line.Code.trimmed();
    out->Name = line.Name.trimmed();
    out->ProUnit = line.ProUnit.trimmed();
    out->Num = line.Num.trimmed();
    out->Price = price;
    out->SubTotal = amount.toText();
    out->Remark = line.Remark.trimmed();
    out->boxes = SubTotalBoxes(amount);
}

bool checkLine(const ReceiptLine& line, int number, const ReceiptLine* loaded, CheckedLine* out,
               SaveOutcome* outcome)
{
    // The kept amount must also be in range; otherwise the line is checked as new. loaded is
    // non-null whenever kept has a value, because KeptAmount returns nullopt for null.
    if (const std::optional<Money> kept = KeptAmount(line.Num, line.Price, loaded);
        kept && AmountInRange(*kept)) {
        fillLine(line, ExactDecimalText(loaded->Price), *kept, out);
        return true;
    }
    if (!IsDecimalText(line.Num))
        return refuse(outcome, lineMessage(number, QStringLiteral("数量不是有效的数字")), number);
    if (!IsDecimalText(line.Price))
        return refuse(outcome, lineMessage(number, QStringLiteral("单价不是有效的数字")), number);
    const std::optional<Money> price = Money::parse(line.Price);
    const std::optional<Money> amount = MultiplyAmount(line.Num, line.Price);
    // Any nullopt or out-of-range price or amount is reported as too large.
    if (!price || !amount || !AmountInRange(*price) || !AmountInRange(*amount))
        return refuse(outcome, lineMessage(number, QStringLiteral("金额过大")), number);
    fillLine(line, ExactDecimalText(line.Price), *amount, out);
    return true;
}

bool checkTotal(const ReceiptDraft& draft, CheckedReceipt* checked, SaveOutcome* outcome)
{
    Money total;
    if (checked->lines.isEmpty()) {
        // With no stored lines, the typed total is used as long as it parses.
        const std::optional<Money> typed = Money::parse(draft.main.Total);
        if (!typed)
            return refuse(outcome, QStringLiteral("合计金额不是有效的数字"));
        total = *typed;
    } else {
        for (const CheckedLine& line : std::as_const(checked->lines)) {
            // Each SubTotal here was written by fillLine from a Money. The loop stops once the
            // running total leaves the range; that total is refused below.
            total += *Money::parse(line.SubTotal);
            if (!AmountInRange(total))
                break;
        }
    }
    // Negative quantities, prices or a typed total can make the total negative.
    if (total.isNegative())
        return refuse(outcome, QStringLiteral("合计金额不能为负数"));
    if (!AmountInRange(total))
        return refuse(outcome, QStringLiteral("合计金额过大"));
    checked->total = total;
    checked->totalText = total.toText();
    checked->totalBig = MoneyToChinese(total);
    checked->totalBoxes = TotalBigBoxes(total);
    return true;
}

} // namespace

std::optional<Money> KeptAmount(const QString& num, const QString& price, const ReceiptLine* loaded)
{
    // A null loaded line, or a changed quantity or price, means the amount is computed again.
    if (!loaded || ExactDecimalText(num) != ExactDecimalText(loaded->Num) ||
        ExactDecimalText(price) != ExactDecimalText(loaded->Price))
        return std::nullopt;
    return Money::parse(loaded->SubTotal);
}

bool CheckReceipt(const ReceiptDraft& draft, CheckedReceipt* checked, SaveOutcome* outcome,
                  const QList<ReceiptLine>* loaded)
{
    *checked = CheckedReceipt();
    const QDateTime date =
        QDateTime::fromString(draft.main.ReceiptDate.trimmed(), QLatin1String(kDateTimeFormat));
    // The message shows the date as typed, untrimmed.
    if (!date.isValid())
        return refuse(outcome, QStringLiteral("收据日期无效：") + draft.main.ReceiptDate);
    checked->receiptDate = DateTimeToText(date);
    for (int i = 0; i < draft.lines.size(); ++i) {
        if (!isStoredLine(draft.lines[i]))
            continue;
        CheckedLine line;
        // Stored lines are matched by grid position, skipped lines included; a draft longer than
        // the stored lines has no kept amount past their end.
        const ReceiptLine* stored = loaded && i < loaded->size() ? &loaded->at(i) : nullptr;
        // The first bad line stops the check; line numbers count grid rows from 1.
        if (!checkLine(draft.lines[i], i + 1, stored, &line, outcome))
            return false;
        checked->lines.append(line);
    }
    return checkTotal(draft, checked, outcome);
}
