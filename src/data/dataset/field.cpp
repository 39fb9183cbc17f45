/*
 * Field turns the dataset's value for one column into typed results and texts, and sends writes
 * back through the dataset. Most reads pass a converting lambda to DataSet::withFieldValue.
 * Integer and money reads first try storedWhole, which reads the whole number straight from the
 * stored column when the current row's value lies there. Text goes out through formatFieldValue
 * and comes in through parseFieldText, with the getText and setText hooks taking precedence when
 * they are set. Every write ends in DataSet::setFieldValue, so the dataset's own checks run on it.
 */
#include "data/dataset/field.h"

#include "data/dataset/fieldvalue.h"

#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"

namespace velto {

Field::Field(DataSet *dataSet, int index, FieldDef def)
    : m_dataSet(dataSet), m_index(index), m_def(std::move(def))
{
}

int Field::displayWidth() const
{
    // A width set in the definition wins; otherwise one is picked from the type.
    if (m_def.displayWidth > 0)
        return m_def.displayWidth;
    switch (m_def.type) {
    case FieldType::String:
    // std::max keeps a text field of size 0 at width 1 rather than 0.
    case FieldType::FixedChar: return std::max(m_def.size, 1);
    case FieldType::Memo: return 30;
    case FieldType::Boolean: return 5;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: return 19;
    // Integer, LargeInt, Float and Money all fall here and get 10.
    default: return 10;
    }
}

Qt::Alignment Field::alignment() const
{
    // An empty flag set means none was given, so numeric types go right and all others go left.
    if (m_def.alignment)
        return m_def.alignment;
    return isNumericType(m_def.type) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant Field::value() const
{
    return m_dataSet->fieldValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_dataSet->fieldOldValue(m_index);
}

QString Field::asString() const
{
    return defaultText(false);
}

std::optional<qint64> Field::storedWhole() const
{
    // Only these types are kept as one whole number per cell; every other type takes the QVariant
    // path in the caller.
    switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Money: break;
    default: return std::nullopt;
    }
    const DataSet::ValueSource s = m_dataSet->valueSource(m_index);
    // A held value, or no source at all, leaves no stored row to read in place.
    if (s.held || s.none)
        return std::nullopt;
    const Column &column = m_dataSet->storedColumn(m_index);
    // A null cell also returns nothing, so the caller reads the null through withFieldValue
    // instead.
    if (column.isNull(s.row))
        return std::nullopt;
    // For Money this is the raw count of ten-thousandths, not whole units.
    return column.intAt(s.row);
}

qint64 Field::asInteger() const
{
    // calculated fields read a stored row's numbers, row after row
    if (const std::optional<qint64> whole = storedWhole())
        return m_def.type == FieldType::Money ? *whole / Money::Scale : *whole;
    // The fallback used for edit buffers and nulls, with the same rules through integerOf.
    return m_dataSet->withFieldValue(m_index, [this](const QVariant &v) { return integerOf(v); });
}

qint64 Field::integerOf(const QVariant &v) const
{
    // Money truncates toward zero: raw 123456 with a scale of ten thousand gives 12, and raw
    // -123456 gives -12.
    if (heldTypeId(v) == moneyTypeId())
        return v.value<Money>().raw() / Money::Scale;
    return wholeNumber(v);
}

double Field::asFloat() const
{
    // Money is divided as a double, so raw 123456 reads as 12.3456.
    return m_dataSet->withFieldValue(m_index, [](const QVariant &v) {
        if (heldTypeId(v) == moneyTypeId())
            return double(v.value<Money>().raw()) / Money::Scale;
        return v.toDouble();
    });
}

Money Field::asMoney() const
{
    // A Money column already holds ten-thousandths and is taken as raw; an integer column holds
    // whole units.
    if (const std::optional<qint64> whole = storedWhole())
        return m_def.type == FieldType::Money ? Money::fromRaw(*whole) : Money::fromUnits(*whole);
    return m_dataSet->withFieldValue(m_index, [this](const QVariant &v) -> Money {
        // A null gives a default-constructed Money.
        if (v.isNull())
            return {};
        if (heldTypeId(v) == moneyTypeId())
            return v.value<Money>();
        // Rounded to the nearest ten-thousandth: 1.23456 times 10000 is 12345.6, which qRound64
        // makes raw 12346.
        if (m_def.type == FieldType::Float)
            return Money::fromRaw(qRound64(v.toDouble() * Money::Scale));
        // Any other type is read as whole units.
        return Money::fromUnits(v.toLongLong());
    });
}

QDate Field::asDate() const
{
    return m_dataSet->withFieldValue(m_index, [](const QVariant &v) {
        // A date-time value gives only its date part; asTime below takes its time part the same
        // way.
        return heldTypeId(v) == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    });
}

QTime Field::asTime() const
{
    return m_dataSet->withFieldValue(m_index, [](const QVariant &v) {
        return heldTypeId(v) == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
    });
}

QDateTime Field::asDateTime() const
{
    return m_dataSet->withFieldValue(m_index, [](const QVariant &v) { return v.toDateTime(); });
}

bool Field::asBoolean() const
{
    return m_dataSet->withFieldValue(m_index, [](const QVariant &v) { return v.toBool(); });
}

bool Field::isNull() const
{
    return m_dataSet->fieldIsNull(m_index);
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(m_index, value);
}

QString Field::defaultText(bool display) const
{
    return m_dataSet->withFieldValue(m_index, [&](const QVariant &v) { return defaultTextOf(v, display); });
}

QString Field::defaultTextOf(const QVariant &v, bool display) const
{
    // without an edit format, money is edited with every decimal it has
    QString format = display ? m_def.displayFormat : m_def.editFormat;
    // Only the edit text of Money gets this default; a display without a format falls to
    // formatFieldValue's "0.00".
    if (!display && format.isEmpty() && m_def.type == FieldType::Money)
        format = QStringLiteral("0.####");
    return formatFieldValue(v, m_def.type, format);
}

QString Field::displayText() const
{
    // A getText hook replaces the default text entirely; editText below follows the same rule.
    return getText ? getText(*this, true) : defaultText(true);
}

QString Field::editText() const
{
    return getText ? getText(*this, false) : defaultText(false);
}

void Field::setEditText(const QString &text)
{
    // The check comes before any hook, so a setText hook never runs for a read-only or calculated
    // field.
    if (m_def.readOnly || m_def.kind == FieldKind::Calculated)
        throw DataError(QStringLiteral("O campo '%1' não pode ser modificado").arg(displayLabel()));
    if (setText)
        setText(*this, text);
    else
        setDefaultText(text);
}

void Field::setDefaultText(const QString &text)
{
    // parseFieldText throws DataError on bad text before setValue runs, so the field keeps its old
    // value.
    setValue(parseFieldText(text, m_def.type));
}

void Field::focusControl()
{
    // The dataset's signal carries this field, so whatever edits it can take the focus.
    emit m_dataSet->focusRequested(this);
}

} // namespace velto
