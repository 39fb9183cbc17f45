#pragma once

#include "data/dataset/chunkedvector.h"
#include "data/dataset/fieldtype.h"

#include <QByteArrayView>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace velto {

using RowId = std::uint32_t;

// The values of one field for every stored row, kept in the narrowest native form (text as
// UTF-8 in shared blocks), so a row costs about what its data weighs, not a QVariant per cell.
class Column
{
public:
    explicit Column(FieldType type);

    FieldType type() const { return m_type; }
    std::size_t size() const { return m_nulls.size(); }

    void appendNull();
    // A row's value appended at once, as the rows of a read are (setInt and the others of the
    // new row, without writing it null first).
    void appendInt(qint64 value);
    void appendFloat(double value);
    void appendText(QByteArrayView utf8);
    void appendText(QStringView text);
    // Any value setValue takes, appended at once; one that does not convert throws, its
    // cell appended null.
    void appendValue(const QVariant &value);
    bool isNull(RowId row) const { return m_nulls[row] != 0; }
    void setNull(RowId row);

    // Integer, LargeInt, Boolean, Money (ten-thousandths), Date (Julian day), Time (ms of the
    // day), DateTime (Julian day * 86400000 + ms of the day).
    qint64 intAt(RowId row) const;
    void setInt(RowId row, qint64 value);
    double floatAt(RowId row) const { return m_f64[row]; }
    void setFloat(RowId row, double value);
    QByteArrayView textAt(RowId row) const;   // UTF-8, valid until the next write
    void setText(RowId row, QByteArrayView utf8);
    void setText(RowId row, QStringView text);

    QVariant value(RowId row) const;
    // Throws DataError when it does not convert; a value of the column's usual type (a
    // field's own, or what the database gives) goes straight in.
    void setValue(RowId row, const QVariant &value);

    // Nulls first; text compared by code point, optionally folding case.
    int compare(RowId a, RowId b, bool caseInsensitive) const;
    bool equal(RowId a, RowId b) const;   // compare() == 0 without the order
    void copyCell(RowId from, RowId to);
    // A cell of another column of the same type; a text equal to the one held is left in place.
    void copyCellFrom(const Column &source, RowId from, RowId to);

    std::size_t memoryBytes() const;
    // No rows; the room of the first blocks is kept for the rows of the next read, up to a
    // page of rows, so a closed dataset holds little.
    void clearRows();
    static constexpr std::size_t KeptRows = 256;

private:
    void appendStorage();
    void setNormalized(RowId row, const QVariant &normalized);   // of the form normalizeValue gives
    char *placeText(RowId row, std::size_t length);   // room for the row's text of that many bytes

    FieldType m_type;
    ChunkedVector<std::uint8_t> m_nulls;
    ChunkedVector<qint32> m_i32;
    ChunkedVector<qint64> m_i64;
    ChunkedVector<double> m_f64;
    ChunkedVector<std::uint8_t> m_u8;
    // text: per cell (block << 40 | offset << 24 | length) into m_blocks
    ChunkedVector<quint64> m_textRef;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    static constexpr std::size_t kNoBlock = std::size_t(-1);
    std::size_t m_fillBlock = kNoBlock;
    std::size_t m_blockUsed = 0;
};

int compareUtf8(QByteArrayView a, QByteArrayView b, bool caseInsensitive);

// The text case-folded as the case-insensitive comparison folds it, appended as UTF-8: the
// bytes of two folded texts order as compareUtf8 orders the texts, ignoring case.
void appendFolded(QByteArrayView utf8, std::vector<char> &out);

} // namespace velto
