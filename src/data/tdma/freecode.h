#pragma once

#include <QList>
#include <QString>

namespace velto::fb {
class Statement;
class Transaction;
} // namespace velto::fb

namespace velto::dm {

// A value of an insert left to be a copy of another one: an own number left empty takes the
// code, an edition's cover number left empty takes the edition's own number.
struct Follower
{
    int value;    // its place in the insert's values
    int leader;   // the place of the value it copies
};

// The highest CODIGO of `table` plus one, as `transaction` sees it.
qint64 nextFreeCode(fb::Transaction &transaction, const QString &table);

// Runs `insert`, its values set, whose CODIGO (the value at `code`) was the highest plus one
// of `table` when its row was posted. When another workstation stored that code meanwhile,
// the next free one is taken and the insert runs again, a bounded number of times; the
// failed statement alone is undone and the transaction goes on. Each follower that still held
// its leader's value takes the leader's new one, so the row's own numbers follow the code
// finally stored. A code another workstation holds without committing, past the time the
// insert waits for it, fails as a lock time-out, for the unit of work to run again. Any other
// failure goes on to the caller. Returns whether the code was taken again (the row's values
// are then no longer those stored).
bool insertWithFreeCode(fb::Transaction &transaction, const QString &table, fb::Statement &insert, int code,
                        const QList<Follower> &followers = {});

} // namespace velto::dm
