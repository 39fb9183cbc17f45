#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <compare>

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

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};

constexpr Money operator*(qint64 quantity, Money m) { return m * quantity; }

} // namespace velto

Q_DECLARE_METATYPE(velto::Money)
