// The database window against a real server: a backup and its restore under a new name, a
// restore over the database in use (from a sound and from a damaged file), the backup file
// name, the options as the server applies them, and what the log and the clipboard hold.
#include "admin/maintenance.h"
#include "admin/tfbancodados.h"
#include "common/messages.h"
#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "data/firebird/services.h"
#include "data/schema/programdatabase.h"
#include "data/tdma/tdma.h"
#include "cleanup.h"
#include "clerk.h"
#include "droppingserver.h"
#include "scriptedmessages.h"
#include "tcprelay.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;
using velto::test::TcpRelay;
using velto::test::TestDatabase;
using velto::maintenance::RestoreStage;

class TestTfBancoDados : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<ScriptedMessages> m_caixas;
    QString m_pasta;   // the test database's folder, where the server writes the backups
    QString m_base;    // the test database's file name without extension
    QString m_backupBom;   // a sound backup the cases that need any one share

    fb::ConnectionParams em(const QString &banco) const
    {
        fb::ConnectionParams p = m_db->params();
        p.database = banco;
        return p;
    }

    // The first value `sql` reads from `banco`. A read that fails fails the case here, not
    // the whole suite: an exception out of a case ends the test program.
    QVariant escalar(const QString &banco, const QString &sql) const
    {
        try {
            fb::Connection c(em(banco));
            const fb::QueryResult r = c.query(sql);
            return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
        } catch (const std::exception &e) {
            QTest::qFail(e.what(), __FILE__, __LINE__);
            return QStringLiteral("(falhou)");
        }
    }

    // The same on the program's own connection.
    QVariant noPrincipal(const QString &sql) const
    {
        try {
            const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
            return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
        } catch (const std::exception &e) {
            QTest::qFail(e.what(), __FILE__, __LINE__);
            return QStringLiteral("(falhou)");
        }
    }

    // A row the case keeps in the database in use: removed when the case ends, however it
    // ends, on a connection of its own (the program's may be closed then).
    [[nodiscard]] auto apagarGrupo902NoFim()
    {
        return test::cleanUp([this] { fb::Connection(m_db->params()).execute(QStringLiteral("DELETE FROM GRUPO WHERE ID = 902")); });
    }
    void inserirGrupo902()
    {
        m_dm->sqlcPrincipal.execute(
            QStringLiteral("UPDATE OR INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (902, 902, 'Mantido') MATCHING (ID)"));
    }

    QString novoBanco(const QString &sufixo) const { return m_pasta + m_base + sufixo + QStringLiteral(".fdb"); }

    static void descartar(const fb::ConnectionParams &p)
    {
        try {
            fb::dropDatabase(p);
        } catch (const std::exception &) {
        }
    }

    // The files the suite's runs left beside its database (backups, copies).
    QStringList sobras(const QString &padrao) const
    {
        return QDir(m_pasta).entryList({m_base + padrao}, QDir::Files);
    }

    std::unique_ptr<TfBancoDados> abrir()
    {
        auto w = std::make_unique<TfBancoDados>();
        w->show();
        return w;
    }

    // A backup made through the window; its file.
    QString backup(TfBancoDados &w)
    {
        w.aBackup->trigger();
        const QString arquivo = w.eBackupDestino->text();
        if (!erros().isEmpty())
            qWarning("%s", qPrintable(erros().join('\n')));
        return arquivo;
    }

    QString backupBom(TfBancoDados &w)
    {
        if (m_backupBom.isEmpty())
            m_backupBom = backup(w);
        return m_backupBom;
    }

    void restaurar(TfBancoDados &w, const QString &arquivo, const QString &destino, bool substituir)
    {
        w.eRestaurarOrigem->setText(arquivo);
        w.eRestaurarDestino->setText(destino);
        w.cbReplace->setChecked(substituir);
        m_caixas->answers << Messages::Ok;
        w.aRestaurar->trigger();
    }

    // As the operator does it: the page's tab clicked, each edit clicked and retyped, the
    // page's button clicked (the restore's question answered OK).
    void naPagina(TfBancoDados &w, QWidget *pagina)
    {
        QTabBar *abas = w.pcBancoDados->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(w.pcBancoDados->indexOf(pagina)).center());
        Clerk::settle();
    }

    void digitar(QLineEdit *edit, const QString &texto)
    {
        Clerk::click(edit);
        QVERIFY(Clerk::retype(texto));
        QCOMPARE(edit->text(), texto);
    }

    void backupPeloOperador(TfBancoDados &w, const QString &destino)
    {
        naPagina(w, w.tsBackup);
        digitar(w.eBackupDestino, destino);
        Clerk::click(w.findChild<QPushButton *>(QStringLiteral("bBackup")));
    }

    void restaurarPeloOperador(TfBancoDados &w, const QString &arquivo, const QString &destino, bool substituir)
    {
        naPagina(w, w.tsRestaurar);
        digitar(w.eRestaurarOrigem, arquivo);
        digitar(w.eRestaurarDestino, destino);
        if (w.cbReplace->isChecked() != substituir)
            Clerk::click(w.cbReplace);
        m_caixas->answers << Messages::Ok;
        Clerk::click(w.findChild<QPushButton *>(QStringLiteral("bRestaurar")));
    }

    QStringList erros() const
    {
        QStringList textos;
        for (const auto &s : m_caixas->shown)
            if (s.icon == Messages::Icon::Error)
                textos << s.text;
        return textos;
    }

    QString grupo(const QString &banco, int id) const
    {
        return escalar(banco, QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = %1").arg(id)).toString();
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        const QFileInfo arquivo(m_db->path());
        m_pasta = arquivo.absolutePath() + QLatin1Char('/');
        m_base = arquivo.completeBaseName();
        // the folder as a user types it, without its last separator
        m_db->isql(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = '%1' WHERE ID = 1;\n"
                                  "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (900, 900, 'Revistas Ação');\n"
                                  // its name puts the word in every verbose log of the suite
                                  "CREATE TABLE LOG_ERROR (ID INTEGER);\nCOMMIT;\n")
                       .arg(m_pasta.chopped(1)));
    }

    void cleanupTestCase()
    {
        for (const QString &f : sobras(QStringLiteral("*")))
            if (!f.endsWith(QLatin1String(".fdb")))
                QFile::remove(m_pasta + f);
        m_db.reset();
    }

    void init()
    {
        m_caixas = std::make_unique<ScriptedMessages>();
        maintenance::setLocalSwapAllowed(true);
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        // a database a failed case left unusable fails the next case, not the whole suite
        QVERIFY_THROWS_NO_EXCEPTION(m_dm->Conectar());
    }

    void cleanup()
    {
        maintenance::setRestoreStageHook({});
        m_dm.reset();
        m_caixas.reset();
    }

    void backupERestauracaoComOutroNome()
    {
        auto w = abrir();
        QCOMPARE(w->pcBancoDados->currentWidget(), w->tsBackup);
        QCOMPARE(w->eBackupOrigem->text(), m_db->path());
        QCOMPARE(w->eRestaurarDestino->text(), m_db->path());
        // a database typed as a path gives its base name, after the folder of the settings
        const QString proposto = w->eBackupDestino->text();
        QVERIFY2(proposto.startsWith(m_pasta + m_base + u'.') && proposto.endsWith(QLatin1String(".fbk")),
                 qPrintable(proposto));
        QCOMPARE(w->eRestaurarOrigem->text(), proposto);

        const QString arquivo = backup(*w);
        QVERIFY(erros().isEmpty());
        QCOMPARE(arquivo, proposto);
        QVERIFY(QFile::exists(arquivo));
        QCOMPARE(w->pcBancoDados->currentWidget(), w->tsMonitor);
        const QStringList log = w->mMonitor->toPlainText().split(u'\n');
        QCOMPARE(log.value(0), QStringLiteral("Backup"));
        QVERIFY(log.value(1).endsWith(QStringLiteral(" Início")));
        QVERIFY2(log.filter(QStringLiteral("writing data for table GRUPO")).size() == 1, qPrintable(log.join(u'\n')));
        // success is the service's status, whatever words the log holds
        QVERIFY(log.join(u'\n').toUpper().contains(QStringLiteral("ERROR")));
        QVERIFY(log.last().endsWith(QLatin1String(" Tempo")));
        QVERIFY(log.value(log.size() - 2).endsWith(QLatin1String(" Fim")));
        QCOMPARE(log.value(log.size() - 3), log.value(1));

        // a second backup in the same minute goes to a new file
        const qint64 tamanho = QFileInfo(arquivo).size();
        const QString segundo = backup(*w);
        QCOMPARE(segundo, arquivo.chopped(4) + QStringLiteral("-2.fbk"));
        QVERIFY(QFile::exists(segundo));
        QCOMPARE(QFileInfo(arquivo).size(), tamanho);

        const QString novo = novoBanco(QStringLiteral("-novo"));
        auto drop = qScopeGuard([&] { descartar(em(novo)); });
        restaurar(*w, arquivo, novo, false);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QCOMPARE(w->mMonitor->toPlainText().split(u'\n').value(0), QStringLiteral("Restaurar"));
        QCOMPARE(grupo(novo, 900), QStringLiteral("Revistas Ação"));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(m_dm->ConexaoAtiva(), 1);

        // the log goes to the clipboard when the window closes; no password is in it
        const QString texto = w->mMonitor->toPlainText();
        QVERIFY(!texto.contains(m_db->login().password));
        w->close();
        QCOMPARE(QApplication::clipboard()->text(), texto);
    }

    // A restored database plans its searches by index statistics of the rows it holds, not
    // by those the backed-up one kept (of the empty tables its indexes were made over).
    void restauracaoComEstatisticasAtuais()
    {
        const auto estatistica = [this](const QString &banco) {
            return escalar(banco, QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES "
                                                 "WHERE RDB$INDEX_NAME = 'UK_EDICAO_CODIGO'"))
                .toDouble();
        };
        m_db->isql(velto::test::kEditionsForStatistics);
        const auto apagar = test::cleanUp([this] {
            m_db->isql(QStringLiteral("DELETE FROM EDICAO WHERE PRODUTO_ID = 100;\nDELETE FROM PRODUTO WHERE ID = 100;\n"
                                      "DELETE FROM FORNECEDOR WHERE ID = 100;\nCOMMIT;\n"));
        });
        QCOMPARE(estatistica(m_db->path()), 0.0);

        auto w = abrir();
        const QString arquivo = backup(*w);
        const QString novo = novoBanco(QStringLiteral("-estatisticas"));
        auto drop = qScopeGuard([&] { descartar(em(novo)); });
        restaurar(*w, arquivo, novo, false);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(estatistica(novo) - 1.0 / 200) < 1e-6, 30000);
    }

    void restauracaoSobreOBancoEmUso_data()
    {
        QTest::addColumn<bool>("trocaLocal");
        QTest::newRow("renomeando") << true;
        QTest::newRow("pelo servidor") << false;
    }

    void restauracaoSobreOBancoEmUso()
    {
        QFETCH(bool, trocaLocal);
        maintenance::setLocalSwapAllowed(trocaLocal);
        auto w = abrir();
        const QString arquivo = backup(*w);
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (901, 901, 'Depois')"));

        restaurar(*w, arquivo, m_db->path(), true);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n') + w->mMonitor->toPlainText()));
        // the database in use is now the backup's: what came after it is gone
        QCOMPARE(grupo(m_db->path(), 901), QString());
        QCOMPARE(grupo(m_db->path(), 900), QStringLiteral("Revistas Ação"));
        QCOMPARE(m_dm->sqlcPrincipal.query(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE ID = 900")).rows[0][0].toInt(), 1);
        QVERIFY(sobras(QStringLiteral(".restaurar.*")).isEmpty());
    }

    // A restore that does not finish (the file ends early, is damaged inside so the server
    // refuses it half-way, is no backup at all, the operator cancels, or the connection to the
    // server is lost at one of its stages) leaves the database in use as it was, online, and
    // nothing it wrote: no restored copy beside it, no new database.
    void restauracaoQueNaoTerminaMantemOBancoEmUso_data()
    {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<int>("corteEm");       // the stage the connection is lost at; -1: none
        QTest::addColumn<bool>("trocaLocal");
        QTest::addColumn<bool>("validar");
        QTest::addColumn<bool>("bancoNovo");    // into a new database instead of over the one in use
        QTest::addColumn<bool>("comArquivo");   // a cut in the transfer waits until the server made the file
        QTest::addColumn<QString>("erro");      // the start of the message shown; %1: the backup file
        const QString naoTerminou = QStringLiteral("A restauração não terminou");
        const QString conexao = QStringLiteral("A restauração não terminou: a conexão com o servidor foi perdida.");
        const QString naoEBackup = QStringLiteral("Não foi possível restaurar: o arquivo %1 não é um backup do banco de dados.\n\n");
        const QString danificado = QStringLiteral("Não foi possível restaurar: o backup %1 está danificado.\n\n");
        QTest::newRow("fim perdido") << "fim" << -1 << true << false << false << true << naoTerminou;
        QTest::newRow("danificado no meio") << "meio" << -1 << true << false << false << true << danificado;
        QTest::newRow("danificado num quarto") << "quarto" << -1 << true << false << false << true << danificado;
        // the server's text is English only: "corrupt system table", "unsupported BLR version"
        QTest::newRow("versão da BLR de uma procedure") << "blr" << -1 << true << false << false << true << danificado;
        QTest::newRow("versão da BLR, banco novo") << "blr" << -1 << true << false << true << true << danificado;
        QTest::newRow("arquivo vazio") << "vazio" << -1 << true << false << false << true << naoEBackup;
        QTest::newRow("bytes aleatórios") << "aleatorio" << -1 << true << false << false << true << naoEBackup;
        QTest::newRow("cancelada") << "" << -1 << true << false << false << true << "Operação cancelada pelo usuário.";
        QTest::newRow("conexão perdida antes de começar")
            << "" << int(RestoreStage::Start) << true << false << false << true << conexao;
        QTest::newRow("conexão perdida na transferência")
            << "" << int(RestoreStage::Transfer) << true << false << false << true << conexao;
        // the server has taken the request and not yet made the copy: the copy it makes once
        // the connection is gone is dropped too
        QTest::newRow("conexão perdida ao abrir o backup")
            << "" << int(RestoreStage::Transfer) << true << false << false << false << conexao;
        QTest::newRow("conexão perdida na validação")
            << "" << int(RestoreStage::Validation) << true << true << false << true << conexao;
        QTest::newRow("conexão perdida na troca, renomeando")
            << "" << int(RestoreStage::Swap) << true << false << false << true << conexao;
        QTest::newRow("conexão perdida na troca, pelo servidor")
            << "" << int(RestoreStage::Swap) << false << false << false << true << conexao;
        QTest::newRow("conexão perdida na transferência para um banco novo")
            << "" << int(RestoreStage::Transfer) << true << false << true << true << conexao;
    }

    void restauracaoQueNaoTerminaMantemOBancoEmUso()
    {
        QFETCH(QString, dano);
        QFETCH(int, corteEm);
        QFETCH(bool, trocaLocal);
        QFETCH(bool, validar);
        QFETCH(bool, bancoNovo);
        QFETCH(bool, comArquivo);
        QFETCH(QString, erro);
        maintenance::setLocalSwapAllowed(trocaLocal);
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        QString arquivo = backupBom(*w);
        if (!dano.isEmpty()) {
            QFile bom(arquivo);
            QVERIFY(bom.open(QIODevice::ReadOnly));
            QByteArray bytes = bom.readAll();
            if (dano == u"fim") {
                bytes.truncate(bytes.size() * 2 / 3);
            } else if (dano == u"meio" || dano == u"quarto") {
                bytes.replace(bytes.size() / (dano == u"meio" ? 2 : 4), 200, QByteArray(200, char(0xA5)));
            } else if (dano == u"blr") {
                // one byte: the procedure AJUSTAR_EDICAO's definition claims a BLR version 6
                const qsizetype blr = bytes.indexOf(QByteArray("\x05\x02", 2), bytes.indexOf("AJUSTAR_EDICAO"));
                QVERIFY(blr > 0);
                bytes[blr] = 6;
            } else if (dano == u"vazio") {
                bytes.clear();
            } else {
                QRandomGenerator aleatorio(20240131);
                for (char &b : bytes)
                    b = char(aleatorio.bounded(256));
            }
            arquivo = m_pasta + m_base + QStringLiteral("-danificado.fbk");
            QFile ruim(arquivo);
            QVERIFY(ruim.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ruim.write(bytes);
        }
        const auto apagar = apagarGrupo902NoFim();
        QVERIFY_THROWS_NO_EXCEPTION(inserirGrupo902());

        // The window reaches the server through a relay the test cuts, as a network failure
        // does, when the restore comes to the stage of the row.
        const auto servidor = velto::test::serverLogin().server;
        TcpRelay rede(servidor.section(u'/', 0, 0), quint16(servidor.section(u'/', 1, 1).toUInt()));
        m_dm->Servidor = QStringLiteral("127.0.0.1/%1").arg(rede.port());
        // During the transfer: once the server has made the database it restores into.
        const QString destino = bancoNovo ? novoBanco(QStringLiteral("-perdido")) : m_db->path();
        const auto escrevendo = [&] {
            return !comArquivo || (bancoNovo ? QFile::exists(destino) : !sobras(QStringLiteral(".restaurar.*")).isEmpty());
        };
        std::atomic_bool cortou = false;
        maintenance::setRestoreStageHook([&](RestoreStage etapa) {
            if (int(etapa) == corteEm && (etapa != RestoreStage::Transfer || escrevendo()) && !cortou.exchange(true))
                rede.cut();
        });
        QTimer vigia;
        if (dano.isEmpty() && corteEm < 0) {
            connect(&vigia, &QTimer::timeout, this, [&] {
                if (w->bCancelar->isEnabled() && w->mMonitor->toPlainText().contains(QStringLiteral("Restaurar em arquivo novo")))
                    Clerk::click(w->bCancelar);
            });
            vigia.start(1);
        }
        if (validar) {
            naPagina(*w, w->tsRestaurar);
            Clerk::click(w->cbValidate);
            QVERIFY(w->cbValidate->isChecked());
        }

        restaurarPeloOperador(*w, arquivo, destino, !bancoNovo);
        vigia.stop();
        QCOMPARE(cortou.load(), corteEm >= 0);
        QVERIFY2(erros().size() == 1, qPrintable(w->mMonitor->toPlainText()));
        QVERIFY2(erros().first().startsWith(erro.contains(u"%1") ? erro.arg(arquivo) : erro), qPrintable(erros().first()));
        if (dano == u"blr")
            QVERIFY2(erros().first().contains(QStringLiteral("unsupported BLR version")), qPrintable(erros().first()));
        // the database in use is as it was, online, and the program is connected to it again
        QCOMPARE(grupo(m_db->path(), 902), QStringLiteral("Mantido"));
        QCOMPARE(escalar(m_db->path(), QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(noPrincipal(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 902")).toString(), QStringLiteral("Mantido"));
        QVERIFY2(sobras(QStringLiteral(".restaurar.*")).isEmpty(), qPrintable(w->mMonitor->toPlainText()));
        if (bancoNovo)
            QVERIFY2(!QFile::exists(destino), qPrintable(w->mMonitor->toPlainText()));
    }

    // A restored copy the server will not let be read or validated (shut down by another
    // hand just then) is refused with a Portuguese line above the server's text: the
    // database in use stays as it was and the copy goes.
    void copiaRestauradaIlegivelDizPorque_data()
    {
        QTest::addColumn<int>("etapa");
        QTest::addColumn<bool>("bancoNovo");
        QTest::addColumn<QString>("falha");
        QTest::newRow("leitura, substituindo") << int(RestoreStage::Check) << false << "não pôde ser lido";
        QTest::newRow("leitura, banco novo") << int(RestoreStage::Check) << true << "não pôde ser lido";
        QTest::newRow("validação") << int(RestoreStage::Validation) << false << "não passou na validação do servidor";
    }

    void copiaRestauradaIlegivelDizPorque()
    {
        QFETCH(int, etapa);
        QFETCH(bool, bancoNovo);
        QFETCH(QString, falha);
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        const QString arquivo = backupBom(*w);
        m_caixas->shown.clear();
        const QString destino = bancoNovo ? novoBanco(QStringLiteral("-ilegivel")) : m_db->path();
        auto drop = qScopeGuard([&] { if (bancoNovo) descartar(em(destino)); });
        std::atomic_bool desligou = false;
        QString falhaAoDesligar;
        maintenance::setRestoreStageHook([&](RestoreStage e) {
            if (int(e) != etapa)
                return;
            const QString copia = bancoNovo ? destino : m_pasta + sobras(QStringLiteral(".restaurar.*")).value(0);
            try {
                fb::Services(em(QString())).shutdown(copia, fb::Services::ShutdownMode::Full, 0);
                desligou = true;
            } catch (const std::exception &x) {
                falhaAoDesligar = QString::fromUtf8(x.what());
            }
        });
        if (etapa == int(RestoreStage::Validation)) {
            naPagina(*w, w->tsRestaurar);
            Clerk::click(w->cbValidate);
            QVERIFY(w->cbValidate->isChecked());
        }

        restaurarPeloOperador(*w, arquivo, destino, !bancoNovo);
        QVERIFY2(desligou, qPrintable(falhaAoDesligar));
        QVERIFY2(erros().size() == 1, qPrintable(w->mMonitor->toPlainText()));
        const QStringList linhas = erros().first().split(u'\n');
        QCOMPARE(linhas.value(0), QStringLiteral("Não foi possível restaurar: o banco de dados restaurado do backup %1 %2.")
                                      .arg(arquivo, falha));
        QCOMPARE(linhas.value(1), QString());
        QVERIFY2(linhas.value(2).contains(QStringLiteral("shutdown")), qPrintable(erros().first()));
        QCOMPARE(linhas.last(), bancoNovo ? QStringLiteral("O banco de dados restaurado foi descartado.")
                                          : QStringLiteral("O banco de dados atual não foi alterado."));
        QCOMPARE(grupo(m_db->path(), 900), QStringLiteral("Revistas Ação"));
        QCOMPARE(escalar(m_db->path(), QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QVERIFY2(sobras(QStringLiteral(".restaurar.*")).isEmpty(), qPrintable(w->mMonitor->toPlainText()));
        if (bancoNovo)
            QVERIFY2(!QFile::exists(destino), qPrintable(w->mMonitor->toPlainText()));
    }

    // A backup that restores without an error but lacks part of the program's database (a
    // backup of another database, or one damaged so that the server skips what it cannot read)
    // never takes the database's place, nor is kept as a new database: the administrator
    // reads what is missing, and the database in use stays as it was.
    void restauracaoDeBancoIncompletoRecusada_data()
    {
        QTest::addColumn<QString>("ddl");        // what the backed-up database lacks
        QTest::addColumn<QStringList>("falta");   // the lines the message lists
        QTest::addColumn<bool>("bancoNovo");
        const QString semTabela = QStringLiteral("ALTER TABLE PRODUTO DROP CONSTRAINT FK_PRODUTO_GRUPO;\nCOMMIT;\n"
                                                 "DROP TABLE GRUPO;\n");
        const QStringList grupo{QStringLiteral("Tabela GRUPO"), QStringLiteral("Trigger TR_GRUPO_BI")};
        const QString semColuna = QStringLiteral("ALTER TABLE EDICAO DROP PRECO;\n");
        const QStringList preco{QStringLiteral("Coluna EDICAO.PRECO")};
        QTest::newRow("sem tabela, substituindo") << semTabela << grupo << false;
        QTest::newRow("sem tabela, banco novo") << semTabela << grupo << true;
        QTest::newRow("sem coluna, substituindo") << semColuna << preco << false;
        QTest::newRow("sem coluna, banco novo") << semColuna << preco << true;
        QTest::newRow("sem generator") << QStringLiteral("DROP SEQUENCE SEQ_POSICAO;\n")
                                       << QStringList{QStringLiteral("Generator SEQ_POSICAO")} << false;
        QTest::newRow("sem trigger") << QStringLiteral("DROP TRIGGER TR_MOVIMENTO_AID;\n")
                                     << QStringList{QStringLiteral("Trigger TR_MOVIMENTO_AID")} << false;
        QTest::newRow("sem procedure") << QStringLiteral("DROP PROCEDURE TRAVAR_CLIENTE;\n")
                                       << QStringList{QStringLiteral("Procedure TRAVAR_CLIENTE")} << true;
    }

    void restauracaoDeBancoIncompletoRecusada()
    {
        QFETCH(QString, ddl);
        QFETCH(QStringList, falta);
        QFETCH(bool, bancoNovo);
        const QString arquivo = m_pasta + m_base + QStringLiteral("-incompleto.fbk");
        QVERIFY_THROWS_NO_EXCEPTION([&] {
            TestDatabase incompleto;
            incompleto.isql(ddl + QStringLiteral("COMMIT;\n"));
            QFile::remove(arquivo);
            fb::Services(incompleto.params()).backup(incompleto.path(), arquivo, {});
        }());
        const auto apagar = apagarGrupo902NoFim();
        QVERIFY_THROWS_NO_EXCEPTION(inserirGrupo902());
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        const QString destino = bancoNovo ? novoBanco(QStringLiteral("-incompleto")) : m_db->path();
        auto drop = qScopeGuard([&] { if (bancoNovo) descartar(em(destino)); });

        restaurarPeloOperador(*w, arquivo, destino, !bancoNovo);
        QVERIFY2(erros().size() == 1, qPrintable(w->mMonitor->toPlainText()));
        const QStringList linhas = erros().first().split(u'\n');
        QCOMPARE(linhas.value(0), QStringLiteral("Não foi possível restaurar: o backup %1 não tem o banco de dados completo "
                                                 "do Velto (está danificado ou é de outro banco de dados). Falta:").arg(arquivo));
        QCOMPARE(linhas.mid(1, falta.size()), falta);
        QCOMPARE(linhas.last(), bancoNovo ? QStringLiteral("O banco de dados restaurado foi descartado.")
                                          : QStringLiteral("O banco de dados atual não foi alterado."));
        // the database in use keeps its rows and all of its objects, and the program works on it
        QCOMPARE(grupo(m_db->path(), 902), QStringLiteral("Mantido"));
        QStringList faltaNoBanco;
        QVERIFY_THROWS_NO_EXCEPTION([&] {
            fb::Connection emUso(m_db->params());
            faltaNoBanco = schema::missingObjects(schema::readObjects(emUso));
        }());
        QCOMPARE(faltaNoBanco, QStringList());
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(noPrincipal(QStringLiteral("SELECT G.NOME, E.PRECO FROM GRUPO G LEFT JOIN EDICAO E ON 1 = 0 "
                                            "WHERE G.ID = 902")).toString(),
                 QStringLiteral("Mantido"));
        QVERIFY2(sobras(QStringLiteral(".restaurar.*")).isEmpty(), qPrintable(w->mMonitor->toPlainText()));
        QVERIFY(!QFile::exists(novoBanco(QStringLiteral("-incompleto"))));
    }

    // A place the server cannot reach is said in Portuguese above the server's own text.
    void lugarSemAcessoDoServidor_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("primeiraLinha");   // %1: the closed folder
        QTest::newRow("backup") << "backup"
                                << "Não foi possível gravar o backup em %1: o servidor não tem acesso à pasta.";
        QTest::newRow("origem da restauração")
            << "origem" << "Não foi possível ler o backup %1/VELTO.fbk: o servidor não tem acesso ao arquivo.";
        QTest::newRow("destino da restauração")
            << "destino" << "Não foi possível criar o banco de dados em %1: o servidor não tem acesso à pasta.";
    }

    void lugarSemAcessoDoServidor()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, primeiraLinha);
        QTemporaryDir fechada;   // this user's own, which the server's user may not enter
        QVERIFY(fechada.isValid());
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        const QString noFechado = fechada.filePath(operacao == u"destino" ? QStringLiteral("VELTO.fdb")
                                                                           : QStringLiteral("VELTO.fbk"));
        if (operacao == u"backup") {
            backupPeloOperador(*w, noFechado);
        } else if (operacao == u"origem") {
            restaurarPeloOperador(*w, noFechado, novoBanco(QStringLiteral("-nunca")), false);
        } else {
            restaurarPeloOperador(*w, backupBom(*w), noFechado, false);
        }
        QCOMPARE(erros().size(), 1);
        const QStringList linhas = erros().first().split(u'\n');
        QCOMPARE(linhas.value(0), primeiraLinha.arg(fechada.path()));
        QCOMPARE(linhas.value(1), QString());
        QVERIFY2(linhas.value(2).contains(fechada.path()), qPrintable(erros().first()));
        QVERIFY(QDir(fechada.path()).isEmpty());
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
    }

    // Without a backup folder in the settings the backup goes beside the database on the
    // server (not into the server's working folder), and the monitor names the whole path.
    void backupSemPastaFicaAoLadoDoBanco_data()
    {
        QTest::addColumn<QString>("pasta");   // the settings' value, as SQL
        QTest::newRow("vazia") << "''";
        QTest::newRow("nula") << "NULL";
        QTest::newRow("só brancos") << "'   '";
    }

    void backupSemPastaFicaAoLadoDoBanco()
    {
        QFETCH(QString, pasta);
        m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = %1 WHERE ID = 1").arg(pasta));
        const auto voltar = test::cleanUp([this] {
            m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = :P WHERE ID = 1"),
                                        {m_pasta.chopped(1)});
        });
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        const QString proposto = w->eBackupDestino->text();
        QVERIFY2(proposto.startsWith(m_pasta + m_base + u'.') && proposto.endsWith(QLatin1String(".fbk")),
                 qPrintable(proposto));
        QCOMPARE(w->eRestaurarOrigem->text(), proposto);

        naPagina(*w, w->tsBackup);
        Clerk::click(w->findChild<QPushButton *>(QStringLiteral("bBackup")));
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QVERIFY(QFileInfo(proposto).isFile());
        QVERIFY2(w->mMonitor->toPlainText().split(u'\n').contains(QStringLiteral("Backup gravado em ") + proposto),
                 qPrintable(w->mMonitor->toPlainText()));
        QFile::remove(proposto);
    }

    void backupDeBancoInexistenteDizPorque()
    {
        auto w = abrir();
        w->eBackupOrigem->setText(m_pasta + m_base + QStringLiteral("-nao-existe.fdb"));
        w->aBackup->trigger();
        QCOMPARE(erros().size(), 1);
        QVERIFY2(erros().first().startsWith(QStringLiteral("Não foi possível fazer o backup.\n\n")),
                 qPrintable(erros().first()));
        QVERIFY2(erros().first().contains(QStringLiteral("nao-existe")), qPrintable(erros().first()));
    }

    void restauracaoSemReplaceNaoTocaBancoExistente()
    {
        auto w = abrir();
        const QString arquivo = backup(*w);
        restaurar(*w, arquivo, m_db->path(), false);
        QCOMPARE(erros().size(), 1);
        // the server's English text under a Portuguese line
        QVERIFY2(erros().first().startsWith(QStringLiteral("Não foi possível restaurar o banco de dados.\n\n")),
                 qPrintable(erros().first()));
        QVERIFY2(erros().first().contains(QStringLiteral("exists")), qPrintable(erros().first()));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(grupo(m_db->path(), 900), QStringLiteral("Revistas Ação"));
    }

    // Each box sets its own option of the service; the server's verbose log and the restored
    // database show it was applied.
    void opcoes_data()
    {
        QTest::addColumn<QString>("caixas");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QVariant>("esperado");
        QTest::addColumn<QString>("noLog");
        QTest::addColumn<QString>("foraDoLog");
        QTest::newRow("nenhuma") << "" << "8192" << "SELECT COUNT(*) FROM GRUPO WHERE ID = 900" << QVariant(1)
                                 << "restoring data for table GRUPO" << "";
        QTest::newRow("metadata only no backup") << "cbMetadataOnly" << "8192" << "SELECT COUNT(*) FROM GRUPO WHERE ID = 900"
                                                 << QVariant(0) << "writing table GRUPO" << "writing data for table";
        QTest::newRow("metadata only na restauração") << "cbMetadataOnlyRestaurar" << "8192"
                                                      << "SELECT COUNT(*) FROM GRUPO WHERE ID = 900" << QVariant(0) << "" << "restoring data for table";
        QTest::newRow("page size") << "" << "4096" << "SELECT MON$PAGE_SIZE FROM MON$DATABASE" << QVariant(4096) << "" << "";
        QTest::newRow("deactivate idx")
            << "cbDeactivateIdx" << "8192"
            << "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IN_ASSUNTO_CODIGO_DESC' AND RDB$INDEX_INACTIVE = 1"
            << QVariant(1) << "" << "";
        QTest::newRow("validate") << "cbValidate" << "8192" << "SELECT COUNT(*) FROM GRUPO WHERE ID = 900" << QVariant(1)
                                  << "Validar " << "";
        QTest::newRow("no garbage collect e no triggers") << "cbNoGarbageCollect,cbNoTriggers" << "8192"
                                                          << "SELECT COUNT(*) FROM GRUPO WHERE ID = 900" << QVariant(1) << "" << "";
    }

    void opcoes()
    {
        QFETCH(QString, caixas);
        QFETCH(QString, pagina);
        QFETCH(QString, consulta);
        QFETCH(QVariant, esperado);
        QFETCH(QString, noLog);
        QFETCH(QString, foraDoLog);
        auto w = abrir();
        for (const QString &nome : caixas.split(u',', Qt::SkipEmptyParts)) {
            auto *cb = w->findChild<QCheckBox *>(nome);
            QVERIFY2(cb, qPrintable(nome));
            cb->setChecked(true);
        }
        w->cbPageSize->setCurrentText(pagina);
        w->eRestaurarPageBufers->setText(QStringLiteral("3000"));
        const QString arquivo = backup(*w);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QString log = w->mMonitor->toPlainText();
        const QString novo = novoBanco(QStringLiteral("-opcoes"));
        auto drop = qScopeGuard([&] { descartar(em(novo)); });
        restaurar(*w, arquivo, novo, false);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        log += w->mMonitor->toPlainText();
        QCOMPARE(escalar(novo, consulta).toInt(), esperado.toInt());
        QCOMPARE(escalar(novo, QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(), 3000);
        if (!noLog.isEmpty())
            QVERIFY2(log.contains(noLog), qPrintable(log));
        if (!foraDoLog.isEmpty())
            QVERIFY2(!log.contains(foraDoLog), qPrintable(log));
    }

    // Version 3 of the server has no compressed backup: the box's option is refused, and said so.
    void zipRecusadoPeloServidorDizPorque()
    {
        auto w = abrir();
        w->cbZip->setChecked(true);
        const QString arquivo = backup(*w);
        QCOMPARE(erros().size(), 1);
        QVERIFY2(erros().first().startsWith(QStringLiteral("O servidor não aceitou a opção Zip")), qPrintable(erros().first()));
        QVERIFY(!w->mMonitor->toPlainText().contains(QStringLiteral(" Fim")));
        QVERIFY(!QFile::exists(arquivo));
    }

    // While the server works the window answers, and "Cancelar" stops the server's run.
    void cancelarParaOBackupNoServidor()
    {
        m_dm->sqlcPrincipal.execute(QStringLiteral("CREATE TABLE VOLUME (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(200))"));
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO BEGIN "
            "INSERT INTO VOLUME VALUES (:I, UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
            "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); I = I + 1; END END"));
        auto w = abrir();
        QElapsedTimer relogio;
        qint64 cancelouEm = -1;
        int voltas = 0;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            ++voltas;   // the event loop turns while the server works
            if (cancelouEm < 0 && w->mMonitor->toPlainText().contains(QStringLiteral("writing data for table"))) {
                QVERIFY(w->bCancelar->isEnabled());
                QVERIFY(!w->aBackup->isEnabled());
                w->bCancelar->click();
                cancelouEm = relogio.elapsed();
            }
        });
        vigia.start(1);
        relogio.start();
        const QString arquivo = backup(*w);
        const qint64 terminou = relogio.elapsed();
        vigia.stop();
        QVERIFY(cancelouEm >= 0);
        QVERIFY2(voltas > 10, qPrintable(QString::number(voltas)));
        QCOMPARE(erros(), QStringList{QStringLiteral("Operação cancelada pelo usuário.")});
        QVERIFY(w->mMonitor->toPlainText().contains(QStringLiteral("Backup cancelado.")));
        QVERIFY(!w->mMonitor->toPlainText().contains(QStringLiteral(" Fim")));
        QVERIFY(!w->aCancelar->isEnabled());
        QVERIFY(w->aBackup->isEnabled());
        // the server's backup has stopped: its attachment is gone and no file is left
        QTRY_COMPARE_WITH_TIMEOUT(m_dm->sqlcPrincipal.query(QStringLiteral(
            "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")).rows[0][0].toInt(), 0, 5000);
        QTest::qWait(500);
        QVERIFY(!QFile::exists(arquivo));
        QVERIFY(terminou - cancelouEm < 3000);

        m_caixas->shown.clear();
        QVERIFY(QFile::exists(backup(*w)));
        QVERIFY(erros().isEmpty());
        m_dm->sqlcPrincipal.execute(QStringLiteral("DROP TABLE VOLUME"));
    }

    void tamanhoDePaginaQueNaoENumeroNaoRestaura()
    {
        auto w = abrir();
        w->eRestaurarPageBufers->setText(QString());
        restaurar(*w, w->eRestaurarOrigem->text(), novoBanco(QStringLiteral("-nunca")), false);
        QCOMPARE(erros().size(), 1);
        QVERIFY(erros().first().contains(QStringLiteral("não é um valor inteiro válido")));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QVERIFY(w->mMonitor->toPlainText().isEmpty());
    }

    // The restore's page buffers as typed: a value the server cannot hold is refused before
    // the attachments are counted and anything reaches the server, with the focus back on
    // the edit; 0 asks for nothing (the copy keeps what the backup holds, the server's
    // default when that is none); an empty edit is no number. A value to be
    // refused is typed with the window pointed at a server that only counts and drops
    // connections, so no request with it can reach the real one.
    void restauracaoComPageBuffersForaDaFaixa_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("erro");   // empty: restored, its header holding `digitado`
        const QString faixa = QStringLiteral("Page Buffers deve estar entre 50 e 131072.");
        QTest::newRow("49") << "49" << faixa;
        QTest::newRow("50") << "50" << "";
        QTest::newRow("131072") << "131072" << "";
        QTest::newRow("131073") << "131073" << faixa;
        QTest::newRow("2000000000") << "2000000000" << faixa;
        QTest::newRow("maior que um inteiro") << "9999999999" << faixa;
        QTest::newRow("zero: nada pedido") << "0" << "";
        QTest::newRow("vazio") << "" << "'' não é um valor inteiro válido";
    }

    void restauracaoComPageBuffersForaDaFaixa()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, erro);
        // a backup of a database whose header holds 4444 page buffers
        const QString arquivo = m_pasta + m_base + QStringLiteral("-buffers.fbk");
        const auto apagarBackup = test::cleanUp([&] { QFile::remove(arquivo); });
        QVERIFY_THROWS_NO_EXCEPTION([&] {
            fb::Services servicos(em(QString()));
            servicos.setPageBuffers(m_db->path(), 4444);
            QFile::remove(arquivo);
            servicos.backup(m_db->path(), arquivo, {});
        }());
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        const QString novo = novoBanco(QStringLiteral("-buffers"));
        auto drop = qScopeGuard([&] { descartar(em(novo)); });
        test::DroppingServer surdo;
        // another user attached: counting them would refuse the restore with another message
        fb::Connection outro(m_db->params());
        if (!erro.isEmpty()) {
            m_dm->Servidor = QStringLiteral("127.0.0.1/%1").arg(surdo.port());
            outro.attach();
        }
        naPagina(*w, w->tsRestaurar);
        Clerk::click(w->eRestaurarPageBufers);
        QVERIFY(Clerk::retype(digitado));
        QCOMPARE(w->eRestaurarPageBufers->text(), digitado);
        const QString monitor = w->mMonitor->toPlainText();
        restaurarPeloOperador(*w, arquivo, novo, false);
        if (!erro.isEmpty()) {
            QCOMPARE(erros(), QStringList{erro});
            QCOMPARE(surdo.connections(), 0);
            QCOMPARE(w->mMonitor->toPlainText(), monitor);
            if (!digitado.isEmpty())
                QCOMPARE(QApplication::focusWidget(), w->eRestaurarPageBufers);
            QVERIFY(m_dm->sqlcPrincipal.isAttached());
            QVERIFY(!QFile::exists(novo));
            return;
        }
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QStringList cabecalho;
        QVERIFY_THROWS_NO_EXCEPTION(fb::Services(em(QString()))
                                        .statistics(novo, fb::Services::StatisticsOption::HeaderPages,
                                                    [&](const QString &l) { cabecalho << l; }));
        const QRegularExpressionMatch buffers =
            QRegularExpression(QStringLiteral("Page buffers\\s+(\\d+)")).match(cabecalho.join(u'\n'));
        QVERIFY2(buffers.hasMatch(), qPrintable(cabecalho.join(u'\n')));
        QCOMPARE(buffers.captured(1), digitado == u"0" ? QStringLiteral("4444") : digitado);
    }

    void usuariosConectadosImpedemARestauracao()
    {
        fb::Connection outro(m_db->params());
        outro.attach();
        auto w = abrir();
        restaurar(*w, w->eRestaurarOrigem->text(), m_db->path(), true);
        QCOMPARE(erros(), QStringList{QStringLiteral("Total de usuários conectados ao banco de dados: 2\n\n"
                                                     "Todos os usuários devem sair do Velto")});
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
    }

    void somenteSysdba()
    {
        m_dm->Usuario = QStringLiteral("JOAO");
        auto w = abrir();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(erros().size(), 1);
        QVERIFY(erros().first().contains(QStringLiteral("SYSDBA")));
    }

    void semLinhaDeConfiguracaoNaoAbre()
    {
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM CONFIGURAR"));
        auto w = abrir();
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(erros(), QStringList{QStringLiteral("Não encontrou Pasta Backup em configurar")});
    }
};

QTEST_MAIN(TestTfBancoDados)
#include "tst_tfbancodados.moc"
