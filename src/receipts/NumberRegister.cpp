#include "receipts/NumberRegister.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlDialect.h"
#include "grid/GridLoader.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptState.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace NumberRegister {

namespace {

// A range's text names this many numbers of a kind, then "等".
constexpr int kNamedInText = 10;
// The numbers before the range read to find where each prefix stood.
constexpr int kNumbersBefore = 500;

const QString& kDeletedAction = ReceiptLog::kDeleted;

/// A number taken apart by the scheme.
struct Parsed
{
    QDate date; ///< of the date part (invalid without one)
    qint64 counter = 0;
    int prefix = -1; ///< its place in Prefixes
    int width = 0;   ///< digits the counter was written with
};

/// The prefixes met, each once, letter case aside (numbers compare so):
/// numbers name theirs by its place, so taking 200,000 numbers apart
/// copies a prefix only when it is new, and numbers sort by whole numbers.
class Prefixes
{
public:
    int find(QStringView prefix)
    {
        if (m_last >= 0 && prefix.compare(m_texts.at(m_last), Qt::CaseInsensitive) == 0)
            return m_last;
        const QString key = prefix.toString().toLower();
        auto it = m_places.constFind(key);
        if (it == m_places.cend()) {
            it = m_places.insert(key, int(m_texts.size()));
            m_texts << prefix.toString();
        }
        return m_last = *it;
    }
    const QString& text(int place) const { return m_texts.at(place); }
    /// Each prefix's rank in the order of its letters, letter case aside.
    std::vector<int> ranks() const
    {
        QStringList keys = m_places.keys();
        std::sort(keys.begin(), keys.end());
        std::vector<int> out(size_t(m_texts.size()));
        for (int i = 0; i < keys.size(); ++i)
            out[size_t(m_places.value(keys.at(i)))] = i;
        return out;
    }

private:
    QStringList m_texts;          ///< as first met
    QHash<QString, int> m_places; ///< by the prefix in small letters
    int m_last = -1;
};

/// Takes numbers apart by the scheme's format, naming each prefix by its
/// place among those met.
struct Parser
{
    const ReceiptNoFormat& format;
    Prefixes* prefixes;

    std::optional<Parsed> operator()(const QString& number) const
    {
        const std::optional<ReceiptNoFormat::Parts> parts = format.Parse(number);
        if (!parts)
            return std::nullopt;
        Parsed p;
        p.prefix = prefixes->find(QStringView(number).left(parts->prefixLength));
        p.date = parts->day;
        p.counter = parts->counter;
        p.width = parts->width;
        return p;
    }
};

/// The columns of what was read (FoundColumns()).
enum FoundColumn
{
    kNo,
    kDate,
    kStudent,
    kTotal,
    kReason,
    kStatus,
    kDeleted,
    kId,
};

/// A number found (or the scheme's next), taken apart: plain values, so
/// that a year of them sorts quickly.
struct Item
{
    Parsed parsed;
    /// Of two finds of one number the greater counts: a stored receipt over
    /// a deletion (it was stored again), a later deletion over an earlier
    /// one, anything over the scheme's next number.
    qint64 weight;
    QDate day;
    int row; ///< in the rows read; -1 for the scheme's next number
    State state;
};

/// Numbers in order: by prefix (@p ranks of their places), date part, counter.
bool precedes(const std::vector<int>& ranks, const Parsed& a, const Parsed& b)
{
    if (a.prefix != b.prefix)
        return ranks[size_t(a.prefix)] < ranks[size_t(b.prefix)];
    if (a.date != b.date)
        return a.date < b.date;
    return a.counter < b.counter;
}

bool sameNumber(const Parsed& a, const Parsed& b)
{
    return a.prefix == b.prefix && a.date == b.date && a.counter == b.counter && a.width == b.width;
}

constexpr qint64 kStoredWeight = std::numeric_limits<qint64>::max();
constexpr qint64 kNextWeight = std::numeric_limits<qint64>::min();

// The day of a "yyyy-MM-dd HH:mm:ss" text.
QDate receiptDay(QByteArrayView text)
{
    if (text.size() < 10)
        return QDate();
    const auto number = [&text](qsizetype at, qsizetype size) {
        int n = 0;
        for (qsizetype i = at; i < at + size; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

/// @p utf8 in @p text, whose memory is used again from number to number:
/// a year of numbers is taken apart without making a text of each.
void setText(QString* text, QByteArrayView utf8)
{
    if (!std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
        *text = QString::fromUtf8(utf8);
        return;
    }
    text->resize(utf8.size());
    QChar* out = text->data();
    for (qsizetype i = 0; i < utf8.size(); ++i)
        out[i] = QLatin1Char(utf8[i]);
}

Entry entryOf(const Item& item, QString number, const QString& prefix)
{
    Entry e;
    e.receiptNo = std::move(number);
    e.state = item.state;
    e.prefix = prefix;
    e.day = item.day;
    e.found = item.row;
    return e;
}

/// The counter values skipped between @p prev and @p next (both of one
/// prefix, @p prev first), as a run written like @p next's number.
struct Gap
{
    qint64 first, last;
    int width;
};
std::optional<Gap> gapBetween(const Parsed& prev, const Parsed& next)
{
    Gap gap{prev.counter + 1, next.counter - 1, prev.width};
    // A new date part with a counter that is not higher started again.
    if (next.date != prev.date && next.counter <= prev.counter) {
        gap.first = 1;
        gap.width = next.width;
    }
    if (gap.first > gap.last)
        return std::nullopt;
    return gap;
}

std::optional<Entry> missingBetween(const Prefixes& prefixes, const Parsed& prev, const Parsed& next,
                                    const QDate& day)
{
    const std::optional<Gap> gap = gapBetween(prev, next);
    if (!gap)
        return std::nullopt;
    const auto [first, last, width] = *gap;
    const QString& prefix = prefixes.text(next.prefix);
    const auto write = [&](qint64 counter) {
        return ReceiptNoFormat::Write(prefix, next.date, counter, width);
    };
    Entry e;
    e.receiptNo = write(first);
    e.lastNo = first == last ? QString() : write(last);
    e.count = last - first + 1;
    e.state = State::Missing;
    e.prefix = prefixes.text(next.prefix);
    e.day = day;
    return e;
}

/// Where each prefix stood before the range: its highest number there.
void standBefore(const Parsed& p, QHash<int, Parsed>* out)
{
    auto it = out->find(p.prefix);
    if (it == out->end())
        out->insert(p.prefix, p);
    else if (it->date < p.date || (it->date == p.date && it->counter < p.counter))
        *it = p;
}

QString named(const QStringList& numbers)
{
    QString text = numbers.mid(0, kNamedInText).join(QStringLiteral("、"));
    if (numbers.size() > kNamedInText)
        text += QStringLiteral(" 等");
    return text;
}

void count(const Entry& e, qint64* issued, qint64* voided, qint64* deleted, qint64* missing)
{
    switch (e.state) {
    case State::Issued:
        *issued += e.count;
        break;
    case State::Voided:
        *voided += e.count;
        break;
    case State::Deleted:
        *deleted += e.count;
        break;
    case State::Missing:
        *missing += e.count;
        break;
    }
}

QList<Range> rangesOf(const QList<Entry>& entries)
{
    QList<Range> out;
    for (const Entry& e : entries) {
        if (out.isEmpty() || out.last().day != e.day ||
            (!out.last().prefix.isSharedWith(e.prefix) &&
             QString::compare(out.last().prefix, e.prefix, Qt::CaseInsensitive) != 0)) {
            Range r;
            r.prefix = e.prefix;
            r.day = e.day;
            r.first = e.receiptNo;
            out << r;
        }
        Range& r = out.last();
        r.last = e.lastNo.isEmpty() ? e.receiptNo : e.lastNo;
        count(e, &r.issued, &r.voided, &r.deleted, &r.missing);
        if (e.state == State::Voided)
            r.voidedNos << e.receiptNo;
        else if (e.state == State::Deleted)
            r.deletedNos << e.receiptNo;
        else if (e.state == State::Missing)
            r.missingNos << (e.lastNo.isEmpty() ? e.receiptNo : e.receiptNo + QStringLiteral("–") + e.lastNo);
    }
    return out;
}

// --- reading -------------------------------------------------------------

GridColumnSpec textColumn(const char* field, GridDataKind kind = GridDataKind::Text)
{
    GridColumnSpec spec;
    spec.field = QString::fromLatin1(field);
    spec.kind = kind;
    return spec;
}

GridColumnSpec column(const char* field, const char* caption, int width,
                      GridDataKind kind = GridDataKind::Text)
{
    GridColumnSpec spec = textColumn(field, kind);
    spec.caption = QString::fromUtf8(caption);
    spec.width = width;
    return spec;
}

bool load(const Db::Database& database, const Statement& statement, const QList<GridColumnSpec>& columns,
          std::shared_ptr<GridStore>* store, QString* error)
{
    GridLoadPlan plan;
    plan.columns = columns;
    GridLoadResult result = LoadGridRows(database, statement.sql, statement.params, plan);
    if (!result.store) {
        *error = result.error;
        return false;
    }
    *store = std::move(result.store);
    return true;
}

QStringList numbersOf(const GridStore& store)
{
    QStringList out;
    for (int row = 0; row < store.rowCount(); ++row)
        out << store.column(0).text(row);
    return out;
}

} // namespace

QString StateText(State state)
{
    switch (state) {
    case State::Issued:
        return QStringLiteral("已开");
    case State::Voided:
        return QStringLiteral("作废");
    case State::Deleted:
        return QStringLiteral("已删除");
    case State::Missing:
        break;
    }
    return QStringLiteral("缺号");
}

QString Range::text() const
{
    QString t = first == last ? first : first + QStringLiteral("–") + last;
    t += QStringLiteral(" 已开 %1 张").arg(issued);
    if (voided)
        t += QStringLiteral("，作废 %1 张（%2）").arg(voided).arg(named(voidedNos));
    if (deleted)
        t += QStringLiteral("，已删除 %1 张（%2）").arg(deleted).arg(named(deletedNos));
    if (missing)
        t += QStringLiteral("，缺号 %1 张（%2）").arg(missing).arg(named(missingNos));
    return t;
}

QString Register::totalsText() const
{
    return QStringLiteral("已开 %1 张，作废 %2 张，已删除 %3 张，缺号 %4 张；方案外号码 %5 张")
        .arg(issued)
        .arg(voided)
        .arg(deleted)
        .arg(missing)
        .arg(outside.size());
}

QList<GridColumnSpec> FoundColumns()
{
    GridColumnSpec total = textColumn("Total", GridDataKind::Money);
    total.displayFormat = QStringLiteral(",0.00"); // as the views show it
    return {textColumn("ReceiptNO"),
            textColumn("ReceiptDate"),
            textColumn("StudentName"),
            total,
            textColumn("Reason"),
            textColumn("Status"),
            textColumn("Deleted", GridDataKind::Integer),
            textColumn("Id", GridDataKind::Integer)};
}

std::optional<Found> Register::foundOf(const Entry& e) const
{
    if (e.found < 0 || !rows || e.found >= rows->rowCount())
        return std::nullopt;
    const auto text = [this, &e](int column) {
        const QString t = rows->column(column).text(e.found);
        return t;
    };
    Found f;
    f.receiptNo = text(kNo);
    f.receiptDate = text(kDate);
    f.studentName = text(kStudent);
    const GridColumnData& total = rows->column(kTotal);
    if (const quint32 entry = total.entry(e.found))
        f.total = Money::fromFen(total.integerValue(entry)).toText();
    f.reason = text(kReason);
    f.state = e.state;
    return f;
}

Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to, const QList<Found>& found,
               const QStringList& before, const QDate& today)
{
    const std::shared_ptr<GridStore> rows =
        StoreFromValues(FoundColumns(), int(found.size()), [&found](int row, int column) -> QVariant {
            const Found& f = found.at(row);
            switch (column) {
            case kNo:
                return f.receiptNo;
            case kDate:
                return f.receiptDate;
            case kStudent:
                return f.studentName;
            case kTotal:
                return f.total;
            case kReason:
                return f.reason;
            case kStatus:
                return StatusOfReceiptState(f.state == State::Voided ? ReceiptState::Void
                                                                     : ReceiptState::Issued);
            case kDeleted:
                return f.state == State::Deleted ? 1 : 0;
            default:
                return row;
            }
        });
    return Build(scheme, from, to, rows, before, today);
}

Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to,
               std::shared_ptr<const GridStore> rows, const QStringList& previous, const QDate& today)
{
    Register r;
    r.from = from;
    r.to = to;
    r.rows = std::move(rows);
    const GridStore& found = *r.rows;
    Prefixes prefixes;
    const ReceiptNoFormat format(scheme);
    const Parser parse{format, &prefixes};
    const auto inRange = [&from, &to](const QDate& day) { return day >= from && day <= to; };
    std::vector<Item> items;
    items.reserve(size_t(found.rowCount()) + 1);
    QHash<int, Parsed> start; // where each prefix stood before the range
    // Numbers of no scheme, by the number in small letters: their place in
    // r.outside and the weight of the find kept there.
    QHash<QString, std::pair<int, qint64>> outsideAt;
    const GridColumnData& noColumn = found.column(kNo);
    const GridColumnData& dateColumn = found.column(kDate);
    const GridColumnData& statusColumn = found.column(kStatus);
    const GridColumnData& deletedColumn = found.column(kDeleted);
    const GridColumnData& idColumn = found.column(kId);
    // Each Status text is read once: whether it names a void receipt.
    std::vector<quint8> voidEntry(size_t(statusColumn.entryCount()));
    for (quint32 e = 0; e < quint32(voidEntry.size()); ++e)
        voidEntry[e] =
            ReceiptStateFromStatus(QString::fromUtf8(statusColumn.entryText(e))) == ReceiptState::Void;
    QString number;
    // The numbers of the lines are kept in one block of text that the
    // register holds, not one allocation each.
    r.numberText.reserve(noColumn.searchArena().size());
    const auto numberOf = [&noColumn, &r, &number](int row) {
        setText(&number, noColumn.entryText(noColumn.entry(row)));
        const qsizetype at = r.numberText.size();
        if (r.numberText.capacity() < at + number.size())
            return number; // (not ASCII, longer than read)
        r.numberText += number;
        return QString::fromRawData(r.numberText.constData() + at, number.size());
    };
    for (int row = 0; row < found.rowCount(); ++row) {
        Item item{{}, kStoredWeight, {}, row, State::Issued};
        if (deletedColumn.integerValue(deletedColumn.entry(row)) != 0) {
            item.state = State::Deleted;
            item.weight = idColumn.integerValue(idColumn.entry(row));
        } else if (voidEntry[statusColumn.entry(row)]) {
            item.state = State::Voided;
        }
        const QDate receiptDate = receiptDay(dateColumn.entryText(dateColumn.entry(row)));
        setText(&number, noColumn.entryText(noColumn.entry(row)));
        if (const std::optional<Parsed> p = parse(number)) {
            // A number's own date part says which day it belongs to,
            // whatever date the receipt carries.
            item.parsed = *p;
            item.day = p->date.isValid() ? p->date : receiptDate;
            if (inRange(item.day))
                items.push_back(item);
            else if (item.day < from)
                standBefore(*p, &start);
            continue;
        }
        if (!inRange(receiptDate))
            continue;
        item.day = receiptDate;
        const QString key = number.toLower();
        const auto it = outsideAt.find(key);
        if (it == outsideAt.end()) {
            outsideAt.insert(key, {int(r.outside.size()), item.weight});
            r.outside << entryOf(item, numberOf(row), QString());
        } else if (item.weight > it->second) {
            r.outside[it->first] = entryOf(item, numberOf(row), QString());
            it->second = item.weight;
        }
    }
    for (const QString& before : previous) {
        if (const std::optional<Parsed> p = parse(before); p && !(p->date.isValid() && p->date >= from))
            standBefore(*p, &start);
    }
    // Today the counter tells how far the scheme got: what lies between the
    // last number and the next one was skipped.
    if (today.isValid() && inRange(today)) {
        if (const std::optional<Parsed> p = parse(format.Compose(today)))
            items.push_back({*p, kNextWeight, today, -1, State::Missing});
    }
    const std::vector<int> ranks = prefixes.ranks();
    std::sort(items.begin(), items.end(), [&ranks](const Item& a, const Item& b) {
        if (precedes(ranks, a.parsed, b.parsed))
            return true;
        if (precedes(ranks, b.parsed, a.parsed))
            return false;
        return a.weight < b.weight;
    });
    // The same number twice stands side by side now, the find that counts
    // last: one of them is kept.
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (kept > 0 && sameNumber(items[kept - 1].parsed, items[i].parsed))
            items[kept - 1] = items[i];
        else
            items[kept++] = items[i];
    }
    items.resize(kept);
    // Each number, and before it the counter values skipped since the one
    // before (the scheme's next number is no receipt: only the values it
    // ran past since the last number count, as missing).
    const auto walk = [&](const auto& onGap, const auto& onNumber) {
        const Parsed* prev = nullptr;
        for (const Item& item : items) {
            if (!prev || prev->prefix != item.parsed.prefix) {
                const auto it = start.constFind(item.parsed.prefix);
                prev = it == start.cend() ? nullptr : &*it;
            }
            const bool next = item.row < 0;
            if (prev && (!next || item.parsed.counter > prev->counter))
                onGap(*prev, item);
            if (!next)
                onNumber(item);
            prev = &item.parsed;
        }
    };
    // The lines are counted first: a year of them is not moved in memory.
    qsizetype lines = 0;
    walk([&lines](const Parsed& prev, const Item& item) { lines += gapBetween(prev, item.parsed) ? 1 : 0; },
         [&lines](const Item&) { ++lines; });
    r.entries.reserve(lines);
    walk(
        [&](const Parsed& prev, const Item& item) {
            if (std::optional<Entry> gap = missingBetween(prefixes, prev, item.parsed, item.day))
                r.entries << std::move(*gap);
        },
        [&](const Item& item) {
            r.entries << entryOf(item, numberOf(item.row), prefixes.text(item.parsed.prefix));
        });
    std::sort(r.outside.begin(), r.outside.end(),
              [](const Entry& a, const Entry& b) { return a.receiptNo < b.receiptNo; });
    r.ranges = rangesOf(r.entries);
    for (const QList<Entry>* list : {&r.entries, &r.outside}) {
        for (const Entry& e : *list)
            count(e, &r.issued, &r.voided, &r.deleted, &r.missing);
    }
    return r;
}

Statements StatementsFor(const NumberingScheme& scheme, const QDate& from, const QDate& to)
{
    // Receipts are found by their date and, with a date part, by their
    // numbers of those days: a receipt dated the day before its number
    // belongs to its number's day. The numbers of the scheme's own prefix
    // run in order of their days, so the index of the numbers finds them.
    const QString begin = SqlDialect::DayStart(from);
    const QString end = SqlDialect::DayEnd(to);
    QString byDay = QStringLiteral("ReceiptDate between ? and ?");
    SqlParams days = {begin, end};
    const QString firstNo = scheme.preCustom + ReceiptNoFormat::DatePart(from);
    if (scheme.preDate) {
        byDay = QLatin1Char('(') + byDay + QStringLiteral(" or (ReceiptNO >= ? and ReceiptNO < ?))");
        days << firstNo << scheme.preCustom + ReceiptNoFormat::DatePart(to.addDays(1));
    }
    // Receipts and deletions in the columns of FoundColumns().
    Statements out;
    out.found = {QStringLiteral("select ReceiptNO, ReceiptDate, StudentName, Total, VoidReason as Reason, "
                                "Status, 0 as Deleted, null as Id\n"
                                " from   tb_ReceiptMain\n where  ") +
                     byDay +
                     QStringLiteral("\n union all\n"
                                    "select ReceiptNO, ReceiptDate, StudentName, Total, Reason, '', 1, Id\n"
                                    " from   tb_ReceiptLog\n where  Action = ? and ") +
                     byDay,
                 days + SqlParams{kDeletedAction} + days};
    const QString last = QStringLiteral("\n order  by %1 desc limit %2");
    out.before = {
        {QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptDate < ?") +
             last.arg(QStringLiteral("ReceiptDate")).arg(kNumbersBefore),
         {begin}},
        {QStringLiteral("select ReceiptNO from tb_ReceiptLog where Action = ? and ReceiptDate < ?") +
             last.arg(QStringLiteral("ReceiptDate")).arg(kNumbersBefore),
         {kDeletedAction, begin}}};
    // The scheme's own numbers of the days before, by number.
    if (scheme.preDate)
        out.before.append({QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptNO >= ? and "
                                          "ReceiptNO < ?") +
                               last.arg(QStringLiteral("ReceiptNO")).arg(kNumbersBefore),
                           {scheme.preCustom, firstNo}});
    return out;
}

bool Read(const Db::Database& database, const QDate& from, const QDate& to, Register* out, QString* error)
{
    NumberingScheme scheme;
    {
        Db::ScopedConnection::Options options;
        options.readOnly = true;
        Db::ScopedConnection connection(database, options);
        if (!connection.isOpen()) {
            *error = connection.errorText();
            return false;
        }
        if (!ReadNumberingScheme(connection.database(), &scheme, error))
            return false;
    }
    const Statements statements = StatementsFor(scheme, from, to);
    std::shared_ptr<GridStore> found;
    if (!load(database, statements.found, FoundColumns(), &found, error))
        return false;
    QStringList before;
    for (const Statement& statement : statements.before) {
        std::shared_ptr<GridStore> numbers;
        if (!load(database, statement, {textColumn("ReceiptNO")}, &numbers, error))
            return false;
        before += numbersOf(*numbers);
    }
    *out = Build(scheme, from, to, std::move(found), before, Clock::Today());
    return true;
}

QList<GridColumnSpec> RangeColumns()
{
    return {column("Prefix", "前缀", 70),
            column("Day", "日期", 100),
            column("FirstNO", "起始号", 130),
            column("LastNO", "终止号", 130),
            column("Issued", "已开", 70, GridDataKind::Integer),
            column("Voided", "作废", 70, GridDataKind::Integer),
            column("Deleted", "已删除", 70, GridDataKind::Integer),
            column("Missing", "缺号", 70, GridDataKind::Integer),
            column("Text", "说明", 600)};
}

QList<GridColumnSpec> NumberColumns()
{
    GridColumnSpec total = column("Total", "合计金额", 110, GridDataKind::Money);
    total.displayFormat = QStringLiteral(",0.00");
    GridColumnSpec date = column("ReceiptDate", "开据日期", 150);
    date.dateTime = true;
    return {column("Prefix", "前缀", 70),
            column("Day", "日期", 100),
            column("ReceiptNO", "收据编号", 130),
            column("LastNO", "至", 130),
            column("Count", "张数", 60, GridDataKind::Integer),
            column("State", "状态", 70),
            date,
            column("StudentName", "学生姓名", 100),
            total,
            column("Reason", "原因", 300)};
}

QList<GridColumnSpec> OutsideColumns()
{
    QList<GridColumnSpec> out;
    for (const GridColumnSpec& c : NumberColumns()) {
        if (c.field != QLatin1String("Prefix") && c.field != QLatin1String("LastNO") &&
            c.field != QLatin1String("Count"))
            out << c;
    }
    return out;
}

namespace {

template <typename Row> using Getter = QVariant (*)(const Register&, const Row&);

// Consecutive rows mostly share their day: its text is made once for them.
QString dayText(const QDate& day)
{
    thread_local QDate last;
    thread_local QString text;
    if (day != last || text.isNull()) {
        last = day;
        text = day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return text;
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A text of the receipt or deletion behind an entry; none for a missing number.
QVariant detail(const Register& r, const Entry& e, QString Found::*field)
{
    const std::optional<Found> f = r.foundOf(e);
    return f ? textOrNull(*f.*field) : QVariant();
}

// How each column is read from a row, looked up once per column rather
// than once per cell.
Getter<Range> rangeGetter(const QString& field)
{
    static const QHash<QString, Getter<Range>> getters = {
        {QStringLiteral("Prefix"), [](const Register&, const Range& r) { return QVariant(r.prefix); }},
        {QStringLiteral("Day"), [](const Register&, const Range& r) { return QVariant(dayText(r.day)); }},
        {QStringLiteral("FirstNO"), [](const Register&, const Range& r) { return QVariant(r.first); }},
        {QStringLiteral("LastNO"), [](const Register&, const Range& r) { return QVariant(r.last); }},
        {QStringLiteral("Issued"), [](const Register&, const Range& r) { return QVariant(r.issued); }},
        {QStringLiteral("Voided"), [](const Register&, const Range& r) { return QVariant(r.voided); }},
        {QStringLiteral("Deleted"), [](const Register&, const Range& r) { return QVariant(r.deleted); }},
        {QStringLiteral("Missing"), [](const Register&, const Range& r) { return QVariant(r.missing); }},
        {QStringLiteral("Text"), [](const Register&, const Range& r) { return QVariant(r.text()); }},
    };
    return getters.value(field);
}

Getter<Entry> entryGetter(const QString& field)
{
    static const QHash<QString, Getter<Entry>> getters = {
        {QStringLiteral("Prefix"), [](const Register&, const Entry& e) { return QVariant(e.prefix); }},
        {QStringLiteral("Day"), [](const Register&, const Entry& e) { return QVariant(dayText(e.day)); }},
        {QStringLiteral("ReceiptNO"), [](const Register&, const Entry& e) { return QVariant(e.receiptNo); }},
        {QStringLiteral("LastNO"), [](const Register&, const Entry& e) { return textOrNull(e.lastNo); }},
        {QStringLiteral("Count"), [](const Register&, const Entry& e) { return QVariant(e.count); }},
        {QStringLiteral("State"),
         [](const Register&, const Entry& e) { return QVariant(StateText(e.state)); }},
        {QStringLiteral("ReceiptDate"),
         [](const Register& r, const Entry& e) { return detail(r, e, &Found::receiptDate); }},
        {QStringLiteral("StudentName"),
         [](const Register& r, const Entry& e) { return detail(r, e, &Found::studentName); }},
        {QStringLiteral("Total"),
         [](const Register& r, const Entry& e) { return detail(r, e, &Found::total); }},
        {QStringLiteral("Reason"),
         [](const Register& r, const Entry& e) { return detail(r, e, &Found::reason); }},
    };
    return getters.value(field);
}

template <typename Row>
QList<Getter<Row>> gettersOf(const QList<GridColumnSpec>& columns, Getter<Row> (*getter)(const QString&))
{
    QList<Getter<Row>> out;
    for (const GridColumnSpec& c : columns)
        out << getter(c.field);
    return out;
}

template <typename Row>
std::shared_ptr<GridStore> storeOf(const Register& r, const QList<Row>& rows,
                                   const QList<GridColumnSpec>& columns,
                                   Getter<Row> (*getter)(const QString&))
{
    const QList<Getter<Row>> get = gettersOf(columns, getter);
    return StoreFromValues(columns, int(rows.size()), [&](int row, int column) {
        return get.at(column) ? get.at(column)(r, rows.at(row)) : QVariant();
    });
}

template <typename Row>
RowSet rowSetOf(const Register& r, const QString& name, const QList<Row>& rows,
                const QList<GridColumnSpec>& columns, Getter<Row> (*getter)(const QString&))
{
    const QList<Getter<Row>> get = gettersOf(columns, getter);
    RowSet set{name, {}, {}};
    for (const GridColumnSpec& c : columns)
        set.fields << c.field;
    for (const Row& row : rows) {
        QVariantList values;
        for (const Getter<Row>& g : get)
            values << (g ? g(r, row) : QVariant());
        set.rows << values;
    }
    return set;
}

} // namespace

std::shared_ptr<GridStore> RangeStore(const Register& r, const QList<GridColumnSpec>& columns)
{
    return storeOf(r, r.ranges, columns, rangeGetter);
}

// The columns of a number line are filled straight from what was read: a
// year of numbers is a few hundred thousand lines.
std::shared_ptr<GridStore> NumberStore(const Register& r, const QList<GridColumnSpec>& columns)
{
    auto store = std::make_shared<GridStore>(columns);
    const int lines = int(r.entries.size());
    std::vector<quint32> foundRows; // each line's row read; none for missing numbers
    foundRows.reserve(size_t(lines));
    for (const Entry& e : r.entries)
        foundRows.push_back(e.found >= 0 ? quint32(e.found) : GridColumnData::kNoRow);
    const GridColumnData* readNumbers = r.rows ? &r.rows->column(kNo) : nullptr;
    for (int c = 0; c < store->columnCount(); ++c) {
        const QString field = store->field(c);
        GridColumnData& column = store->column(c);
        // Date, student, total and reason are the rows read, as they were read.
        const int source = r.rows && field.compare(QLatin1String("ReceiptNO"), Qt::CaseInsensitive) != 0
                               ? r.rows->columnOfField(field)
                               : -1;
        if (source >= 0 && r.rows->column(source).kind() == column.kind()) {
            store->gatherColumn(c, r.rows->column(source), foundRows);
            continue;
        }
        // A text repeated from the line before (a prefix, a day, a state) is
        // converted once.
        QString lastText;
        QByteArray lastUtf8;
        const auto appendText = [&](const QString& text) {
            if (text.isEmpty()) {
                column.appendNull();
                return;
            }
            if (!text.isSharedWith(lastText) || lastText.isNull()) {
                lastText = text;
                lastUtf8 = text.toUtf8();
            }
            column.appendText(lastUtf8.constData(), int(lastUtf8.size()));
        };
        for (const Entry& e : r.entries) {
            if (field == QLatin1String("Prefix")) {
                appendText(e.prefix);
            } else if (field == QLatin1String("Day")) {
                appendText(dayText(e.day));
            } else if (field == QLatin1String("ReceiptNO")) {
                if (e.found >= 0 && readNumbers) {
                    const QByteArrayView number = readNumbers->entryText(readNumbers->entry(e.found));
                    column.appendText(number.data(), int(number.size()));
                } else {
                    const QByteArray number = e.receiptNo.toUtf8();
                    column.appendText(number.constData(), int(number.size()));
                }
            } else if (field == QLatin1String("LastNO")) {
                appendText(e.lastNo);
            } else if (field == QLatin1String("Count")) {
                column.appendInteger(e.count);
            } else if (field == QLatin1String("State")) {
                appendText(StateText(e.state));
            } else {
                column.appendNull();
            }
        }
        column.finish();
    }
    store->finishGathered(lines);
    return store;
}

std::shared_ptr<GridStore> OutsideStore(const Register& r, const QList<GridColumnSpec>& columns)
{
    return storeOf(r, r.outside, columns, entryGetter);
}

QString TemplateFile()
{
    return DataPath(QStringLiteral("Report/收据号登记.fr3"));
}

QList<RowSet> PrintData(const Register& r)
{
    RowSet head{QStringLiteral("h"),
                {QStringLiteral("Title"), QStringLiteral("Period"), QStringLiteral("Totals"),
                 QStringLiteral("Issued"), QStringLiteral("Voided"), QStringLiteral("Deleted"),
                 QStringLiteral("Missing"), QStringLiteral("Outside"), QStringLiteral("Printed")},
                {}};
    head.rows << QVariantList{QStringLiteral("收据号登记"),
                              r.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
                                  r.to.toString(QStringLiteral("yyyy-MM-dd")),
                              r.totalsText(),
                              r.issued,
                              r.voided,
                              r.deleted,
                              r.missing,
                              qint64(r.outside.size()),
                              Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
    return {head, rowSetOf(r, QStringLiteral("r"), r.ranges, RangeColumns(), rangeGetter),
            rowSetOf(r, QStringLiteral("o"), r.outside, OutsideColumns(), entryGetter)};
}

} // namespace NumberRegister
