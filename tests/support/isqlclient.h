#pragma once

#include "testdatabase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtTest>

// Fails the current test with the exception's text instead of aborting the whole suite.
#define VELTO_NO_THROW(...)                                                                     \
    do {                                                                                        \
        try {                                                                                   \
            __VA_ARGS__;                                                                        \
        } catch (const std::exception &e_) {                                                    \
            QFAIL(e_.what());                                                                   \
        }                                                                                       \
    } while (false)

namespace velto::test {

// Runs a script through isql on the test database as the given server user; throws
// std::runtime_error with isql's text on failure. The password travels in the environment.
QString isqlAs(const TestDatabase &db, const QString &user, const QString &password,
               const QString &script);

// The rows of one SELECT run as the administrator: column name -> value text as isql shows
// it in list mode ("<null>" for NULL). A script given as "before" runs first in the same
// session, which saves a connection per check.
using IsqlRow = QMap<QString, QString>;
QList<IsqlRow> selectRows(const TestDatabase &db, const QString &select, const QString &before = {});
// The single row of a SELECT; an empty row when it returned none.
IsqlRow selectRow(const TestDatabase &db, const QString &select, const QString &before = {});

// A server user for one test, with a name unique to the process, made through the services
// API as the program makes them. Users belong to the whole server, so it is dropped again
// when the object dies, also when a check failed.
class ServerUser
{
public:
    explicit ServerUser(const TestDatabase &db);
    ~ServerUser();
    ServerUser(const ServerUser &) = delete;
    ServerUser &operator=(const ServerUser &) = delete;

    const QString &name() const { return m_name; }
    const QString &password() const { return m_password; }
    QString isql(const QString &script) const { return isqlAs(m_db, m_name, m_password, script); }

private:
    const TestDatabase &m_db;
    QString m_name;
    QString m_password;
};

} // namespace velto::test
