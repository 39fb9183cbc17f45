#include "admin/manutencao.h"

#include "admin/backupfbk.h"

#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "common/error.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QThread>

#include <ibase.h>

#include <filesystem>
#include <optional>

namespace velto::manutencao {

namespace {

using fb::Services;

std::atomic_bool g_trocaLocal{true};
QMutex g_stageHookMutex;
std::function<void(RestoreStage)> g_stageHook;

void reachStage(RestoreStage stage)
{
    std::function<void(RestoreStage)> hook;
    {
        QMutexLocker lock(&g_stageHookMutex);
        hook = g_stageHook;
    }
    if (hook)
        hook(stage);
}

// The server's link to this program went away (the network, the server, or the attachment
// ended from outside); the work the server was doing may go on without it.
bool conexaoPerdida(const fb::Error &e)
{
    for (const qint64 code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                              isc_conn_lost, isc_att_shutdown})
        if (e.hasGdsCode(code))
            return true;
    return false;
}

fb::ConnectionParams noBanco(const fb::ConnectionParams &servidor, const QString &banco)
{
    fb::ConnectionParams p = servidor;
    p.database = banco;
    return p;
}

struct BancoExistente
{
    QString arquivo;   // the file, as the server names it
    QVariant criado;   // when it was created: a restore over it makes a new one
};

// An existing database on the server; nothing when there is no database there.
std::optional<BancoExistente> bancoExistente(const fb::ConnectionParams &params)
{
    fb::Connection c(params);
    try {
        c.attach();
    } catch (const fb::Error &e) {
        if (e.hasGdsCode(isc_io_error))
            return std::nullopt;
        throw;
    }
    const QList<QVariant> linha =
        c.query(QStringLiteral("SELECT MON$DATABASE_NAME, MON$CREATION_DATE FROM MON$DATABASE")).rows.value(0);
    c.detach();
    return BancoExistente{linha.value(0).toString().trimmed(), linha.value(1)};
}

// Returns once the server has the file no longer open. A restore whose connection was lost
// goes on at the server until it ends, and what it wrote can only be dropped afterwards; it
// may not even have created the file yet, so after a lost connection the file must stay out
// of use for a few seconds (`calma`) before the server counts as done with it. A server that
// cannot be reached for half a minute ends the wait with its error.
void aguardarServidorLargar(const fb::ConnectionParams &servidor, const QString &arquivo, const Linha &linha,
                            bool calma = false)
{
    bool avisado = false;
    QElapsedTimer semServidor;
    QElapsedTimer livre;
    for (;;) {
        try {
            if (!Services(servidor).serverInfo().databases.contains(arquivo, Qt::CaseInsensitive)) {
                if (!calma || (livre.isValid() && livre.elapsed() >= 3000))
                    return;
                if (!livre.isValid())
                    livre.start();
            } else {
                livre.invalidate();
                if (!avisado)
                    linha(QStringLiteral("Aguardando o servidor terminar o trabalho em ") + arquivo);
                avisado = true;
            }
            semServidor.invalidate();
        } catch (const fb::Error &) {
            if (!semServidor.isValid())
                semServidor.start();
            else if (semServidor.elapsed() > 30000)
                throw;
        }
        QThread::msleep(200);
    }
}

// Inside a handler: whether the failure being handled is a lost connection to the server.
bool falhaDeConexao()
{
    try {
        throw;
    } catch (const fb::Error &e) {
        return conexaoPerdida(e);
    } catch (...) {
        return false;
    }
}

// A new file beside the database, in its folder, so the swap stays on one file system.
QString arquivoAoLado(const QString &arquivo)
{
    const qsizetype barra = qMax(arquivo.lastIndexOf(u'/'), arquivo.lastIndexOf(u'\\'));
    QString nome = arquivo.mid(barra + 1);
    if (const qsizetype ponto = nome.lastIndexOf(u'.'); ponto > 0)
        nome.truncate(ponto);
    return arquivo.left(barra + 1) + nome + QStringLiteral(".restaurar.")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".fdb");
}

// Drops a restored database that will not be used, once the server has let go of it; one the
// server already removed is no loss. A restore the server ended with an error leaves what it
// wrote shut down, which no attachment may enter: it is brought online first.
void descartar(const fb::ConnectionParams &copia, const Linha &linha, bool conexaoCaiu = false)
{
    const auto largar = [&copia] {
        try {
            fb::dropDatabase(copia);
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_io_error))
                throw;
        }
    };
    try {
        aguardarServidorLargar(copia, copia.database, linha, conexaoCaiu);
        try {
            largar();
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_shutdown))
                throw;
            Services(copia).bringOnline(copia.database);
            largar();
        }
    } catch (const fb::Error &e) {
        linha(QStringLiteral("Arquivo temporário não removido: %1 (%2)").arg(copia.database, e.message()));
    }
}

// The restored database is complete: the restore brings it online only as its last step
// (a backup file that ends early can leave it offline while the service reports success),
// and it passes the server's validation when asked.
void verificar(Services &svc, const fb::ConnectionParams &restaurado, bool validar, const Linha &linha)
{
    fb::Connection c(restaurado);
    c.attach();
    const int desligado = c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows.value(0).value(0).toInt();
    c.detach();
    if (desligado != 0)
        throw Error(QStringLiteral("A restauração não terminou: o banco de dados restaurado ficou incompleto.\n\n"
                                   "O arquivo de backup pode estar danificado ou incompleto."));
    if (validar) {
        linha(QString());
        linha(QStringLiteral("Validar ") + restaurado.database);
        reachStage(RestoreStage::Validation);
        svc.repair(restaurado.database, Services::RepairOption::ValidateFull, linha);
    }
}

bool servidorLocal(const QString &servidor)
{
    const QString host = servidor.section(u'/', 0, 0).trimmed();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// The checked copy takes the database's place by a rename on this machine: the database is
// shut down first, so nobody attaches to it in between. False when that cannot be done here.
bool trocarAqui(Services &svc, const fb::ConnectionParams &params, const QString &copia, const Linha &linha)
{
    if (!g_trocaLocal || !servidorLocal(params.server) || !QFileInfo(params.database).isFile()
        || !QFileInfo(copia).isFile())
        return false;
    svc.shutdown(params.database, Services::ShutdownMode::Full, 0);
    std::error_code erro;
    std::filesystem::rename(std::filesystem::path(copia.toStdString()),
                            std::filesystem::path(params.database.toStdString()), erro);
    if (erro) {
        svc.bringOnline(params.database);
        linha(QStringLiteral("Não foi possível renomear a cópia: ") + QString::fromStdString(erro.message()));
        return false;
    }
    return true;
}

// The backup file holds, where the server reads it, something that is no part of a backup:
// a damaged file (a metadata or data text it cannot take is one of the ways damage shows).
bool backupDanificado(const fb::Error &e)
{
    for (const qint64 code : {isc_gbak_invalid_metadata, isc_gbak_invalid_data, isc_gbak_unk_rec_type,
                              isc_gbak_xdr_len_expected, isc_gbak_inv_rec_len, isc_gbak_rec_len_exp,
                              isc_gbak_exp_data_type, isc_gbak_unexp_eof, isc_gbak_bkup_corrupt,
                              isc_gbak_decomp_len_error, isc_gbak_string_trunc})
        if (e.hasGdsCode(code))
            return true;
    return false;
}

// A restore into `banco`; the server's refusal to reach the backup file or the new database's
// folder, and a backup file that is none or is damaged, are said in Portuguese above its own
// text.
void restaurarEm(Services &svc, const QString &arquivo, const QString &banco, const Services::RestoreSettings &ajustes,
                 const Linha &linha)
{
    try {
        svc.restore(arquivo, banco, ajustes, linha);
    } catch (const fb::Error &e) {
        if (e.hasGdsCode(isc_gbak_open_bkup_error))
            throw Error(QStringLiteral("Não foi possível ler o backup %1: o servidor não tem acesso ao arquivo.\n\n")
                            .arg(arquivo)
                        + e.message());
        if (e.hasGdsCode(isc_gbak_missing_bkup_desc))
            throw Error(QStringLiteral("Não foi possível restaurar: o arquivo %1 não é um backup do banco de dados.\n\n")
                            .arg(arquivo)
                        + e.message());
        if (backupDanificado(e))
            throw Error(QStringLiteral("Não foi possível restaurar: o backup %1 está danificado.\n\n").arg(arquivo)
                        + e.message());
        if (e.hasGdsCode(isc_io_create_err))
            throw Error(QStringLiteral("Não foi possível criar o banco de dados em %1: o servidor não tem acesso à "
                                       "pasta.\n\n")
                            .arg(serverFolderOf(banco))
                        + e.message());
        throw;
    }
}

// gfix's "Summary of validation errors": the validation ran and found something.
constexpr qint64 kValidationSummary = 335740952;

// The repair options as the repair page's boxes call them, in the page's order.
QString repairCaptions(Services::RepairOptions options)
{
    static const std::pair<Services::RepairOption, const char *> captions[] = {
        {Services::RepairOption::ValidateFull, "Validate Full"},   {Services::RepairOption::ValidatePages, "Validate Pages"},
        {Services::RepairOption::MendRecords, "Mend Records"},     {Services::RepairOption::IgnoreChecksum, "Ignore Checksum"},
        {Services::RepairOption::KillShadows, "Kill Shadows"},
    };
    QStringList names;
    for (const auto &[option, caption] : captions)
        if (options & option)
            names << QString::fromLatin1(caption);
    return names.join(QStringLiteral(", "));
}

} // namespace

QList<Services::RepairOptions> repairRequests(Services::RepairOptions ticked)
{
    using O = Services::RepairOption;
    const Services::RepairOptions ignore = ticked & O::IgnoreChecksum;
    const Services::RepairOptions validation = ticked & (O::ValidateFull | O::ValidatePages);
    QList<Services::RepairOptions> requests;
    if (ticked & O::KillShadows)
        requests << O::KillShadows;
    if (validation)
        requests << (validation | ignore);
    if (ticked & O::MendRecords)
        requests << (O::MendRecords | ignore);
    if (ignore && !validation && !(ticked & O::MendRecords))
        requests << ignore;
    return requests;
}

void repair(Services &svc, const QString &database, Services::RepairOptions ticked, const Linha &linha,
            const std::atomic_bool *cancelar)
{
    const QList<Services::RepairOptions> requests = repairRequests(ticked);
    std::optional<fb::Error> found;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (cancelar && cancelar->load())
            throw Services::Cancelled();
        if (i > 0)
            linha(QString());
        linha(QStringLiteral("Pedido %1 de %2: ").arg(i + 1).arg(requests.size()) + repairCaptions(requests[i]));
        try {
            svc.repair(database, requests[i], linha);
        } catch (const fb::Error &e) {
            if (e.gdsCode() != kValidationSummary)
                throw;
            for (const QString &l : e.message().split(u'\n'))
                linha(l);
            found = e;
        }
    }
    if (found)
        throw Error(QStringLiteral("O servidor encontrou erros no banco de dados (o resumo está no Monitor).\n\n")
                    + found->message());
}

void setTrocaLocalPermitida(bool permitida)
{
    g_trocaLocal = permitida;
}

void fazerBackup(const Backup &pedido, const Linha &linha, const std::atomic_bool *cancelar)
{
    const fb::ConnectionParams banco = noBanco(pedido.servidor, pedido.banco);
    // Attachments made after this one may be the service's own (see below).
    qint64 antes = 0;
    if (cancelar) {
        fb::Connection c(banco);
        c.attach();
        antes = c.attachmentId();
        c.detach();
    }
    Services svc(pedido.servidor);
    svc.setCancelFlag(cancelar);
    bool comecou = false;
    try {
        svc.backup(pedido.banco, pedido.arquivo, pedido.opcoes, [&](const QString &l) {
            comecou = true;
            linha(l);
        });
    } catch (const Services::Cancelled &) {
        // A 3.0 server goes on with a backup nobody waits for; ending the service's attachment
        // to the database stops it. That attachment carries no client process, as programs' do.
        fb::Connection c(banco);
        c.attach();
        c.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID > ? "
                                 "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$USER = CURRENT_USER "
                                 "AND MON$REMOTE_PID IS NULL AND MON$REMOTE_PROCESS IS NULL"),
                  {antes});
        c.detach();
        if (servidorLocal(pedido.servidor.server))
            QFile::remove(pedido.arquivo);
        linha(QString());
        linha(QStringLiteral("Backup cancelado."));
        throw;
    } catch (const fb::Error &e) {
        // Servers before 4.0 do not know the compressed backup and refuse the whole request.
        if (!comecou && (pedido.opcoes & Services::BackupOption::Zip))
            throw Error(QStringLiteral("O servidor não aceitou a opção Zip (backup compactado).\n\n") + e.message());
        if (e.hasGdsCode(isc_gbak_open_bkup_error))
            throw Error(QStringLiteral("Não foi possível gravar o backup em %1: o servidor não tem acesso à pasta.\n\n")
                            .arg(serverFolderOf(pedido.arquivo))
                        + e.message());
        throw;
    }
    linha(QString());
    linha(QStringLiteral("Backup gravado em ") + pedido.arquivo);
}

namespace {

// A swap that did not finish may have shut the database down without bringing it back (its
// answer lost with the connection): it is brought online again.
void religarSeDesligado(const fb::ConnectionParams &banco, const Linha &linha)
{
    try {
        int modo = 0;
        try {
            fb::Connection c(banco);
            c.attach();
            modo = c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows.value(0).value(0).toInt();
            c.detach();
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_shutdown))
                throw;
            modo = -1;   // shut down for every attachment
        }
        if (modo != 0)
            Services(banco).bringOnline(banco.database);
    } catch (const fb::Error &e) {
        linha(QStringLiteral("O banco de dados %1 pode ter ficado desligado; \"Start\" em Ferramentas o religa. (%2)")
                  .arg(banco.database, e.message()));
    }
}

// The database is online and still the one that was there before the restore began.
bool intacto(const fb::ConnectionParams &banco, const QVariant &criado)
{
    try {
        fb::Connection c(banco);
        c.attach();
        const QList<QVariant> estado =
            c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE, MON$CREATION_DATE FROM MON$DATABASE")).rows.value(0);
        c.detach();
        return estado.value(0).toInt() == 0 && estado.value(1) == criado;
    } catch (const fb::Error &) {
        return false;
    }
}

void restaurarNoServidor(const Restauracao &pedido, const Linha &linha, const std::atomic_bool *cancelar)
{
    const fb::ConnectionParams destino = noBanco(pedido.servidor, pedido.banco);
    const bool substituir = bool(pedido.ajustes.options & Services::RestoreOption::Replace);
    // A database that was there before is never dropped by a restore that fails on it.
    std::optional<BancoExistente> atual;
    bool existia = true;
    try {
        atual = bancoExistente(destino);
        existia = atual.has_value();
    } catch (const fb::Error &) {
        if (substituir)
            throw;
    }

    // A 3.0 server cannot be stopped in the middle of a restore: a cancelled restore ends on
    // the server, and then what it wrote is dropped and nothing else is done.
    const auto parar = [cancelar] {
        if (cancelar && cancelar->load())
            throw Services::Cancelled();
    };
    const Linha linhaDoServidor = [&linha](const QString &l) {
        reachStage(RestoreStage::Transfer);
        linha(l);
    };
    Services svc(pedido.servidor);
    if (!substituir || !atual) {
        // Straight into the destination: what the restore wrote there is its own, and an
        // incomplete one is not left behind.
        try {
            reachStage(RestoreStage::Start);
            restaurarEm(svc, pedido.arquivo, pedido.banco, pedido.ajustes, linhaDoServidor);
            parar();
            verificar(svc, destino, pedido.validar, linha);
        } catch (...) {
            if (!existia)
                descartar(destino, linha, falhaDeConexao());
            throw;
        }
        return;
    }

    // Over an existing database: into a new file first, which must be complete and sound.
    const fb::ConnectionParams copia = noBanco(pedido.servidor, arquivoAoLado(atual->arquivo));
    const fb::ConnectionParams vivo = noBanco(pedido.servidor, atual->arquivo);
    fb::Services::RestoreSettings ajustes = pedido.ajustes;
    ajustes.options &= ~fb::Services::RestoreOptions(Services::RestoreOption::Replace);
    linha(QStringLiteral("Restaurar em arquivo novo: ") + copia.database);
    linha(QString());
    bool trocando = false;
    try {
        reachStage(RestoreStage::Start);
        restaurarEm(svc, pedido.arquivo, copia.database, ajustes, linhaDoServidor);
        parar();
        verificar(svc, copia, pedido.validar, linha);
        parar();
        linha(QString());
        linha(QStringLiteral("Cópia restaurada verificada; substituir ") + atual->arquivo);
        reachStage(RestoreStage::Swap);
        trocando = true;
        if (trocarAqui(svc, vivo, copia.database, linha))
            return;
    } catch (...) {
        if (trocando)
            religarSeDesligado(vivo, linha);
        linha(QString());
        linha(QStringLiteral("Restauração não concluída: o banco de dados atual não foi alterado."));
        descartar(copia, linha, falhaDeConexao());
        throw;
    }

    // The server's files are not reachable from here: the same backup, which has just been
    // restored and checked, replaces the database; the checked copy stays until that is done.
    fb::Services::RestoreSettings substituicao = pedido.ajustes;
    substituicao.options |= Services::RestoreOption::Replace;
    try {
        svc.restore(pedido.arquivo, atual->arquivo, substituicao, linha);
        verificar(svc, vivo, false, linha);
    } catch (...) {
        // With the connection lost the server may still be at work on the database; once it
        // has let go, a database it never touched means the copy is not needed.
        const bool conexaoCaiu = falhaDeConexao();
        try {
            aguardarServidorLargar(vivo, vivo.database, linha, conexaoCaiu);
        } catch (const fb::Error &) {
        }
        if (intacto(vivo, atual->criado)) {
            linha(QString());
            linha(QStringLiteral("Restauração não concluída: o banco de dados atual não foi alterado."));
            descartar(copia, linha);
        } else {
            linha(QStringLiteral("A cópia restaurada e verificada continua em ") + copia.database);
        }
        throw;
    }
    descartar(copia, linha);
}

} // namespace

void setRestoreStageHook(std::function<void(RestoreStage)> hook)
{
    QMutexLocker lock(&g_stageHookMutex);
    g_stageHook = std::move(hook);
}

void restaurar(const Restauracao &pedido, const Linha &linha, const std::atomic_bool *cancelar)
{
    try {
        restaurarNoServidor(pedido, linha, cancelar);
    } catch (const Services::Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        if (conexaoPerdida(e))
            throw Error(QStringLiteral("A restauração não terminou: a conexão com o servidor foi perdida.\n\n")
                        + e.message());
        throw;
    }
}

} // namespace velto::manutencao
