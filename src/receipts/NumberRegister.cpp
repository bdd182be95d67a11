#include "receipts/NumberRegister.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlDialect.h"
#include "grid/GridLoader.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptVoid.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <optional>

namespace NumberRegister {

namespace {

// Counters longer than this are no counters the scheme gave out (and would
// not fit in a whole number).
constexpr int kMaxCounterDigits = 18;
// A range's text names this many numbers of a kind, then "等".
constexpr int kNamedInText = 10;
// The numbers before the range read to find where each prefix stood.
constexpr int kNumbersBefore = 500;

using ReceiptVoid::kVoidStatus;
const QString& kDeletedAction = ReceiptLog::kDeleted;

/// A number taken apart by the scheme.
struct Parsed
{
    int prefix = -1; ///< its place in Prefixes
    QDate date;      ///< of the date part (invalid without one)
    qint64 counter = 0;
    int width = 0; ///< digits the counter was written with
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

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// "yyMMdd" as the scheme writes it: the year of this century.
QDate datePartDate(QStringView six)
{
    if (six.size() != 6 || !allDigits(six))
        return QDate();
    return QDate(2000 + six.left(2).toInt(), six.mid(2, 2).toInt(), six.mid(4, 2).toInt());
}

/// How wide the scheme writes its counter: as the stored counter, wider
/// only once it grew past that width, narrower only when the stored counter
/// shows no leading zero (it may have grown since).
struct Width
{
    int digits = 0;
    bool mayBeNarrower = false;

    explicit Width(const QString& beginNum)
        : digits(int(beginNum.size())),
          mayBeNarrower(beginNum.size() > 1 && beginNum.front() != QLatin1Char('0'))
    {
    }

    bool fits(QStringView counter) const
    {
        if (counter.size() == digits)
            return true;
        if (counter.size() > digits)
            return counter.front() != QLatin1Char('0') || counter.size() == 1;
        return mayBeNarrower;
    }
};

/// The date part (when the scheme has one) and the counter of @p rest.
bool parseTail(QStringView rest, bool withDate, const Width& width, Parsed* p)
{
    if (withDate) {
        if (rest.size() < 7)
            return false;
        p->date = datePartDate(rest.left(6));
        if (!p->date.isValid())
            return false;
        rest = rest.mid(6);
    }
    if (!allDigits(rest) || rest.size() > kMaxCounterDigits || !width.fits(rest))
        return false;
    p->counter = rest.toLongLong();
    p->width = int(rest.size());
    return true;
}

/// Takes numbers apart by one scheme.
struct Parser
{
    const NumberingScheme& scheme;
    Width width;
    Prefixes* prefixes;

    std::optional<Parsed> operator()(const QString& number) const
    {
        Parsed p;
        const QStringView text(number);
        qsizetype prefixSize = scheme.preCustom.size();
        if (!number.startsWith(scheme.preCustom, Qt::CaseInsensitive) ||
            !parseTail(text.mid(prefixSize), scheme.preDate, width, &p)) {
            if (!scheme.preDate)
                return std::nullopt;
            // Another prefix: what stands before the digits the number ends with.
            prefixSize = text.size();
            while (prefixSize > 0 && text.at(prefixSize - 1).isDigit() &&
                   text.at(prefixSize - 1).unicode() < 128)
                --prefixSize;
            if (!parseTail(text.mid(prefixSize), true, width, &p))
                return std::nullopt;
        }
        p.prefix = prefixes->find(text.left(prefixSize));
        return p;
    }
};

struct Item
{
    const Found* found;
    Parsed parsed;
    QDate day;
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

// The day of a "yyyy-MM-dd HH:mm:ss" text.
QDate receiptDay(const QString& receiptDate)
{
    if (receiptDate.size() < 10)
        return QDate();
    const QStringView text(receiptDate);
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

Entry entryOf(const QList<Found>& found, const Found& f, const QString& prefix, const QDate& day)
{
    Entry e;
    e.receiptNo = f.receiptNo;
    e.state = f.state;
    e.prefix = prefix;
    e.day = day;
    e.found = int(&f - found.constData());
    return e;
}

/// The counter values skipped between @p prev and @p next (both of one
/// prefix, @p prev first), as a run written like @p next's number.
std::optional<Entry> missingBetween(const Prefixes& prefixes, const Parsed& prev, const Parsed& next,
                                    const QDate& day)
{
    qint64 first = prev.counter + 1;
    int width = prev.width;
    // A new date part with a counter that is not higher started again.
    if (next.date != prev.date && next.counter <= prev.counter) {
        first = 1;
        width = next.width;
    }
    const qint64 last = next.counter - 1;
    if (first > last)
        return std::nullopt;
    const QString head = prefixes.text(next.prefix) +
                         (next.date.isValid() ? next.date.toString(QStringLiteral("yyMMdd")) : QString());
    const auto write = [&](qint64 counter) {
        return head + QString::number(counter).rightJustified(width, QLatin1Char('0'));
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
QHash<int, Parsed> lastBefore(const Parser& parse, const QStringList& numbers)
{
    QHash<int, Parsed> out;
    for (const QString& number : numbers) {
        const std::optional<Parsed> p = parse(number);
        if (!p)
            continue;
        auto it = out.find(p->prefix);
        if (it == out.end())
            out.insert(p->prefix, *p);
        else if (it->date < p->date || (it->date == p->date && it->counter < p->counter))
            *it = *p;
    }
    return out;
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

/// Whether a number found again takes the place of @p earlier, as found
/// before it (stored numbers come first): a number both stored and deleted
/// was stored again and counts as stored; of several deletions of one
/// number the last counts.
bool replaces(const Found& earlier)
{
    return earlier.state == State::Deleted;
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

bool load(const Db::Database& database, const QString& sql, const SqlParams& params,
          const QList<GridColumnSpec>& columns, std::shared_ptr<GridStore>* store, QString* error)
{
    GridLoadPlan plan;
    plan.columns = columns;
    GridLoadResult result = LoadGridRows(database, sql, params, plan);
    if (!result.store) {
        *error = result.error;
        return false;
    }
    *store = std::move(result.store);
    return true;
}

/// The rows of a store read as Found: number, date, student, total, reason
/// and (at @p stateColumn) the receipt's Status.
void appendFound(const GridStore& store, State state, int stateColumn, QList<Found>* out)
{
    const QByteArray voidStatus = kVoidStatus.toUtf8();
    for (int row = 0; row < store.rowCount(); ++row) {
        Found f;
        f.receiptNo = store.column(0).text(row);
        f.receiptDate = store.column(1).text(row);
        f.studentName = store.column(2).text(row);
        f.total = store.column(3).text(row);
        f.reason = store.column(4).text(row);
        f.state = state;
        if (stateColumn >= 0 &&
            store.column(stateColumn).entryText(store.column(stateColumn).entry(row)) == voidStatus)
            f.state = State::Voided;
        out->append(f);
    }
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

Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to, QList<Found> found,
               const QStringList& before)
{
    Register r;
    r.from = from;
    r.to = to;
    r.found = std::move(found);
    const QList<Found>& all = r.found;
    Prefixes prefixes;
    const Parser parse{scheme, Width(scheme.beginNum), &prefixes};
    std::vector<Item> items;
    items.reserve(size_t(all.size()));
    QHash<QString, int> outsideAt; // numbers of no scheme, in small letters
    for (const Found& f : all) {
        if (const std::optional<Parsed> p = parse(f.receiptNo)) {
            const QDate day = p->date.isValid() ? p->date : receiptDay(f.receiptDate);
            items.push_back({&f, *p, day});
            continue;
        }
        const QString key = f.receiptNo.toLower();
        const auto it = outsideAt.constFind(key);
        if (it == outsideAt.cend()) {
            outsideAt.insert(key, int(r.outside.size()));
            r.outside << entryOf(all, f, QString(), receiptDay(f.receiptDate));
        } else if (r.outside.at(*it).state == State::Deleted) { // as replaces()
            r.outside[*it] = entryOf(all, f, QString(), receiptDay(f.receiptDate));
        }
    }
    const QHash<int, Parsed> start = lastBefore(parse, before);
    const std::vector<int> ranks = prefixes.ranks();
    // A stable sort: a number found twice keeps the order found in.
    std::stable_sort(items.begin(), items.end(),
                     [&ranks](const Item& a, const Item& b) { return precedes(ranks, a.parsed, b.parsed); });
    // The same number twice stands side by side now: one of them is kept.
    std::vector<Item> distinct;
    distinct.reserve(items.size());
    for (const Item& item : items) {
        if (!distinct.empty() && sameNumber(distinct.back().parsed, item.parsed)) {
            if (replaces(*distinct.back().found))
                distinct.back() = item;
            continue;
        }
        distinct.push_back(item);
    }
    r.entries.reserve(qsizetype(distinct.size()) + 64);
    const Parsed* prev = nullptr;
    for (const Item& item : distinct) {
        if (!prev || prev->prefix != item.parsed.prefix) {
            const auto it = start.constFind(item.parsed.prefix);
            prev = it == start.cend() ? nullptr : &*it;
        }
        if (prev) {
            if (std::optional<Entry> gap = missingBetween(prefixes, *prev, item.parsed, item.day))
                r.entries << *gap;
        }
        r.entries << entryOf(all, *item.found, prefixes.text(item.parsed.prefix), item.day);
        prev = &item.parsed;
    }
    std::sort(r.outside.begin(), r.outside.end(),
              [](const Entry& a, const Entry& b) { return a.receiptNo < b.receiptNo; });
    r.ranges = rangesOf(r.entries);
    for (const QList<Entry>* list : {&r.entries, &r.outside}) {
        for (const Entry& e : *list)
            count(e, &r.issued, &r.voided, &r.deleted, &r.missing);
    }
    return r;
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
    const QString begin = SqlDialect::DayStart(from);
    const QString end = SqlDialect::DayEnd(to);
    const QList<GridColumnSpec> columns = {
        textColumn("ReceiptNO"),   textColumn("ReceiptDate"),
        textColumn("StudentName"), textColumn("Total", GridDataKind::Money),
        textColumn("Reason"),      textColumn("Status")};
    std::shared_ptr<GridStore> stored, deleted, storedBefore, deletedBefore;
    const bool ok =
        load(
            database,
            QStringLiteral("select ReceiptNO, ReceiptDate, StudentName, Total, VoidReason as Reason, Status\n"
                           " from   tb_ReceiptMain\n where  ReceiptDate between ? and ?"),
            {begin, end}, columns, &stored, error) &&
        load(database,
             QStringLiteral("select ReceiptNO, ReceiptDate, StudentName, Total, Reason\n"
                            " from   tb_ReceiptLog\n where  Action = ? and ReceiptDate between ? and ?\n"
                            " order  by Id"),
             {kDeletedAction, begin, end}, columns.mid(0, 5), &deleted, error) &&
        load(database,
             QStringLiteral("select ReceiptNO from tb_ReceiptMain where ReceiptDate < ?\n"
                            " order  by ReceiptDate desc limit %1")
                 .arg(kNumbersBefore),
             {begin}, columns.mid(0, 1), &storedBefore, error) &&
        load(database,
             QStringLiteral("select ReceiptNO from tb_ReceiptLog where Action = ? and ReceiptDate < ?\n"
                            " order  by ReceiptDate desc limit %1")
                 .arg(kNumbersBefore),
             {kDeletedAction, begin}, columns.mid(0, 1), &deletedBefore, error);
    if (!ok)
        return false;
    QList<Found> found;
    found.reserve(stored->rowCount() + deleted->rowCount());
    appendFound(*stored, State::Issued, 5, &found);
    appendFound(*deleted, State::Deleted, -1, &found);
    *out = Build(scheme, from, to, std::move(found), numbersOf(*storedBefore) + numbersOf(*deletedBefore));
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
    const Found* f = r.foundOf(e);
    return f ? textOrNull(f->*field) : QVariant();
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

std::shared_ptr<GridStore> NumberStore(const Register& r, const QList<GridColumnSpec>& columns)
{
    return storeOf(r, r.entries, columns, entryGetter);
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
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
    return {head, rowSetOf(r, QStringLiteral("r"), r.ranges, RangeColumns(), rangeGetter),
            rowSetOf(r, QStringLiteral("o"), r.outside, OutsideColumns(), entryGetter)};
}

} // namespace NumberRegister
