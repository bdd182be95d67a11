/*
 * Maps each receipt state to the Status text that stores it and back, and derives from a state
 * whether and with what sign its money counts. kStates lists every state once;
 * ReceiptStateFromStatus searches it, and CountsInMoneyCondition builds its where clause from it.
 */
#include "receipts/ReceiptState.h"

#include "data/SqlDialect.h"

#include <QStringList>

namespace {

// The order here is the order of the bound values in CountsInMoneyCondition.
constexpr ReceiptState kStates[] = {ReceiptState::Issued, ReceiptState::Void, ReceiptState::RefundSlip};

} // namespace

QString StatusOfReceiptState(ReceiptState state)
{
    switch (state) {
    case ReceiptState::Issued:
        return QString(QLatin1String(""));
    case ReceiptState::Void:
        return QStringLiteral("作废");
    case ReceiptState::RefundSlip:
        return QStringLiteral("退费");
    }
    // Reached only for a value outside the enum.
    return QString(QLatin1String(""));
}

std::optional<ReceiptState> ReceiptStateFromStatus(QStringView status)
{
    for (ReceiptState state : kStates) {
        // Exact comparison: a text differing even in spacing gives nullopt.
        if (status == StatusOfReceiptState(state))
            return state;
    }
    return std::nullopt;
}

int MoneySign(ReceiptState state)
{
    switch (state) {
    case ReceiptState::Issued:
        return 1;
    case ReceiptState::Void:
        return 0;
    case ReceiptState::RefundSlip:
        return -1;
    }
    return 0;
}

bool CountsInMoney(ReceiptState state)
{
    return MoneySign(state) != 0;
}

int MoneySignOfStatus(QByteArrayView utf8Status)
{
    const std::optional<ReceiptState> state = ReceiptStateFromStatus(QString::fromUtf8(utf8Status));
    return state ? MoneySign(*state) : 0;
}

bool StatusCountsInMoney(QByteArrayView utf8Status)
{
    return MoneySignOfStatus(utf8Status) != 0;
}

SqlCondition CountsInMoneyCondition(const QString& alias)
{
    // The alias is never put into SQL unless it is an identifier; otherwise no row matches and
    // nothing is bound.
    if (!alias.isEmpty() && !SqlDialect::IsIdentifier(alias))
        return {QStringLiteral("1 = 0"), {}};
    SqlCondition out;
    QStringList marks;
    // Issued and RefundSlip count (sign 1 and -1), so "m" gives "m.Status in (?, ?)" with their
    // two Status texts in kStates order.
    for (ReceiptState state : kStates) {
        if (CountsInMoney(state)) {
            marks << QStringLiteral("?");
            out.params << StatusOfReceiptState(state);
        }
    }
    const QString column = alias.isEmpty() ? QStringLiteral("Status") : alias + QStringLiteral(".Status");
    out.sql = column + QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return out;
}
