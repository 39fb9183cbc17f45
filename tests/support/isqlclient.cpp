/*
 * Drives the isql-fb command-line tool against a test database, turns its list-mode output into
 * rows that map column names to values, and makes throwaway server users through the services API.
 * isqlAs feeds a script on standard input and turns an abnormal or non-zero exit into
 * std::runtime_error. selectRows runs through db.isql with SET LIST ON put in front of the select,
 * and selectRow keeps the first row. ServerUser adds its user when it is built and deletes it when
 * it dies.
 */
#include "isqlclient.h"

#include "data/firebird/services.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <stdexcept>

namespace velto::test {

QString isqlAs(const TestDatabase &db, const QString &user, const QString &password,
               const QString &script)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The credentials go in ISC_USER and ISC_PASSWORD on top of the inherited system environment,
    // so they never appear on the command line.
    env.insert(QStringLiteral("ISC_USER"), user);
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-m"),
                                        QStringLiteral("-ch"), QStringLiteral("UTF8"), db.connectionString()});
    if (!p.waitForStarted())
        throw std::runtime_error("cannot start isql-fb");
    p.write(script.toUtf8());
    // Closing standard input ends the script, so isql exits after its last statement instead of
    // waiting for more.
    p.closeWriteChannel();
    // Waits at most 300000 ms, which is five minutes.
    p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("isql-fb failed: " + out).toStdString());
    return out;
}

QList<IsqlRow> selectRows(const TestDatabase &db, const QString &select, const QString &before)
{
    const QString out = db.isql(before + QStringLiteral("\nSET LIST ON;\n") + select + QStringLiteral(";\n"));
    // List mode prints "NAME   value" lines, rows separated by blank lines.
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(.*)$"));
    QList<IsqlRow> rows;
    IsqlRow row;
    for (const QString &text : out.split(QLatin1Char('\n'))) {
        const QString trimmed = text.trimmed();
        // A blank line closes the current row; a run of blank lines adds nothing, because an empty
        // row is never appended.
        if (trimmed.isEmpty()) {
            if (!row.isEmpty())
                rows.append(row);
            row.clear();
            continue;
        }
        const auto m = line.match(trimmed);
        // A line with no value after its name does not match and is dropped; a repeated name in
        // one row keeps its last value.
        if (m.hasMatch())
            row.insert(m.captured(1), m.captured(2).trimmed());
    }
    // The output need not end in a blank line, so the last row is flushed here.
    if (!row.isEmpty())
        rows.append(row);
    return rows;
}

IsqlRow selectRow(const TestDatabase &db, const QString &select, const QString &before)
{
    const QList<IsqlRow> rows = selectRows(db, select, before);
    return rows.isEmpty() ? IsqlRow{} : rows.first();
}

ServerUser::ServerUser(const TestDatabase &db)
    : m_db(db)
{
    static std::atomic<int> counter{0};
    // The process id and a per-process counter keep names apart across tests and parallel
    // programs, e.g. VELTO_T4711_0, then VELTO_T4711_1.
    m_name = QStringLiteral("VELTO_T%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    // A random 64-bit number written in base 36, at most 13 characters.
    m_password = QString::number(QRandomGenerator::global()->generate64(), 36);
    fb::Services(m_db.params()).addUser(m_name, m_password);
}

ServerUser::~ServerUser()
{
    // The error is only logged, because a destructor that throws while unwinding from a failed
    // check would terminate the program.
    try {
        fb::Services(m_db.params()).deleteUser(m_name);
    } catch (const std::exception &e) {
        qWarning("could not drop server user %s: %s", qPrintable(m_name), e.what());
    }
}

} // namespace velto::test
