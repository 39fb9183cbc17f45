#pragma once

#include "data/firebird/column.h"

#include <QList>
#include <QVariant>

#include <QByteArrayView>

#include <span>
#include <vector>

namespace velto::fb {

namespace message { struct Field; struct BlobContext; }

// A fetched row as the client library left it, read without a QVariant per value. Each
// accessor is for the column types it names and a value that is not null.
class RawRow
{
public:
    RawRow(const std::vector<message::Field> &fields, const unsigned char *buffer, const message::BlobContext &blobs)
        : m_fields(fields), m_buffer(buffer), m_blobs(blobs) {}

    bool isNull(int column) const;
    bool isText(int column) const;             // Char or VarChar in a character set, not bytes
    qint64 integer(int column) const;          // SmallInt, Integer, BigInt
    qint64 moneyRaw(int column) const;         // Numeric, in ten-thousandths (half even)
    double real(int column) const;             // Float, Double
    bool boolean(int column) const;
    // Char and VarChar as UTF-8; a CHAR without its padding beyond the declared width.
    QByteArrayView text(int column) const;
    qint64 julianDay(int column) const;        // Date
    int msecsOfDay(int column) const;          // Time
    qint64 timestampMsecs(int column) const;   // Timestamp: Julian day * 86400000 + ms of the day
    QVariant value(int column) const;          // any type, as the layer reads it otherwise

private:
    friend class KeptRows;
    const std::vector<message::Field> &m_fields;
    const unsigned char *m_buffer;
    const message::BlobContext &m_blobs;
};

// Receives the rows of a query. The layer writes each fetched row's values straight into the
// storage addRow() hands out (one QVariant per column), so rows are never copied on the way.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void begin(const QList<Column> &columns) { Q_UNUSED(columns) }
    virtual std::span<QVariant> addRow() = 0;
    // A sink that keeps values in its own form takes every row through addRawRow() instead.
    virtual bool wantsRawRows() const { return false; }
    virtual void addRawRow(const RawRow &row) { Q_UNUSED(row) }
    virtual void end() {}
};

// Raw rows kept as the client left them and handed to another sink later, in one go: keeping
// a row costs one copy of its bytes while the connection waits on the server. For rows without
// blobs (a blob is read in the transaction it came in), from statements that stay prepared
// until the rows are handed on.
class KeptRows : public RowSink
{
public:
    static bool canKeep(const QList<Column> &columns);   // no blob among them

    void begin(const QList<Column> &columns) override { m_columns = columns; }
    std::span<QVariant> addRow() override { return {}; }   // rows come raw
    bool wantsRawRows() const override { return true; }
    void addRawRow(const RawRow &row) override;
    // The sink gets the columns, every row kept, in order, and the end.
    void handTo(RowSink &sink) const;

private:
    struct Kept
    {
        const std::vector<message::Field> *fields;
        std::size_t at;
    };
    QList<Column> m_columns;
    std::vector<Kept> m_rows;
    std::vector<unsigned char> m_bytes;
    const std::vector<message::Field> *m_lastFields = nullptr;
    std::size_t m_lastLength = 0;
};

// The whole result in memory, for the small queries of the program.
struct QueryResult : RowSink
{
    QList<Column> columns;
    QList<QList<QVariant>> rows;

    void begin(const QList<Column> &cols) override { columns = cols; rows.clear(); }
    std::span<QVariant> addRow() override
    {
        rows.append(QList<QVariant>(columns.size()));
        return {rows.last().data(), size_t(columns.size())};
    }

    bool isEmpty() const { return rows.isEmpty(); }
    int columnIndex(const QString &alias) const;
    // The first row's value of a column (by alias), null when there is no row.
    QVariant value(const QString &alias) const;
};

} // namespace velto::fb
