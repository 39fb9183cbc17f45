// The repair and tools commands of the database window: server settings through the
// services, the program's own connection, indexes, triggers, generators, the properties,
// the disconnection of the other users and the compaction.
#include "admin/backupfbk.h"
#include "admin/maintenance.h"
#include "admin/monitorlog.h"
#include "admin/tfbancodados.h"
#include "common/actioncodes.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/sqlquerytext.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/sessao/indexstatistics.h"
#include "data/tdma/tdma.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTime>

using namespace velto;
using Services = velto::fb::Services;

namespace {

// Separators in the monitor: 62 dashes close the connection and transaction lists and each block
// of the properties; the 28 equals signs below part the steps of the compaction.
const QString kTracos62 = QString(62, u'-');
const QString kIguais = QString(28, u'=');
// An index being rebuilt or measured elsewhere holds its statement for as long as that takes.
const fb::RetryPolicy kAlterarIndice{std::chrono::seconds(30), std::chrono::milliseconds(20),
                                     std::chrono::milliseconds(500)};

// The number typed in a settings edit; the usual value when it is no integer.
int numeroOu(const QString &texto, int padrao)
{
    bool ok = false;
    // Trimmed first, so " 500 " gives 500; an empty edit, "abc" or "20000x" gives `padrao`, e.g.
    // numeroOu("", 20000) is 20000.
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

// A catalogue value as the lists show it.
QString texto(const QVariant &v)
{
    // Dates and times get fixed formats, so a date always fills 10 characters and a time 8, within
    // the width-10 columns of the lists. Any other value is trimmed, which also drops the blanks
    // that pad the catalogue's fixed-length text columns.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString().trimmed();
    }
}

// One line of a list: each column but the last padded to its width.
QString linhaLista(const QStringList &colunas, const QList<int> &larguras)
{
    // leftJustified pads but never cuts, so a longer value pushes the following columns right;
    // callers shorten such columns beforehand. With widths {10, ...}, "ID" becomes "ID" plus 8
    // blanks plus the separating blank, 11 characters, matching the headers. Columns past the end
    // of `larguras` are appended unpadded.
    QString linha;
    for (int i = 0; i < colunas.size(); ++i)
        linha += i < larguras.size() ? colunas[i].leftJustified(larguras[i]) + u' ' : colunas[i];
    return linha;
}

// Brings the database online; one the swap already brought online is left as it is.
void religar(Services &svc, const fb::ConnectionParams &servidor, const QString &banco)
{
    // A failure of bringOnline is swallowed only when a direct connection finds MON$SHUTDOWN_MODE
    // at 0, i.e. the database is online already; any other mode rethrows the service's error. If
    // that connection itself fails, its own exception leaves instead.
    try {
        svc.bringOnline(banco);
    } catch (const fb::Error &) {
        fb::ConnectionParams p = servidor;
        p.database = banco;
        fb::Connection c(p);
        if (c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows.value(0).value(0).toInt() != 0)
            throw;
    }
}

// Catalogue names are fixed-length text padded with blanks; trimming them is what lets them be
// compared and quoted as identifiers.
QString nomeDoCatalogo(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

void TfBancoDados::criarAcoesFerramentas()
{
    // Every action made here runs its member handler and is enabled only while no server work is
    // running, so two server commands never overlap from this window.
    const auto acao = [this](const char *name, const QString &caption, void (TfBancoDados::*handler)()) {
        QAction *a = newAction(QString::fromLatin1(name), caption, {}, [this, handler] { (this->*handler)(); });
        onUpdate(a, [this] { return !executando(); });
        return a;
    };
    aReparar = acao("aReparar", QStringLiteral("&Reparar"), &TfBancoDados::aRepararExecute);
    aPageBuffers = acao("aPageBuffers", QStringLiteral("Page B&uffers"), &TfBancoDados::aPageBuffersExecute);
    aSweep = acao("aSweep", QStringLiteral("&Sweep"), &TfBancoDados::aSweepExecute);
    aGC = acao("aGC", QStringLiteral("GC"), &TfBancoDados::aGCExecute);
    aShutdown = acao("aShutdown", QStringLiteral("S&hutdown"), &TfBancoDados::aShutdownExecute);
    aStart = acao("aStart", QStringLiteral("S&tart"), &TfBancoDados::aStartExecute);
    aBufferWrite = acao("aBufferWrite", QStringLiteral("Buffer &Write"), &TfBancoDados::aBufferWriteExecute);
    aForceWrite = acao("aForceWrite", QStringLiteral("Force Write"), &TfBancoDados::aForceWriteExecute);
    aOpen = acao("aOpen", QStringLiteral("&Open"), &TfBancoDados::aOpenExecute);
    aClose = acao("aClose", QStringLiteral("&Close"), &TfBancoDados::aCloseExecute);
    aAtivarIndice = acao("aAtivarIndice", QStringLiteral("&Ativar Índice"), &TfBancoDados::aAtivarIndiceExecute);
    aAtivarTrigger = acao("aAtivarTrigger", QStringLiteral("Ati&var Trigger"), &TfBancoDados::aAtivarTriggerExecute);
    aGenerator = acao("aGenerator", QStringLiteral("&Generator"), &TfBancoDados::aGeneratorExecute);
    aPropriedades = acao("aPropriedades", QStringLiteral("&Propriedades"), &TfBancoDados::aPropriedadesExecute);
    // These two get no caption, no handler and no enable rule: their methods return lists and are
    // called directly by aPropriedadesExecute.
    aListConexao = newAction(QStringLiteral("aListConexao"), QString());
    aListTransaction = newAction(QStringLiteral("aListTransaction"), QString());
    aDesconectar = acao("aDesconectar", QStringLiteral("&Desconectar"), &TfBancoDados::aDesconectarExecute);
    aCompactar = acao("aCompactar", QStringLiteral("Compactar"), &TfBancoDados::aCompactarExecute);
    // The hints are plain dynamic properties on the actions, read elsewhere.
    aCompactar->setProperty("hint", QStringLiteral("Compactar efetua shutdown banco dados, close banco dados, backup e restaurar."));
    aDesconectar->setProperty("hint", QStringLiteral("Desconectar todos os usuários, exceto este."));
}

// A preset for the repair tab: the four checks on and the checksum-ignore off, whatever the boxes
// held before.
void TfBancoDados::marcarReparo()
{
    for (QCheckBox *cb : {cbValidateFull, cbValidatePages, cbMendRecords, cbKillShadows})
        cb->setChecked(true);
    cbIgnoreChecksum->setChecked(false);
}

void TfBancoDados::comandoNoServidor(const QString &titulo, bool limpar, const QStringList &linhas,
                                     const std::function<void(Services &, const ServerWork::Line &)> &comando)
{
    // Read on the window's thread: the work below runs on the worker thread and gets only the
    // copied parameters, the preset lines and the command.
    const fb::ConnectionParams params = servidor();
    executarNoServidor(titulo, limpar, [params, linhas, comando](const ServerWork::Line &linha, const std::atomic_bool *cancelar) {
        // The preset lines reach the log before the service is opened, so they show even when the
        // connection to the service fails.
        for (const QString &l : linhas)
            linha(l);
        Services svc(params);
        // The Services object lives only inside the work, and the window's cancel flag is handed
        // to it so "Cancelar" can stop a service request in progress.
        svc.setCancelFlag(cancelar);
        comando(svc, linha);
    });
}

void TfBancoDados::aRepararExecute()
{
    // The order of these pairs only decides how the options are OR-ed together; each box maps to
    // exactly one repair option.
    const QList<std::pair<QCheckBox *, Services::RepairOption>> caixas = {
        {cbValidateFull, Services::RepairOption::ValidateFull},
        {cbValidatePages, Services::RepairOption::ValidatePages},
        {cbMendRecords, Services::RepairOption::MendRecords},
        {cbIgnoreChecksum, Services::RepairOption::IgnoreChecksum},
        {cbKillShadows, Services::RepairOption::KillShadows},
    };
    Services::RepairOptions opcoes;
    for (const auto &[cb, opcao] : caixas)
        if (cb->isChecked())
            opcoes |= opcao;
    // the server refuses a repair without any option: nothing is sent
    if (maintenance::repairRequests(opcoes).isEmpty())
        throw Error(QStringLiteral("Nenhuma opção de reparo marcada.\n\n"
                                   "Marque ao menos uma opção em \"Configuração Avançada\" para reparar."));
    // the validation wants the database alone: this session's refresh waits meanwhile
    const auto pausa = dmA->indexStatistics().pause();
    // The connection stays detached after the repair; &Open attaches it again, and the compaction
    // does so on its own.
    dmA->sqlcPrincipal.detach();
    // Copied into locals so the lambda carries values to the worker thread instead of reading dmA
    // there.
    const QString banco = dmA->BancoDados;
    const fb::ConnectionParams params = servidor();
    executarNoServidor(QStringLiteral("Reparar"), true,
                       [params, banco, opcoes](const ServerWork::Line &linha, const std::atomic_bool *cancelar) {
        Services svc(params);
        svc.setCancelFlag(cancelar);
        maintenance::repair(svc, banco, opcoes, linha, cancelar);
    });
}

void TfBancoDados::aPageBuffersExecute()
{
    // Throws on a value the server cannot hold, before any log line or service work; an empty edit
    // gives 10000.
    const int paginas = pageBuffersDigitados(ePageBuffers, false);
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Page Buffers"), true, {QStringLiteral("Page Buffers: %1").arg(paginas)},
                      [banco, paginas](Services &svc, const ServerWork::Line &) { svc.setPageBuffers(banco, paginas); });
}

void TfBancoDados::aSweepExecute()
{
    // An empty or non-numeric edit sets the interval to 20000.
    const int intervalo = numeroOu(eSweep->text(), 20000);
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Sweep"), true, {QStringLiteral("Sweep Intervalo: %1").arg(intervalo)},
                      [banco, intervalo](Services &svc, const ServerWork::Line &) { svc.setSweepInterval(banco, intervalo); });
    // Asked after the setting was sent, so the sweep's log follows the interval's in the same
    // monitor.
    if (messages().confirm(QStringLiteral("Sweep Garbage Collection"), QStringLiteral("Executar?")))
        aGCExecute();
}

void TfBancoDados::aGCExecute()
{
    // The sweep's frame keeps the log (`limpar` false), so a blank line and a dash rule part it
    // from whatever came before.
    Progress(QString());
    Progress(QString(24, u'-'));
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Sweep Garbage Collection"), false, {},
                      [banco](Services &svc, const ServerWork::Line &) { svc.sweep(banco); });
}

void TfBancoDados::aShutdownExecute()
{
    // this session's refresh is no other user: it waits meanwhile
    const auto pausa = dmA->indexStatistics().pause();
    // The count includes this program's own connection: 1 passes, 2 or more throws before anything
    // is changed.
    const int conectados = dmA->ConexaoAtiva();
    if (conectados > 1)
        throw Error(QStringLiteral("Total de usuários conectados ao banco de dados: %1\n\n"
                                   "Todos os usuários devem sair do Velto").arg(conectados));
    // Detaching first keeps this program's own attachment from holding the database during the
    // shutdown.
    dmA->sqlcPrincipal.detach();
    const QString banco = dmA->BancoDados;
    // Forced at once; the administrator (and the program's own maintenance) can still attach.
    comandoNoServidor(QStringLiteral("Shutdown"), bClear, {QStringLiteral("Close Database"), QStringLiteral("Shutdown Database")},
                      [banco](Services &svc, const ServerWork::Line &) { svc.shutdown(banco, Services::ShutdownMode::Multi, 0); });
}

void TfBancoDados::aStartExecute()
{
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Start"), true, {QStringLiteral("Start Database")},
                      [banco](Services &svc, const ServerWork::Line &) { svc.bringOnline(banco); });
}

void TfBancoDados::aBufferWriteExecute()
{
    const QString banco = dmA->BancoDados;
    // Asynchronous writes are the server's forced writes turned off; Force Write below turns them
    // on again.
    comandoNoServidor(QStringLiteral("Buffer Write"), bClear, {QStringLiteral("Buffer Write")},
                      [banco](Services &svc, const ServerWork::Line &) { svc.setWriteMode(banco, Services::WriteMode::Asynchronous); });
}

void TfBancoDados::aForceWriteExecute()
{
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Force Write"), bClear, {QStringLiteral("Force Write")},
                      [banco](Services &svc, const ServerWork::Line &) { svc.setWriteMode(banco, Services::WriteMode::Synchronous); });
}

void TfBancoDados::aOpenExecute()
{
    // Runs on the window's thread with no service work, framed with the same opening and closing
    // lines the server commands get.
    mMonitor->clear();
    pcBancoDados->setCurrentWidget(tsMonitor);
    const QDateTime inicio = QDateTime::currentDateTime();
    for (const QString &l : monitor::abertura(QStringLiteral("Open"), inicio))
        Progress(l);
    Progress(QStringLiteral("Open Database"));
    // Attached only when detached, so a second Open leaves the existing attachment as it is.
    if (!dmA->sqlcPrincipal.isAttached())
        dmA->sqlcPrincipal.attach();
    for (const QString &l : monitor::fechamento(inicio, QDateTime::currentDateTime()))
        Progress(l);
}

void TfBancoDados::aCloseExecute()
{
    mMonitor->clear();
    pcBancoDados->setCurrentWidget(tsMonitor);
    const QDateTime inicio = QDateTime::currentDateTime();
    for (const QString &l : monitor::abertura(QStringLiteral("Close"), inicio))
        Progress(l);
    Progress(QStringLiteral("Close Database"));
    // Later commands that query through sqlcPrincipal need it attached again, through Open or the
    // compaction's cleanup.
    dmA->sqlcPrincipal.detach();
    for (const QString &l : monitor::fechamento(inicio, QDateTime::currentDateTime()))
        Progress(l);
}

namespace {

// A command of SQL statements on the program's connection, inside its timing frame.
template<typename Work>
void emQuadro(TfBancoDados &w, const QString &titulo, Qt::CursorShape cursor, Work work)
{
    w.mMonitor->clear();
    w.pcBancoDados->setCurrentWidget(w.tsMonitor);
    QApplication::setOverrideCursor(cursor);
    // The guard restores the cursor on every exit; a throw from `work` skips the closing lines
    // below and goes on to the caller.
    const auto fim = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QDateTime inicio = QDateTime::currentDateTime();
    for (const QString &l : monitor::abertura(titulo, inicio))
        w.Progress(l);
    work();
    for (const QString &l : monitor::fechamento(inicio, QDateTime::currentDateTime()))
        w.Progress(l);
}

QStringList nomes(const fb::QueryResult &r)
{
    // The first column of each row, trimmed; the result is empty when the query returns no rows.
    QStringList lista;
    for (const auto &row : r.rows)
        lista << nomeDoCatalogo(row.value(0));
    return lista;
}

} // namespace

void TfBancoDados::aAtivarIndiceExecute()
{
    // The names come from the catalogue and go into the statements quoted as identifiers.
    emQuadro(*this, QStringLiteral("Ativar Índice"), Qt::BusyCursor, [this] {
        auto &c = dmA->sqlcPrincipal;
        // Only user indexes whose names begin with IN_ or UK_ are reactivated; the others are left
        // as they are.
        const QStringList proprios = nomes(c.query(QStringLiteral(
            "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0) "
            "AND ((SUBSTRING(RDB$INDEX_NAME FROM 1 FOR 3) IN ('IN_', 'UK_')))")));
        for (const QString &nome : proprios) {
            const QString sql = QStringLiteral("ALTER INDEX ") + quoteIdentifier(nome) + QStringLiteral(" ACTIVE");
            Progress(sql);
            // On an active index the server takes the statement as "rebuild it", and drops the
            // old tree under other workstations' inserts that split it: they fail with "database
            // file appears corrupt". The table is reserved, so its writers wait for that moment
            // (a temporary table, whose rows are each attachment's own, cannot be reserved).
            // A refresh of the statistics or another station's command on the same index makes
            // the server answer with a deadlock: the statement is run again.
            fb::ReservedTables tabela;
            // COALESCE counts a missing relation type as 0, a persistent table; a temporary table
            // gives no row, so `tabela` stays empty and nothing is reserved.
            for (const auto &row : c.query(QStringLiteral(
                     "SELECT I.RDB$RELATION_NAME FROM RDB$INDICES I "
                     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                     "WHERE I.RDB$INDEX_NAME = ? AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0"), {nome}).rows)
                tabela.names << nomeDoCatalogo(row.value(0));
            // Each index gets its own transaction: a failure after the retries leaves the indexes
            // done before it active and throws out of the frame.
            fb::runUnitOfWork(c, [&](fb::Transaction &t) { fb::Statement(c, sql).execute(t); }, kAlterarIndice, tabela);
        }
        Progress(QString());
        // The session's one refresh, the catalogue's indexes included, waited for off the
        // window's thread: its statements reach the log as they run.
        const auto pedido = dmA->indexStatistics().request(c.params(), {}, IndexStatisticsRefresher::Scope::WithCatalogue);
        // The actions are updated again when this frame ends, whether the wait finished, was
        // cancelled or failed.
        const auto fim = qScopeGuard([this] { updateActions(); });
        m_trabalho.run([pedido](const ServerWork::Line &linha, const std::atomic_bool *cancelar) {
            // A false result means "Cancelar" stopped the wait; Cancelled ends the frame there, so
            // no index is reported.
            if (!pedido->wait(linha, cancelar))
                throw Services::Cancelled();
        }, [this](const QString &l) { Progress(l); }, [this] { updateActions(); });
        Progress(QString());
        // Every user index is checked here, not only the IN_/UK_ ones. A name whose per-index
        // query returns no row is skipped, so an index dropped meanwhile gives no line.
        for (const QString &nome : nomes(c.query(QStringLiteral(
                 "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0)")))) {
            const fb::QueryResult r = c.query(
                QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {nome});
            if (r.rows.isEmpty())
                continue;
            Progress(r.rows.first().value(0).toInt() != 0 ? QStringLiteral("Erro: índice desativado ") + nome
                                                           : QStringLiteral("Índice ativado ") + nome);
        }
    });
}

void TfBancoDados::aAtivarTriggerExecute()
{
    emQuadro(*this, QStringLiteral("Ativar Trigger"), Qt::BusyCursor, [this] {
        auto &c = dmA->sqlcPrincipal;
        // Every user trigger is reactivated except those whose names begin with TR_AUDIT_.
        const QStringList triggers = nomes(c.query(QStringLiteral(
            "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE (RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0) "
            "AND (SUBSTRING(RDB$TRIGGER_NAME FROM 1 FOR 9) <> 'TR_AUDIT_')")));
        for (const QString &nome : triggers) {
            const QString sql = QStringLiteral("ALTER TRIGGER ") + quoteIdentifier(nome) + QStringLiteral(" ACTIVE");
            Progress(sql);
            // DDL runs once: a trigger another attachment has loaded stays in use for as long
            // as that attachment keeps its statements, so trying again soon only makes one wait
            c.execute(sql, {}, fb::RetryPolicy::once());
        }
    });
}

void TfBancoDados::aGeneratorExecute()
{
    emQuadro(*this, QStringLiteral("Generator"), Qt::WaitCursor, [this] {
        auto &c = dmA->sqlcPrincipal;
        const QStringList generators = nomes(c.query(QStringLiteral(
            "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0")));
        for (const QString &nome : generators) {
            // SEQ_POSICAO is never resynchronised.
            if (nome == QLatin1String("SEQ_POSICAO"))
                continue;
            // The table is the name minus its first four characters: "GEN_CLIENTE" gives the table
            // "CLIENTE".
            const QString tabela = nome.mid(4).trimmed();
            // Only a generator whose table is there with its key is touched at all.
            const bool existe = c.query(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                                       "WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = 'ID'"),
                                        {tabela}).rows.value(0).value(0).toInt() > 0;
            if (!existe) {
                Progress(QStringLiteral("Generator ") + nome + QStringLiteral(" mantido: não encontrou a tabela ") + tabela);
                continue;
            }
            const QString g = quoteIdentifier(nome);
            // Set to the table's highest key in one step: nothing is left at zero on a failure.
            const fb::QueryResult r = c.query(QStringLiteral("SELECT GEN_ID(%1, (SELECT COALESCE(MAX(ID), 0) FROM %2) - GEN_ID(%1, 0)) "
                                                             "FROM RDB$DATABASE").arg(g, quoteIdentifier(tabela)));
            if (r.rows.isEmpty())
                throw Error(QStringLiteral("Não encontrou generator: ") + nome + QStringLiteral(" tabela: ") + tabela);
            Progress(QStringLiteral("Generator ") + nome + u' ' + r.rows.first().value(0).toString());
        }
    });
}

QStringList TfBancoDados::aListConexaoExecute()
{
    // MON$SYSTEM_FLAG = 0 leaves out the server's own attachments; this program's connection is
    // listed too.
    const fb::QueryResult r = dmA->sqlcPrincipal.query(QStringLiteral(
        "SELECT MON$ATTACHMENT_ID, MON$USER, MON$REMOTE_ADDRESS, CAST(MON$TIMESTAMP AS DATE), CAST(MON$TIMESTAMP AS TIME), "
        "MON$CLIENT_VERSION, MON$REMOTE_PROCESS FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID"));
    // An empty result gives no header and no rule either, so the properties start straight at the
    // transaction list.
    if (r.rows.isEmpty())
        return {};
    // Six widths for seven columns: the remote process, the last, is written unpadded.
    const QList<int> larguras = {10, 15, 26, 10, 10, 30};
    QStringList linhas = {kTracos62, QStringLiteral("Conexão:"),
                          QStringLiteral("ID         Usuário         IP                         Data       Hora       "
                                         "Client Version                 Aplicativo")};
    for (const auto &row : r.rows) {
        QStringList col;
        for (const QVariant &v : row)
            col << texto(v);
        // The indices follow the SELECT: user cut to 15, address to 22 (inside its width of 26),
        // client version to 30, so long values do not shift the columns after them.
        col[1] = col[1].left(15);
        col[2] = col[2].left(22);
        col[5] = col[5].left(30);
        linhas << linhaLista(col, larguras);
    }
    linhas << kTracos62;
    return linhas;
}

QStringList TfBancoDados::aListTransactionExecute()
{
    // The inner query takes the seconds each transaction has been open up to LOCALTIMESTAMP; the
    // outer keeps the whole days and the remainders. 90061 s gives 90061/86400 = 1 day, MOD(25,
    // 24) = 1 h, MOD(1501, 60) = 1 min, MOD(90061, 60) = 1 s.
    const fb::QueryResult r = dmA->sqlcPrincipal.query(QStringLiteral(
        "SELECT P.TRANSACTION_ID, P.ATTACHMENT_ID, P.DH_INI, P.DIAS, MOD(P.HORAS, 24) HORAS, MOD(P.MINUTOS, 60) MINUTOS, "
        "MOD(P.SEGUNDOS, 60) SEGUNDOS FROM ( SELECT P.TRANSACTION_ID, P.ATTACHMENT_ID, P.DH_INI, P.DH_FIM, "
        "DATEDIFF(SECOND, P.DH_INI, P.DH_FIM) / 86400 DIAS, DATEDIFF(SECOND, P.DH_INI, P.DH_FIM) / 3600 HORAS, "
        "DATEDIFF(SECOND, P.DH_INI, P.DH_FIM) / 60 MINUTOS, DATEDIFF(SECOND, P.DH_INI, P.DH_FIM) SEGUNDOS FROM ( "
        "SELECT MON$TRANSACTION_ID TRANSACTION_ID, MON$ATTACHMENT_ID ATTACHMENT_ID, MON$TIMESTAMP DH_INI, "
        "LOCALTIMESTAMP DH_FIM FROM MON$TRANSACTIONS ORDER BY MON$TIMESTAMP DESC) P) P "));
    if (r.rows.isEmpty())
        return {};
    // Six widths for seven columns: the seconds, last, are unpadded.
    const QList<int> larguras = {10, 15, 26, 10, 10, 10};
    QStringList linhas = {QStringLiteral("Transação:"),
                          QStringLiteral("ID         Conexão         Início                     Dia        Hora       "
                                         "Minuto     Segundo")};
    // Counted here and read back by aPropriedadesExecute right after the call; the counter is
    // reset only when the query returns rows.
    TotalTransaction = 0;
    for (const auto &row : r.rows) {
        ++TotalTransaction;
        QStringList col;
        for (const QVariant &v : row)
            col << texto(v);
        linhas << linhaLista(col, larguras);
    }
    linhas << kTracos62;
    return linhas;
}

void TfBancoDados::aPropriedadesExecute()
{
    // The lists are read on the program's connection first; the server's own reports follow.
    QStringList listas = aListConexaoExecute();
    listas += aListTransactionExecute();
    // Copied into the capture: the lambda runs on the worker and does not read the window's
    // members.
    const int transacoes = TotalTransaction;
    const QString banco = dmA->BancoDados;
    comandoNoServidor(QStringLiteral("Propriedades"), true, listas,
                      [banco, transacoes](Services &svc, const ServerWork::Line &linha) {
        const Services::ServerInfo info = svc.serverInfo();
        linha(QStringLiteral("Banco Dados:"));
        for (const QString &b : info.databases)
            linha(b);
        linha(kTracos62);
        linha(QStringLiteral("Total:"));
        // The attachment count comes from the server's report, while the transaction count comes
        // from the list above and covers this database only.
        linha(QStringLiteral("Conexão: %1").arg(info.attachments));
        linha(QStringLiteral("Transação: %1").arg(transacoes));
        linha(QStringLiteral("Banco Dados: %1").arg(info.databaseCount));
        linha(kTracos62);
        linha(QStringLiteral("Pasta Servidor: ") + info.rootDirectory);
        linha(QStringLiteral("Pasta Arquivo Bloqueio: ") + info.lockDirectory);
        linha(QStringLiteral("Pasta Arquivo Mensagem: ") + info.messageDirectory);
        linha(QStringLiteral("Banco Dados Segurança: ") + info.securityDatabase);
        linha(kTracos62);
        linha(QStringLiteral("Versão Servidor: ") + info.serverVersion);
        linha(QStringLiteral("Implementação Servidor: ") + info.implementation);
        linha(QStringLiteral("Versão Serviço: %1").arg(info.serviceVersion));
        linha(kTracos62);
        // The database header comes from the server's statistics service, not from a tool run here.
        svc.statistics(banco, Services::StatisticsOption::HeaderPages, linha);
        linha(kTracos62);
    });
}

void TfBancoDados::aDesconectarExecute()
{
    auto &c = dmA->sqlcPrincipal;
    // CURRENT_CONNECTION keeps this program's own attachment out of the list and of the deletion.
    const fb::QueryResult outros = c.query(QStringLiteral(
        "SELECT MON$ATTACHMENT_ID, MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID"));
    qint64 desconectados = 0;
    if (!outros.rows.isEmpty()) {
        // Only the attachments shown in the question are ended.
        QStringList quem;
        // Each line is the user, then the address in brackets and the process after a dash, each
        // part only when it is not empty.
        for (const auto &row : outros.rows) {
            QString l = texto(row.value(1));
            if (const QString ip = texto(row.value(2)); !ip.isEmpty())
                l += QStringLiteral(" (") + ip + u')';
            if (const QString app = texto(row.value(3)); !app.isEmpty())
                l += QStringLiteral(" - ") + app;
            quem << l;
        }
        if (!messages().confirm(QStringLiteral("Desconectar"),
                                QStringLiteral("Desconectar %1 conexões de outros usuários?\n\n%2\n\nContinuar?")
                                    .arg(outros.rows.size())
                                    .arg(quem.join(u'\n'))))
            return;
        // The deletion repeats the filters, so even a listed id cannot end this connection or a
        // system attachment. The count sums the affected rows: an attachment that left before its
        // turn adds 0, so 3 listed and 1 gone shows "2".
        for (const auto &row : outros.rows)
            desconectados += c.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ? "
                                                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"),
                                       {row.value(0)});
    }
    // Shown also when no one else was connected, then with 0 and no question asked.
    messages().information(QStringLiteral("Desconectou"), QString::number(desconectados));
}

void TfBancoDados::aCompactarExecute()
{
    if (!messages().confirm(QStringLiteral("Compactar"), QStringLiteral("Solicitar aos usuários sairem do Velto.\n\nContinuar?")))
        return;
    // A step the user may not run stops the compaction before anything changes.
    for (QAction *passo : {aBufferWrite, aShutdown, aForceWrite})
        if (codes::isDenied(passo))
            throw Error(QStringLiteral("Compactação não iniciada: o comando \"%1\" não é permitido a este usuário.")
                            .arg(passo->text().remove(u'&')));
    // this session's refresh is no other user: it waits until the restored database is back
    const auto pausa = dmA->indexStatistics().pause();
    const int conectados = dmA->ConexaoAtiva();
    if (conectados > 1)
        throw Error(QStringLiteral("Total de usuários conectados ao banco de dados: %1\n\n"
                                   "Todos os usuários devem sair do Velto").arg(conectados));

    const QDateTime inicio = QDateTime::currentDateTime();
    // The backup file's name is built from PastaBackup, the database and the start time, given a
    // test for files already there.
    const QString arquivo = BackupFbk(PastaBackup, dmA->BancoDados, inicio,
                                      [](const QString &nome) { return QFileInfo::exists(nome); });
    const QString banco = dmA->BancoDados;
    const fb::ConnectionParams params = servidor();
    mMonitor->clear();
    pcBancoDados->setCurrentWidget(tsMonitor);
    // The sub-commands below clear the log when `bClear` is true; here it is false so the whole
    // compaction stays in one log, and the guard sets it back on every exit.
    bClear = false;
    const auto restaurarClear = qScopeGuard([this] { bClear = true; });

    // Runs before the cleanup guard exists, so a failure here leaves nothing to undo.
    aBufferWriteExecute();
    Progress(kIguais);
    bool desligado = false;
    // From the shutdown on, the database gets its forced writes back and comes online on every exit.
    const auto limpeza = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        try {
            Services svc(params);
            svc.setWriteMode(banco, Services::WriteMode::Synchronous);
            if (desligado)
                religar(svc, params, banco);
        } catch (const std::exception &e) {
            Progress(QStringLiteral("Erro ao religar o banco de dados: ") + QString::fromUtf8(e.what()));
        }
        try {
            if (!dmA->sqlcPrincipal.isAttached())
                dmA->sqlcPrincipal.attach();
        } catch (const std::exception &e) {
            Progress(QStringLiteral("Erro ao abrir a conexão: ") + QString::fromUtf8(e.what()));
        }
        updateActions();
    });
    // Paired with the restore in the cleanup guard, which is already in place at this point.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the shutdown is attempted, so even one that throws midway gets a restart try;
    // religar accepts a database that is already online.
    desligado = true;
    aShutdownExecute();
    Progress(kIguais);

    for (const QString &l : monitor::abertura(QStringLiteral("Compactar (Close Database, Backup e Restaurar)"), inicio))
        Progress(l);
    Progress(QStringLiteral("Close Database"));
    dmA->sqlcPrincipal.detach();
    // The title names the running step, since the log scrolls while the work goes on.
    setWindowTitle(QStringLiteral("Banco Dados - Backup"));
    Progress(QString());
    Progress(QStringLiteral("Backup"));
    const auto linha = [this](const QString &l) { Progress(l); };
    const auto comecou = [this] { updateActions(); };
    // NoGarbageCollect skips collecting old record versions during the backup; the restore
    // rebuilds the database from the file anyway.
    maintenance::Backup backup{params, banco, arquivo, Services::BackupOption::NoGarbageCollect};
    // Waited for before the restore starts: a failed or cancelled backup throws out here, and the
    // cleanup brings the untouched database back online.
    m_trabalho.run([backup](const ServerWork::Line &l, const std::atomic_bool *cancelar) {
        maintenance::backup(backup, l, cancelar);
    }, linha, comecou);

    setWindowTitle(QStringLiteral("Banco Dados - Restaurar"));
    Progress(kIguais);
    Progress(QStringLiteral("Restaurar"));
    // Lets the window show the lines above before the restore's work begins.
    QCoreApplication::processEvents();
    // Into a new file, checked whole, and only then in the database's place.
    maintenance::Restore restauracao;
    restauracao.server = params;
    restauracao.file = arquivo;
    restauracao.database = banco;
    // Replace writes over the database. With `validate` set, maintenance::restore checks the new
    // copy whole before it takes the database's place.
    restauracao.settings.options = Services::RestoreOption::Replace;
    restauracao.validate = true;
    m_trabalho.run([restauracao](const ServerWork::Line &l, const std::atomic_bool *cancelar) {
        maintenance::restore(restauracao, l, cancelar);
    }, linha, comecou);

    Progress(kIguais);
    // Forced writes back on in the log's sequence; the cleanup sets them again, which leaves the
    // same setting.
    aForceWriteExecute();
    Progress(kIguais);
    for (const QString &l : monitor::fechamento(inicio, QDateTime::currentDateTime()))
        Progress(l);
    setWindowTitle(QStringLiteral("Banco Dados"));
}
