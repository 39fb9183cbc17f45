/*
 * Prints a dataset as aligned columns on a ReportCanvas. printHeader measures the average letter
 * width that layRow uses to space the columns; before the first header, 2 mm is assumed. print
 * walks the dataset's cursor from the first row and keeps, for each printed field, its last x
 * position, its type and a running Money total. The totals line is then printed at those
 * positions.
 */
#include "reporting/columnlistreport.h"

#include "common/formats.h"
#include "common/masks.h"
#include "common/money.h"
#include "data/dataset/dataset.h"

#include <QGuiApplication>

#include <cmath>
#include <optional>
#include <vector>

namespace velto {

namespace {

bool rightJustified(const Field &field)
{
    return field.alignment().testFlag(Qt::AlignRight);
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt;
}

// Rounds value × Money::Scale to the nearest whole raw unit, so float columns add up exactly.
Money floatAsMoney(double value)
{
    return Money::fromRaw(std::llround(value * Money::Scale));
}

} // namespace

ColumnListReport::ColumnListReport(DataSet &dataSet, QList<int> fields)
    : fourDecimals([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }),
      m_dataSet(dataSet), m_fields(std::move(fields))
{
}

// For example, a display width of 5 with the label "Quantidade" gives 10 letters.
int ColumnListReport::columnWidth(const Field &field)
{
    return std::max(field.displayWidth(), int(field.displayLabel().size()));
}

// Lays the columns out from the left margin: a right-justified column is printed at its right
// edge, any other at its left edge, with 1 mm between columns. `cell(field, x, right)` prints.
template <typename Cell>
void ColumnListReport::layRow(ReportCanvas &canvas, Cell cell)
{
    // Example: margin 10, letter width 2, right-justified 5-letter column: printed at x 20, and
    // the next column starts at 21.
    double x = canvas.marginLeft();
    for (int index : m_fields) {
        const Field &field = m_dataSet.field(index);
        const double width = columnWidth(field) * m_letterWidth;
        if (rightJustified(field)) {
            x += width;
            cell(field, x, true);
        } else {
            cell(field, x, false);
            x += width;
        }
        x += 1;
    }
}

void ColumnListReport::printHeader(ReportCanvas &canvas)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, in the canvas's units.
    m_letterWidth = canvas.textWidth(alphabet) / alphabet.size();
    layRow(canvas, [&](const Field &field, double x, bool right) {
        if (right)
            canvas.printRight(x, field.displayLabel());
        else
            canvas.printLeft(x, field.displayLabel());
    });
    canvas.rule(0.7);
    canvas.newLine();
}

void ColumnListReport::print(ReportCanvas &canvas)
{
    // The vectors are indexed by field index, not by column order. A field that was never printed,
    // or any field when the dataset has no rows, keeps an empty type and gets no total.
    const std::size_t count = std::size_t(m_dataSet.fieldCount());
    std::vector<double> position(count, 0);
    std::vector<Money> total(count);
    std::vector<std::optional<FieldType>> type(count);

    m_dataSet.first();
    while (!m_dataSet.eof()) {
        layRow(canvas, [&](const Field &field, double x, bool right) {
            const std::size_t i = std::size_t(field.index());
            position[i] = x;
            type[i] = field.type();
            QString text;
            if (right) {
                switch (field.type()) {
                case FieldType::Float:
                    if (!field.isNull())
                        text = formatFixed(floatAsMoney(field.asFloat()).raw(), 4, u",##0.0000");
                    // Float values are added as rounded Money so their sum keeps a fixed number of
                    // decimals.
                    total[i] += floatAsMoney(field.asFloat());
                    break;
                case FieldType::Money: {
                    const QString format = field.def().displayFormat;
                    if (!field.isNull())
                        text = field.asMoney().format(format.isEmpty() ? QStringLiteral(",##0.00") : format);
                    total[i] += field.asMoney();
                    break;
                }
                default:
                    text = field.displayText();
                    // numbers add up; a right-justified text or date column counts its rows
                    total[i] += isIntegerType(field.type()) ? Money::fromUnits(field.asInteger()) : Money::fromUnits(1);
                    break;
                }
                canvas.printRight(x, text);
                return;
            }
            if (field.displayLabel() == QLatin1String("CNPJ/CPF")) {
                text = masks::formatDocument(field.asString());
            } else {
                text = field.displayText();
                // The edit mask is applied only when both the text and the mask are non-empty.
                const QString mask = field.def().editMask;
                if (!text.isEmpty() && !mask.isEmpty())
                    text = masks::apply(mask, text);
            }
            total[i] += Money::fromUnits(1);
            canvas.printLeft(x, text);
        });
        m_dataSet.next();
        // Moves down only between rows. Fewer than 3 lines left starts a new page, so the last row
        // is followed directly by the rule.
        if (!m_dataSet.eof()) {
            if (canvas.linesLeft() >= 3)
                canvas.newLine();
            else
                canvas.newPage();
        }
    }
    canvas.rule(0.7);
    canvas.newLine();

    // Asked once per print. An empty function counts as false and gives two decimals.
    const bool decimals4 = fourDecimals && fourDecimals();
    for (std::size_t i = 0; i < count; ++i) {
        if (!type[i])
            continue;
        switch (*type[i]) {
        case FieldType::Float:
        case FieldType::Money:
            canvas.printRight(position[i], total[i].format(decimals4 ? u",##0.0000" : u",##0.00"));
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            // Integer and count totals were stored as whole units, so dividing by Scale gives the
            // count back.
            canvas.printRight(position[i], formatInteger(total[i].raw() / Money::Scale, u",##0"));
            break;
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Boolean:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            canvas.printLeft(position[i], formatInteger(total[i].raw() / Money::Scale, u",##0"));
            break;
        case FieldType::Memo:
            break;
        }
    }
}

} // namespace velto
