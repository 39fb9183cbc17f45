#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace velto {

// An exact amount with four decimals, kept as ten-thousandths: every stored price, value and
// balance travels as this type, never as a double.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromUnits(qint64 units) { return Money(units * Scale); }

    constexpr qint64 raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }

    constexpr auto operator<=>(const Money &) const = default;

    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money operator+(Money o) const { return Money(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return Money(m_raw - o.m_raw); }
    constexpr Money operator*(qint64 quantity) const { return Money(m_raw * quantity); }
    constexpr Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }

    // Brazilian text: optional sign, "." between thousands (in groups of three) and ","
    // before the decimals; blanks around are ignored. More than four decimals are rounded,
    // a half going to the even digit. Empty or malformed text, or an amount out of range,
    // gives nothing.
    static std::optional<Money> parse(QStringView text);

    // Text in one of the program's number formats: ",##0.00" (shown), "0.00" (edited),
    // ",##0.0000", ",#0.00" and the like. A "," in the integer part groups thousands with
    // "."; "0" is a digit always written, "#" one written only when needed; the decimal
    // separator is ",". Cutting decimals rounds a half away from zero, as displays do.
    QString format(QStringView pattern = u",##0.00") const;

    // This amount times rate / 100, rounded to four decimals with a half going to the even
    // digit: the net price of an edition is price.percent(100 - discount).
    Money percent(Money rate) const;

    // part / whole × 100 rounded to four decimals (half to even); nothing when whole is 0.
    static std::optional<Money> percentage(Money part, Money whole);

    // The whole units of this amount, the decimals cut off (towards zero).
    constexpr Money truncated() const { return Money(m_raw - m_raw % Scale); }

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};

constexpr Money operator*(qint64 quantity, Money m) { return m * quantity; }

} // namespace velto

Q_DECLARE_METATYPE(velto::Money)
