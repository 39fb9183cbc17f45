#pragma once

#include <QString>

namespace velto::fb {

class Connection;
class Transaction;

// The next value of a generator, e.g. nextValue(c, "SEQ_NOTA").
qint64 nextValue(Connection &connection, const QString &generator);
qint64 nextValue(Transaction &transaction, const QString &generator);
// The next key of a table from its generator SEQ_<TABLE>.
qint64 nextKey(Connection &connection, const QString &table);
// The generator's current value, unchanged.
qint64 currentValue(Connection &connection, const QString &generator);
// Sets the generator so that the next value is value + 1.
void setGenerator(Connection &connection, const QString &generator, qint64 value);

} // namespace velto::fb
