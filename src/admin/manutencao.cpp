#include "admin/manutencao.h"

#include "admin/backupfbk.h"

#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "common/error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <ibase.h>

#include <filesystem>
#include <optional>

namespace velto::manutencao {

namespace {

using fb::Services;

std::atomic_bool g_trocaLocal{true};

fb::ConnectionParams noBanco(const fb::ConnectionParams &servidor, const QString &banco)
{
    fb::ConnectionParams p = servidor;
    p.database = banco;
    return p;
}

// The file of an existing database on the server; nothing when there is no database there.
std::optional<QString> arquivoExistente(const fb::ConnectionParams &params)
{
    fb::Connection c(params);
    try {
        c.attach();
    } catch (const fb::Error &e) {
        if (e.hasGdsCode(isc_io_error))
            return std::nullopt;
        throw;
    }
    const QString arquivo = c.query(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).rows.value(0).value(0).toString().trimmed();
    c.detach();
    return arquivo;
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

// Drops a restored database that will not be used; one the server already removed is no
// loss. A restore the server ended with an error leaves what it wrote shut down, which no
// attachment may enter: it is brought online first.
void descartar(const fb::ConnectionParams &copia, const Linha &linha)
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

// A restore into `banco`; the server's refusal to reach the backup file or the new database's
// folder is said in Portuguese above its own text.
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
        if (e.hasGdsCode(isc_io_create_err))
            throw Error(QStringLiteral("Não foi possível criar o banco de dados em %1: o servidor não tem acesso à "
                                       "pasta.\n\n")
                            .arg(serverFolderOf(banco))
                        + e.message());
        throw;
    }
}

} // namespace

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

void restaurar(const Restauracao &pedido, const Linha &linha, const std::atomic_bool *cancelar)
{
    const fb::ConnectionParams destino = noBanco(pedido.servidor, pedido.banco);
    std::optional<QString> atual;
    if (pedido.ajustes.options & Services::RestoreOption::Replace)
        atual = arquivoExistente(destino);

    // A 3.0 server cannot be stopped in the middle of a restore: a cancelled restore ends on
    // the server, and then what it wrote is dropped and nothing else is done.
    const auto parar = [cancelar] {
        if (cancelar && cancelar->load())
            throw Services::Cancelled();
    };
    Services svc(pedido.servidor);
    if (!atual) {
        restaurarEm(svc, pedido.arquivo, pedido.banco, pedido.ajustes, linha);
        // The database is the restore's own from here: an incomplete one is not left behind.
        try {
            parar();
            verificar(svc, destino, pedido.validar, linha);
        } catch (...) {
            descartar(destino, linha);
            throw;
        }
        return;
    }

    // Over an existing database: into a new file first, which must be complete and sound.
    const fb::ConnectionParams copia = noBanco(pedido.servidor, arquivoAoLado(*atual));
    fb::Services::RestoreSettings ajustes = pedido.ajustes;
    ajustes.options &= ~fb::Services::RestoreOptions(Services::RestoreOption::Replace);
    linha(QStringLiteral("Restaurar em arquivo novo: ") + copia.database);
    linha(QString());
    try {
        restaurarEm(svc, pedido.arquivo, copia.database, ajustes, linha);
        parar();
        verificar(svc, copia, pedido.validar, linha);
        parar();
    } catch (...) {
        linha(QString());
        linha(QStringLiteral("Restauração não concluída: o banco de dados atual não foi alterado."));
        descartar(copia, linha);
        throw;
    }

    linha(QString());
    linha(QStringLiteral("Cópia restaurada verificada; substituir ") + *atual);
    const fb::ConnectionParams vivo = noBanco(pedido.servidor, *atual);
    if (trocarAqui(svc, vivo, copia.database, linha))
        return;
    // The server's files are not reachable from here: the same backup, which has just been
    // restored and checked, replaces the database; the checked copy stays until that is done.
    fb::Services::RestoreSettings substituir = pedido.ajustes;
    substituir.options |= Services::RestoreOption::Replace;
    try {
        svc.restore(pedido.arquivo, *atual, substituir, linha);
        verificar(svc, vivo, false, linha);
    } catch (...) {
        linha(QStringLiteral("A cópia restaurada e verificada continua em ") + copia.database);
        throw;
    }
    descartar(copia, linha);
}

} // namespace velto::manutencao
