/*
 * Reads and moves Firebird generators through one-row SELECTs against RDB$DATABASE, every
 * generator name first checked and quoted by quotedName before it enters the SQL text. The
 * Connection overloads run their query without a transaction of the caller's, and the Transaction
 * overloads run it inside the given one, on that transaction's connection. takeValues reserves a
 * whole block of values with a single GEN_ID step, through a statement the connection prepares and
 * keeps, so repeated imports reuse one prepared text per generator.
 */
#include "data/firebird/generators.h"

#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

#include <QRegularExpression>

namespace velto::fb {

namespace {

// A generator name goes into the SQL text, so it must be a plain identifier; it is quoted.
QString quotedName(const QString &name)
{
    // A letter, then up to 30 letters, digits, underscores or dollar signs (31 characters at
    // most); a name with a quote, a space or a dot throws before any SQL is built.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!plain.match(name).hasMatch())
        throw Error(QStringLiteral("Nome de generator inválido: %1").arg(name));
    // Upper-cased because a quoted identifier is case-sensitive: "seq_nota" becomes "SEQ_NOTA",
    // the form a name declared unquoted is stored in.
    return u'"' + name.toUpper() + u'"';
}

qint64 single(Connection &connection, Transaction *transaction, const QString &sql)
{
    Statement s(connection, sql);
    QueryResult r;
    if (transaction)
        s.fetch(*transaction, r);
    else
        s.fetch(r);
    // RDB$DATABASE has one row, so the SELECT yields one row of one column; its first cell is the
    // value.
    return r.rows.first().first().toLongLong();
}

} // namespace

qint64 nextValue(Connection &connection, const QString &generator)
{
    return single(connection, nullptr,
                  QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(quotedName(generator)));
}

qint64 nextValue(Transaction &transaction, const QString &generator)
{
    return single(transaction.connection(), &transaction,
                  QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(quotedName(generator)));
}

namespace {

qint64 firstOf(Connection &connection, Transaction *transaction, const QString &generator, qint64 count)
{
    if (count < 1)
        throw Error(QStringLiteral("Quantidade de valores inválida: %1").arg(count));
    // prepared once: an import takes its keys this way on every run
    const PreparedStatement s = connection.prepared(
        QStringLiteral("SELECT GEN_ID(%1, CAST(:N AS BIGINT)) FROM RDB$DATABASE").arg(quotedName(generator)));
    s->setValues({count});
    QueryResult r;
    if (transaction)
        s->fetch(*transaction, r);
    else
        s->fetch(r);
    // GEN_ID adds `count` and returns the new value, so the block starts count - 1 below it: a
    // generator at 100 asked for 5 goes to 105, and 101 is returned, the block being 101 to 105.
    return r.rows.first().first().toLongLong() - count + 1;
}

} // namespace

qint64 takeValues(Connection &connection, const QString &generator, qint64 count)
{
    return firstOf(connection, nullptr, generator, count);
}

qint64 takeValues(Transaction &transaction, const QString &generator, qint64 count)
{
    return firstOf(transaction.connection(), &transaction, generator, count);
}

qint64 nextKey(Connection &connection, const QString &table)
{
    // The table name is appended as given; quotedName upper-cases it, so "nota" reads generator
    // SEQ_NOTA.
    return nextValue(connection, QStringLiteral("SEQ_") + table);
}

qint64 currentValue(Connection &connection, const QString &generator)
{
    // An increment of 0 returns the current value without advancing the generator.
    return single(connection, nullptr,
                  QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(quotedName(generator)));
}

void setGenerator(Connection &connection, const QString &generator, qint64 value)
{
    // The value goes into the DDL text as a decimal number; the statement runs on the connection
    // without a transaction of the caller's.
    connection.execute(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(quotedName(generator)).arg(value));
}

} // namespace velto::fb
