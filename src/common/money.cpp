#include "common/money.h"

#include "common/formats.h"

#include <limits>

namespace velto {

namespace {

using Wide = __int128;

// num / den rounded to the nearest integer, an exact half going to the even neighbour.
Wide divideHalfEven(Wide num, Wide den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide q = num / den;
    Wide r = num % den;
    if (r == 0)
        return q;
    const bool negative = r < 0;
    const Wide twice = (negative ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

bool fitsRaw(Wide v)
{
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

// The plain form most amounts come in: an optional sign, digits, and an optional comma with at
// most four decimals, nothing else and not too long to overflow. Read in one pass; any other
// text is left to the general reading.
std::optional<qint64> plainRaw(QStringView text)
{
    const QChar *c = text.data();
    const QChar *end = c + text.size();
    bool negative = false;
    if (c != end && (*c == u'-' || *c == u'+')) {
        negative = *c == u'-';
        ++c;
    }
    // Counted before each digit is taken: more digits than these would overflow the sum.
    constexpr int kWholeDigits = 14, kDecimals = 4;
    qint64 units = 0;
    int wholeDigits = 0;
    for (; c != end && c->unicode() >= u'0' && c->unicode() <= u'9'; ++c) {
        if (++wholeDigits > kWholeDigits)
            return std::nullopt;
        units = units * 10 + (c->unicode() - u'0');
    }
    qint64 fraction = 0;
    int decimals = 0;
    if (c != end && *c == u',') {
        for (++c; c != end && c->unicode() >= u'0' && c->unicode() <= u'9'; ++c) {
            if (++decimals > kDecimals)
                return std::nullopt;
            fraction = fraction * 10 + (c->unicode() - u'0');
        }
    }
    if (c != end || wholeDigits + decimals == 0)
        return std::nullopt;
    for (int i = decimals; i < kDecimals; ++i)
        fraction *= 10;
    const qint64 raw = units * Money::Scale + fraction;
    return negative ? -raw : raw;
}

} // namespace

std::optional<Money> Money::parse(QStringView text)
{
    if (const std::optional<qint64> raw = plainRaw(text))
        return Money(*raw);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1).trimmed();
    }

    const qsizetype comma = text.indexOf(u',');
    const QStringView whole = comma < 0 ? text : text.left(comma);
    const QStringView decimals = comma < 0 ? QStringView() : text.mid(comma + 1);
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;

    // Thousands separators are accepted only where they belong, so "1.5" is refused
    // rather than read as fifteen.
    Wide units = 0;
    if (whole.contains(u'.')) {
        const auto groups = whole.split(u'.');
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype len = groups[i].size();
            if ((i == 0 && (len < 1 || len > 3)) || (i > 0 && len != 3))
                return std::nullopt;
        }
    }
    for (QChar c : whole) {
        if (c == u'.')
            continue;
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
        if (units > std::numeric_limits<qint64>::max() / Scale)
            return std::nullopt;
    }

    Wide fraction = 0;
    Wide fractionScale = 1;
    for (QChar c : decimals) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        if (fractionScale > Wide(1) << 100)   // digits far past any meaning
            continue;
        fraction = fraction * 10 + (c.unicode() - u'0');
        fractionScale *= 10;
    }

    Wide raw = units * Scale + divideHalfEven(fraction * Scale, fractionScale);
    if (negative)
        raw = -raw;
    if (!fitsRaw(raw))
        return std::nullopt;
    return Money(qint64(raw));
}

QString Money::format(QStringView pattern) const
{
    return formatFixed(m_raw, 4, pattern);
}

Money Money::percent(Money rate) const
{
    const Wide product = Wide(m_raw) * rate.m_raw;
    return Money(qint64(divideHalfEven(product, Wide(100) * Scale)));
}

std::optional<Money> Money::percentage(Money part, Money whole)
{
    if (whole.m_raw == 0)
        return std::nullopt;
    const Wide raw = divideHalfEven(Wide(part.m_raw) * 100 * Scale, whole.m_raw);
    if (!fitsRaw(raw))
        return std::nullopt;
    return Money(qint64(raw));
}

} // namespace velto
