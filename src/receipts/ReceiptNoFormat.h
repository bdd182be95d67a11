#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

/// The receipt numbering scheme kept in tb_ReceiptNO: custom prefix, an
/// optional "yyMMdd" date part and a counter of digits that keeps its width.
struct NumberingScheme
{
    QString preCustom;
    bool preDate = true;
    QString beginNum;
};

/// How receipt numbers are written, in one place: composing the next
/// number, taking a number apart, and the counter after this one. The
/// editor, the numbering dialog's preview, the save and the register of
/// numbers all go through it, so they cannot disagree on what a number of
/// the scheme looks like.
///
/// A number of the scheme is a prefix, then (when the scheme has one) the
/// six digits of a valid date "yyMMdd" of this century, then the counter's
/// digits in the scheme's width: as wide as the stored counter, wider only
/// when it grew past it (no leading zero then), narrower only when the
/// stored counter has no leading zero (it may have grown since). Without a
/// date part the prefix must be the scheme's own; with one the date marks
/// where the prefix ends, so numbers of an earlier prefix are recognised too.
/// Prefixes compare without letter case, as receipt numbers do.
class ReceiptNoFormat
{
public:
    explicit ReceiptNoFormat(NumberingScheme scheme);

    const NumberingScheme& scheme() const { return m_scheme; }

    /// "yyMMdd" of @p day.
    static QString DatePart(const QDate& day);

    /// The number the scheme gives out next on @p day: prefix, the date part
    /// when the scheme has one, the counter as stored.
    QString Compose(const QDate& day) const;

    /// Whether @p number is the one the scheme gives out next on @p day
    /// (letter case aside).
    bool IsNext(const QString& number, const QDate& day) const;

    /// A number taken apart.
    struct Parts
    {
        qsizetype prefixLength = 0; ///< the prefix is the number's first prefixLength characters
        bool ownPrefix = false;     ///< the prefix is the scheme's own
        QDate day;                  ///< of the date part; invalid without one
        qint64 counter = 0;
        int width = 0; ///< digits the counter is written with
    };
    /// Takes @p number apart; nullopt for a number the scheme did not give
    /// out (typed by hand, say).
    std::optional<Parts> Parse(QStringView number) const;

    /// @p prefix, the date part of @p day (when valid), and @p counter
    /// written with at least @p width digits: how a number of the scheme
    /// that was never stored is named.
    static QString Write(QStringView prefix, const QDate& day, qint64 counter, int width);

    /// The counter plus one, keeping its width: "001" → "002", "999" →
    /// "1000", "2147483647" → "2147483648". nullopt when the text is empty
    /// or not all digits 0-9.
    static std::optional<QString> NextCounter(const QString& counter);

private:
    bool parseTail(QStringView rest, Parts* p) const;

    NumberingScheme m_scheme;
    int m_width = 0;             ///< digits of the stored counter
    bool m_mayBeNarrower = false; ///< the stored counter has no leading zero
};
