/*
 * Runs a saved free-form SQL text on the data module's main connection in one of three ways,
 * chosen by freeSqlKind from its prefix and the Alt and Ctrl keys. runFreeSql first sets
 * SEQ_POSICAO back and closes cdsGenerico. It then either executes the text, whole or split into
 * statements, summing the rows each affected, or opens it as a query into cdsGenerico through the
 * data module. Each way runs inside runUnitOfWork, so a conflict with another workstation reruns
 * it whole. freeSqlTimingNote turns the run's start and end into the clipboard note.
 */
#include "data/freesql/freesqlrunner.h"

#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/freesql/statementsplitter.h"
#include "data/tdma/tdma.h"

#include <QTime>

namespace velto {

namespace {

// GEN_ID needs only the USAGE right every user has on the generator; ALTER SEQUENCE would
// need its owner.
void resetPosition(fb::Connection &connection)
{
    // Adding the negative of the current value leaves the generator at 0; at 37 it adds -37.
    connection.query(QStringLiteral("SELECT GEN_ID(SEQ_POSICAO, 0 - GEN_ID(SEQ_POSICAO, 0)) FROM RDB$DATABASE"));
}

// All the statements or none, run again whole on a conflict with another workstation.
qint64 executeAll(fb::Connection &connection, const QStringList &statements)
{
    qint64 affected = 0;
    fb::runUnitOfWork(connection, [&](fb::Transaction &transaction) {
        // The lambda runs again after a conflict, so the count starts over. Without this, a
        // retried run of two statements affecting 3 and 4 rows would report 14, not 7.
        affected = 0;
        for (const QString &sql : statements) {
            fb::Statement statement(connection, sql);
            statement.execute(transaction);
            // Each call asks the server and costs one round trip per statement.
            affected += statement.rowsAffected();
        }
    });
    return affected;
}

void showFourDecimals(DataSet &dataSet)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        FieldDef &def = dataSet.field(i).def();
        // Only Float and Money fields get four decimals; other fields keep their formats.
        if (def.type == FieldType::Float || def.type == FieldType::Money) {
            def.editFormat = QStringLiteral("0.0000");
            def.displayFormat = QStringLiteral(",##0.0000");
        }
    }
}

} // namespace

FreeSqlKind freeSqlKind(const QString &text, bool alt, bool ctrl)
{
    // Alt wins over Ctrl. The tests are case-sensitive and look at the stored text as it is, so
    // "execute block" or a leading blank falls through.
    if (alt || (text.startsWith(QLatin1String("EXECUTE BLOCK")) && !text.contains(QLatin1String("SUSPEND"))))
        return FreeSqlKind::Statement;
    // An EXECUTE BLOCK that contains SUSPEND reaches here and becomes a Query unless Ctrl is held.
    if (ctrl || text.startsWith(QLatin1String("UPDATE")) || text.startsWith(QLatin1String("DELETE")))
        return FreeSqlKind::Script;
    return FreeSqlKind::Query;
}

FreeSqlRun runFreeSql(TdmA &dm, const QString &text, bool alt, bool ctrl, bool fourDecimals)
{
    resetPosition(dm.sqlcPrincipal);

    FreeSqlRun run;
    run.kind = freeSqlKind(text, alt, ctrl);
    run.start = QDateTime::currentDateTime();
    // Closed for every kind, so a statement run also leaves cdsGenerico empty.
    dm.cdsGenerico.close();
    dm.cdsGenerico.setIndexFieldNames(QString());
    switch (run.kind) {
    case FreeSqlKind::Statement:
        run.rowsAffected = executeAll(dm.sqlcPrincipal, {text});
        break;
    case FreeSqlKind::Script:
        run.rowsAffected = executeAll(dm.sqlcPrincipal, splitStatements(text));
        break;
    case FreeSqlKind::Query:
        dm.dspGenerico.clearParams();
        dm.dspGenerico.setSql(text);
        // whatever the text is, it may write: a selectable block, a RETURNING
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &transaction) { dm.Abrir(dm.cdsGenerico, transaction); });
        if (fourDecimals)
            showFourDecimals(dm.cdsGenerico);
        break;
    }
    run.end = QDateTime::currentDateTime();
    return run;
}

QString freeSqlTimingNote(const QString &name, const FreeSqlRun &run)
{
    const QString format = QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz");
    // The elapsed milliseconds from start to end, laid onto a zero time so they print as
    // hh:mm:ss.zzz.
    const QTime elapsed = QTime(0, 0).addMSecs(int(run.start.msecsTo(run.end)));
    return name + u'\n' + run.start.toString(format) + QStringLiteral(" Início\n") + run.end.toString(format)
           + QStringLiteral(" Fim\n") + elapsed.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(" Tempo");
}

} // namespace velto
