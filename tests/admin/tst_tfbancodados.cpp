// The database window against a real server: a backup and its restore under a new name, a
// restore over the database in use (from a sound and from a damaged file), the backup file
// name, the options as the server applies them, and what the log and the clipboard hold.
#include "admin/manutencao.h"
#include "admin/tfbancodados.h"
#include "common/messages.h"
#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "data/tdma/tdma.h"
#include "scriptedmessages.h"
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
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

class TestTfBancoDados : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<ScriptedMessages> m_caixas;
    QString m_pasta;   // the test database's folder, where the server writes the backups
    QString m_base;    // the test database's file name without extension

    fb::ConnectionParams em(const QString &banco) const
    {
        fb::ConnectionParams p = m_db->params();
        p.database = banco;
        return p;
    }

    QVariant escalar(const QString &banco, const QString &sql) const
    {
        fb::Connection c(em(banco));
        const fb::QueryResult r = c.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    QString novoBanco(const QString &sufixo) const { return m_pasta + m_base + sufixo + QStringLiteral(".fdb"); }

    static void descartar(const fb::ConnectionParams &p)
    {
        try {
            fb::dropDatabase(p);
        } catch (const fb::Error &) {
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

    void restaurar(TfBancoDados &w, const QString &arquivo, const QString &destino, bool substituir)
    {
        w.eRestaurarOrigem->setText(arquivo);
        w.eRestaurarDestino->setText(destino);
        w.cbReplace->setChecked(substituir);
        m_caixas->answers << Messages::Ok;
        w.aRestaurar->trigger();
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
        m_db->isql(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = '%1' WHERE ID = 1;\n"
                                  "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (900, 900, 'Revistas Ação');\n"
                                  // its name puts the word in every verbose log of the suite
                                  "CREATE TABLE LOG_ERROR (ID INTEGER);\nCOMMIT;\n")
                       .arg(m_pasta));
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
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
        m_caixas = std::make_unique<ScriptedMessages>();
        manutencao::setTrocaLocalPermitida(true);
    }

    void cleanup()
    {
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

    void restauracaoSobreOBancoEmUso_data()
    {
        QTest::addColumn<bool>("trocaLocal");
        QTest::newRow("renomeando") << true;
        QTest::newRow("pelo servidor") << false;
    }

    void restauracaoSobreOBancoEmUso()
    {
        QFETCH(bool, trocaLocal);
        manutencao::setTrocaLocalPermitida(trocaLocal);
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

    void restauracaoDeArquivoDanificadoMantemOBancoEmUso()
    {
        auto w = abrir();
        const QString arquivo = backup(*w);
        QFile bom(arquivo);
        QVERIFY(bom.open(QIODevice::ReadOnly));
        QByteArray bytes = bom.readAll();
        bytes.truncate(bytes.size() * 2 / 3);   // the end of the file lost
        const QString danificado = m_pasta + m_base + QStringLiteral("-danificado.fbk");
        QFile ruim(danificado);
        QVERIFY(ruim.open(QIODevice::WriteOnly));
        ruim.write(bytes);
        ruim.close();
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (902, 902, 'Mantido')"));

        restaurar(*w, danificado, m_db->path(), true);
        QVERIFY2(erros().size() == 1, qPrintable(w->mMonitor->toPlainText()));
        QVERIFY(!erros().first().isEmpty());
        QVERIFY(w->mMonitor->toPlainText().contains(QStringLiteral("o banco de dados atual não foi alterado")));
        // the database in use is as it was, and the program is connected to it again
        QCOMPARE(grupo(m_db->path(), 902), QStringLiteral("Mantido"));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(m_dm->sqlcPrincipal.query(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 902")).rows[0][0].toString(),
                 QStringLiteral("Mantido"));
        QVERIFY(sobras(QStringLiteral(".restaurar.*")).isEmpty());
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
