#pragma once

#include <QString>

namespace velto::fb {

class Connection;
class Transaction;

// The next value of a generator, e.g. nextValue(c, "SEQ_NOTA").
qint64 nextValue(Connection &connection, const QString &generator);
qint64 nextValue(Transaction &transaction, const QString &generator);
// `count` (1 or more) values of a generator taken in one step, for as many new rows: the first
// of them, the others following it. What a row never uses stays a gap.
qint64 takeValues(Connection &connection, const QString &generator, qint64 count);
qint64 takeValues(Transaction &transaction, const QString &generator, qint64 count);
// The next key of a table from its generator SEQ_<TABLE>.
qint64 nextKey(Connection &connection, const QString &table);
// The generator's current value, unchanged.
qint64 currentValue(Connection &connection, const QString &generator);
// Sets the generator so that the next value is value + 1.
void setGenerator(Connection &connection, const QString &generator, qint64 value);

} // namespace velto::fb
