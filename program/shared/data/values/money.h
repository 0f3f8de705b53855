#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// An amount of money held exactly, as whole ten-thousandths of a yuan in 64
// bits, so that sums never drift as sums of doubles do. Rounding takes a half
// to the even neighbour. Arithmetic saturates at the range instead of
// overflowing; amounts read from text or numbers are checked against the
// range first, so a real shop never reaches it.
class Money
{
public:
    static constexpr qint64 unitsPerYuan = 10000;
    // A hundred thousand billion yuan either way.
    static constexpr qint64 maxUnits = qint64(100000000000000) * unitsPerYuan;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static Money yuan(qint64 whole);

    // A number, rounded half-even to ten-thousandths; nothing when it is not
    // finite or out of range.
    static std::optional<Money> fromDouble(double value);
    // `value` in whole ten-thousandths, taken from its shortest decimal text
    // (0.1 is exactly 1000), a half to the even neighbour; nothing when it is
    // not finite or beyond 1e30. For sums wider than an amount (quantities).
    static std::optional<__int128> tenThousandthsOf(double value);
    // A stored or imported amount ("12.5", "1,000.25", " 3 ", read as
    // Convert::toNumber does); nothing when the text is not a number. Typed
    // boxes are read by NumberBox.
    static std::optional<Money> fromText(const QString &text);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const;

    Money roundedToYuan() const;
    Money roundedToCents() const;

    // The amount times a factor (a quantity, a discount rate), rounded
    // half-even to ten-thousandths.
    Money times(double factor) const;
    // The amount times numerator / denominator, exactly, then rounded
    // half-even to ten-thousandths: a percent is (rate, 100), another
    // amount as a factor is (its units, unitsPerYuan). Nothing changes in a
    // double on the way, so an exact half stays a half. A denominator of 0
    // gives 0.
    Money timesRatio(qint64 numerator, qint64 denominator) const;

    // Plain text: no grouping, no trailing zeros ("12.5", "3", "0", "-0.25").
    QString toString() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    Money roundedTo(qint64 step) const;

    qint64 m_units = 0;
};
