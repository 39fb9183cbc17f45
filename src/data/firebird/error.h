#pragma once

#include "common/error.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace velto::fb {

// A failure of the database or of the server: the server's full text (the constraint name
// included, e.g. "PK_NOTA"), its SQLCODE and the GDS codes of the status vector. One of the
// program's errors: whoever handles velto::Error handles it, its text shown as it stands.
class Error : public velto::Error
{
public:
    Error(QString message, int sqlCode = 0, QList<qint64> gdsCodes = {});

    // Built from a status vector of the client library.
    static Error fromStatus(const intptr_t *status);

    int sqlCode() const { return m_sqlCode; }
    qint64 gdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    const QList<qint64> &gdsCodes() const { return m_gdsCodes; }
    bool hasGdsCode(qint64 code) const { return m_gdsCodes.contains(code); }

    // The attachment is gone (network failure, server shut down, attachment killed).
    bool isConnectionLost() const;
    // Worth running the unit of work again: an update conflict or a lock time-out.
    bool isTransient() const;
    // A primary or unique key refused the row (the constraint's name is in the text).
    bool isUniqueViolation() const;

    // The same failure with `line` above its text (what it means to the user, in Portuguese).
    Error withFirstLine(const QString &line) const;
    // The server's own text, without the lines the program put above it.
    const QString &serverMessage() const { return m_serverMessage; }

    // The same failure, said to have happened while a transaction was open (its work is lost).
    Error inTransaction() const;
    bool isLostInTransaction() const { return m_lostInTransaction; }

    // The same failure with a Portuguese first line above the server's text where the server
    // refused what the statement sent: a value against a CHECK rule of the table, a text with
    // characters the database cannot store, a text longer than its column (each text named
    // from `values`, the statement's, where they show it), or bytes that are no text. Any
    // other failure as it is.
    Error explained(const QVariantList &values) const;

private:
    QString m_serverMessage;
    int m_sqlCode;
    QList<qint64> m_gdsCodes;
    bool m_lostInTransaction = false;
    bool m_explained = false;
};

} // namespace velto::fb
