// The hosts of the web lookups: the program's ini defaults, each overridden by Velto.ini.
#include "app/loginini.h"
#include "common/network_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWebHosts : public QObject
{
    Q_OBJECT

private slots:
    void hostsFromTheIni_data()
    {
        // An empty value means no Velto.ini is written for the row.
        QTest::addColumn<QByteArray>("ini");   // empty: no file
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("company");
        const QString viaCep = QStringLiteral("https://viacep.com.br");
        const QString receita = QStringLiteral("https://receitaws.com.br");
        // With no file, or a file without a [Web] section, both hosts keep the program's defaults.
        QTest::newRow("no file") << QByteArray() << viaCep << receita;
        QTest::newRow("no section") << QByteArray("[FB]\nServer=x\n") << viaCep << receita;
        // Only the lower-case "cep" key is given: the postal code host is overridden and the
        // company registry host keeps its default, so this row also expects keys to match without
        // regard to case.
        QTest::newRow("one overridden") << QByteArray("[Web]\ncep=http://127.0.0.1:8080\n")
                                        << "http://127.0.0.1:8080" << receita;
        QTest::newRow("both overridden")
            << QByteArray("[Web]\nCEP=https://cep.local\nCNPJ=https://cnpj.local\n")
            << "https://cep.local" << "https://cnpj.local";
    }

    void hostsFromTheIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, postalCode);
        QFETCH(QString, company);
        // A fresh folder for each row, so no file from an earlier row is read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velto.ini"));
        if (!ini.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        velto::NetworkSettings settings;
        velto::readWebServiceHosts(path, settings);
        QCOMPARE(settings.postalCodeUrl, postalCode);
        QCOMPARE(settings.companyRegistryUrl, company);
    }

    // The cover sources are the shop's own: none by default, each named in Velto.ini.
    void coverSourcesFromTheIni()
    {
        // The first read finds no file, so both cover sources must stay empty.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velto.ini"));
        velto::NetworkSettings settings;
        velto::readWebServiceHosts(path, settings);
        QVERIFY(settings.coverServiceUrl.isEmpty());
        QVERIFY(settings.coverFolderUrl.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Web]\nCapaDistribuidor=http://imagens.local\nCapaEditora=http://capas.local:8080\n");
        // Closed before the second read so the written keys are on disk; the same settings object
        // is read into again and must take them.
        f.close();
        velto::readWebServiceHosts(path, settings);
        QCOMPARE(settings.coverServiceUrl, QStringLiteral("http://imagens.local"));
        QCOMPARE(settings.coverFolderUrl, QStringLiteral("http://capas.local:8080"));
    }
};

// No widgets are used, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(TestWebHosts)
#include "tst_web_hosts.moc"
