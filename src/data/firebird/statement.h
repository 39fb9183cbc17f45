#pragma once

#include "common/money.h"
#include "data/firebird/column.h"
#include "data/firebird/namedparameters.h"
#include "data/firebird/rowsink.h"
#include "data/firebird/typedvalue.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird { class IResultSet; }

namespace velto::fb {

class Connection;
class Cursor;
class Error;
class Transaction;

// A statement prepared once and run many times. Parameters are written ":NAME"; each distinct
// name is one value, and positional values fill the distinct names in order of first
// appearance. PSQL (EXECUTE BLOCK, DDL with bodies) runs exactly as written.
// The statement is prepared at its first use and again, by itself, after a reconnection.
class Statement
{
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const;
    // Distinct parameter names in order of first appearance ("" for an unnamed "?").
    const QStringList &parameterNames() const;

    void setValue(const QString &name, const QVariant &value);   // Error for an unknown name
    void setValue(int index, const QVariant &value) { valueAt(index) = value; }
    void setValue(int index, QVariant &&value) { valueAt(index) = std::move(value); }
    // A text given as UTF-8 (as a dataset keeps it), which then travels as it is; bytes that
    // are not well-formed UTF-8 go as the text they decode to, as any text would.
    void setText(int index, QByteArrayView utf8);
    // Values given in their own types, each travelling as its QVariant would (an integer as a
    // qlonglong, money as velto::Money), written straight into the statement's message while
    // it is laid out for them: no QVariant per value of thousands of rows. An invalid date is
    // null.
    void setNull(int index) { typedAt(index).kind = TypedValue::Kind::Null; }
    void setInteger(int index, qint64 value) { setTyped(index, TypedValue::Kind::Integer, value); }
    void setMoney(int index, Money value) { setTyped(index, TypedValue::Kind::Money, value.raw()); }
    void setDouble(int index, double value)
    {
        TypedValue &v = typedAt(index);
        v.kind = TypedValue::Kind::Double;
        v.real = value;
    }
    void setDate(int index, QDate value)
    {
        if (value.isValid())
            setTyped(index, TypedValue::Kind::Date, value.toJulianDay());
        else
            setNull(index);
    }
    // The value set at `index` (a text set as UTF-8 as its QString, an integer as a qlonglong;
    // null when none was set).
    QVariant value(int index) const;
    // Exactly one value per distinct parameter, in order; Error otherwise.
    void setValues(const QVariantList &values);
    void setValues(QVariantList &&values);
    void clearValues();

    void prepare(Transaction &transaction);
    void prepare();                             // in a short transaction of its own
    bool isPrepared() const;
    const QList<Column> &columns();             // prepares when needed
    bool returnsRows();                         // a SELECT (has a cursor)
    // The server's plan, as the statement was prepared (prepares when needed).
    QString plan();

    void execute(Transaction &transaction);
    void execute();                             // in a unit of work of its own
    // The rows the last execute() inserted, updated or deleted (asked of the server only when
    // wanted: it costs a round trip).
    qint64 rowsAffected();
    // The values of INSERT ... RETURNING or EXECUTE PROCEDURE from the last execute().
    const QVariantList &returned() const;

    // Runs a query and hands every row to the sink; a statement without a cursor hands it the
    // row its RETURNING or EXECUTE PROCEDURE gave (a sink of raw rows gets it as the client
    // left it, and returned() stays empty).
    void fetch(Transaction &transaction, RowSink &sink);
    void fetch(RowSink &sink);                  // in a read-only transaction of its own

private:
    friend class Cursor;
    struct Prepared;
    // The query's result set, opened in the transaction with the values bound; the sink has
    // been given the columns.
    Firebird::IResultSet *openResultSet(Transaction &transaction, RowSink &sink);
    // Hands the sink up to maxRows rows (every row when negative), stopping early once the
    // deadline passed; returns how many, and whether the last row was read.
    int readRows(Firebird::IResultSet *cursor, Transaction &transaction, RowSink &sink, qsizetype maxRows,
                 QDeadlineTimer deadline, bool &atEnd);
    void ensurePrepared(Transaction &transaction);
    // Executes a prepared statement that has no cursor; its RETURNING values are read into
    // returned() when asked.
    void run(Transaction &transaction, bool readReturned);
    void bindInput(Transaction &transaction);
    // The value of a parameter to be set (Error for an index out of range): set in place for
    // every value of thousands of rows.
    QVariant &valueAt(qsizetype index)
    {
        if (index >= 0 && index < m_values.size() && !m_valuesCleared) [[likely]] {
            m_typed[std::size_t(index)].kind = TypedValue::Kind::None;
            return m_values[index];
        }
        return valueAtChecked(index);
    }
    QVariant &valueAtChecked(qsizetype index);
    // The same for a value given in its type; the QVariant at `index` no longer counts.
    TypedValue &typedAt(qsizetype index)
    {
        if (index < 0 || index >= m_values.size() || m_valuesCleared) [[unlikely]]
            valueAtChecked(index);
        return m_typed[std::size_t(index)];
    }
    void setTyped(int index, TypedValue::Kind kind, qint64 integer)
    {
        TypedValue &v = typedAt(index);
        v.kind = kind;
        v.integer = integer;
    }
    // The value at `index` as the rest of the program knows it (plainValue, variantOf).
    QVariant plainValueAt(qsizetype index) const;
    // Typed values given their QVariants, for what works the message's layout out.
    void typedAsVariants();
    void forgetTyped();   // every value back to its QVariant
    void checkIndex(qsizetype index) const;   // Error for an index out of range
    [[noreturn]] void rethrow(const Error &e);

    Connection &m_connection;
    NamedParameters m_parsed;
    QVariantList m_values;
    std::vector<TypedValue> m_typed;   // per value: its type when given in it
    bool m_valuesCleared = false;   // every value is null, whatever m_values still holds
    QVariantList m_returned;
    std::unique_ptr<Prepared> m_prepared;
};

} // namespace velto::fb
