/*
 * Checks the system helpers that read INI values, find the version stamp inside a file, locate the
 * documents folder, run external programs and build map links. Input files are written into a
 * QTemporaryDir through writeFile. TemporaryHome supplies the home folder that PastaMeusDocumentos
 * reads. The ExecutarComando checks start real echo and sh processes and collect their output
 * through the callback. mapAndRouteAddresses sets the process-wide network settings before it
 * builds URLs.
 */
#include "common/network_settings.h"
#include "common/system.h"
#include "temporaryhome.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    void lerIni_data();
    void lerIni();
    void lerIniWithoutFile();
    void versaoArquivo_data();
    void versaoArquivo();
    void versaoArquivoOfThisProgram();
    void pastaMeusDocumentos();
    void executarComandoPassesArgumentsUntouched();
    void executarComandoJoinsErrorOutputAndEnvironment();
    void executarComandoKeepsEventsFlowing();
    void executarComandoOfAMissingProgram();
    void mapAndRouteAddresses();

private:
    // The path is returned even when the file could not be opened, so a failed write shows up
    // later as a failed comparison.
    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }
};

void TestSystem::lerIni_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value") << "FB" << "Server" << "192.168.0.10";
    QTest::newRow("names ignore case") << "fb" << "DATABASE" << "servidor:C:\\Dados\\VELTO.FDB";
    // Blanks around the key and the value are dropped, and so are the quotes around the value.
    QTest::newRow("quotes and blanks dropped") << "FB" << "User" << "sysdba";
    // "Password=" gives an empty string, not the default.
    QTest::newRow("empty value is a value") << "FB" << "Password" << "";
    QTest::newRow("missing key") << "FB" << "Porta" << "padrao";
    QTest::newRow("key of another section") << "Outro" << "Server" << "padrao";
    // A line starting with ';' is a comment, so its text never matches as a key.
    QTest::newRow("comment") << "FB" << ";Server" << "padrao";
}

void TestSystem::lerIni()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The content starts with a UTF-8 byte order mark and uses CR LF breaks; a BOM that was read
    // as text would spoil the first section name.
    const QString path = writeFile(dir, QStringLiteral("Velto.ini"),
        "\xEF\xBB\xBF[Outro]\r\nPorta=1\r\n; a comment\r\n[FB]\r\nServer=192.168.0.10\r\n"
        "Database=servidor:C:\\Dados\\VELTO.FDB\r\n  User =  \"sysdba\"  \r\nPassword=\r\n");
    QCOMPARE(LerIni(path, section, key, QStringLiteral("padrao")), expected);
}

void TestSystem::lerIniWithoutFile()
{
    // Without the file, the default is returned.
    QCOMPARE(LerIni(QStringLiteral("/nonexistent/Velto.ini"), QStringLiteral("FB"),
                    QStringLiteral("Server"), QStringLiteral("127.0.0.1")),
             QStringLiteral("127.0.0.1"));
}

// Built at run time so this test program carries no stamp but its own.
static QByteArray stamp(const char *version)
{
    return QByteArray("VELTO-FILE-") + "VERSION:" + version + "\n";
}

void TestSystem::versaoArquivo_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // The stamp is found among arbitrary bytes, NULs included, and the version runs up to the
    // newline.
    QTest::newRow("stamped") << QByteArray("\x7F" "ELF\0\0junk ", 10) + stamp("1.0.3.12") + QByteArray("\0more", 5) << "1.0.3.12";
    // A version with fewer than four parts is padded with zeros, and leading zeros are dropped
    // from each part.
    QTest::newRow("short stamp padded") << stamp("2.1") << "2.1.0.0";
    QTest::newRow("leading zeros dropped") << stamp("01.002.0.7") << "1.2.0.7";
    QTest::newRow("no stamp") << QByteArray("plain text") << "";
    // A stamp without a valid version is skipped and the next one is used, while a part as large
    // as 70000 makes the result empty.
    QTest::newRow("broken stamp skipped") << stamp("x") + stamp("3.4.5.6") << "3.4.5.6";
    QTest::newRow("number too large") << stamp("70000.0.0.0") << "";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestSystem::versaoArquivo()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QCOMPARE(VersaoArquivo(writeFile(dir, QStringLiteral("velto"), content)), expected);
}

void TestSystem::versaoArquivoOfThisProgram()
{
    // The test binary carries the program's own stamp, which must equal programVersion() and have
    // four parts; a missing file gives an empty string.
    const QString version = VersaoArquivo(QCoreApplication::applicationFilePath());
    QVERIFY(!version.isEmpty());
    QCOMPARE(version, velto::programVersion());
    QCOMPARE(version.count(u'.'), 3);
    QCOMPARE(VersaoArquivo(QStringLiteral("/nonexistent/velto")), QString());
}

void TestSystem::pastaMeusDocumentos()
{
    velto::test::TemporaryHome home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    // $HOME in XDG_DOCUMENTS_DIR is expanded and the trailing slash is dropped.
    writeFile(home.dir(), QStringLiteral(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documentos/\"\n");
    QCOMPARE(PastaMeusDocumentos(), home.filePath(QStringLiteral("Documentos")));
}

void TestSystem::executarComandoPassesArgumentsUntouched()
{
    QString output;
    // The arguments reach echo as they are, with no shell to act on ';', '$' or backticks; echo
    // joins them with blanks.
    ExecutarComando(QStringLiteral("echo"), {QStringLiteral("a; touch /tmp/x"), QStringLiteral("$HOME"),
                                             QStringLiteral("`id`")},
                    [&](const QString &chunk) { output += chunk; });
    QCOMPARE(output, QStringLiteral("a; touch /tmp/x $HOME `id`\n"));
}

void TestSystem::executarComandoJoinsErrorOutputAndEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("segredo"));
    QString output;
    // Error output reaches the same callback in the order it was written, and the given
    // environment reaches the child.
    ExecutarComando(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("echo out; echo \"$ISC_PASSWORD\" >&2; echo end")},
                    [&](const QString &chunk) { output += chunk; }, environment);
    QCOMPARE(output, QStringLiteral("out\nsegredo\nend\n"));
}

void TestSystem::executarComandoKeepsEventsFlowing()
{
    bool fired = false;
    // The timer can only fire if ExecutarComando keeps the event loop running while sh sleeps.
    QTimer::singleShot(50, this, [&] { fired = true; });
    QStringList chunks;
    ExecutarComando(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo a; sleep 0.4; echo b")},
                    [&](const QString &chunk) { chunks << chunk; });
    QVERIFY(fired);
    QCOMPARE(chunks.join(QString()), QStringLiteral("a\nb\n"));
    QVERIFY(chunks.size() >= 2);   // output is handed over as it arrives
}

void TestSystem::executarComandoOfAMissingProgram()
{
    QString output;
    // A program that cannot start gives no output and throws nothing.
    ExecutarComando(QStringLiteral("/nonexistent/fbstat"), {}, [&](const QString &chunk) { output += chunk; });
    QCOMPARE(output, QString());
}

void TestSystem::mapAndRouteAddresses()
{
    velto::NetworkSettings settings;
    settings.mapsUrl = QStringLiteral("http://127.0.0.1:9/");
    // mapUrl and routeUrl read the maps base URL from the process-wide settings, so it is set
    // first.
    velto::setNetworkSettings(settings);

    const QString base = QStringLiteral("http://127.0.0.1:9/maps?f=q&source=s_q&hl=pt-BR&geocode=&q=");
    // Address parts are joined with blanks, and an empty part leaves two blanks in a row. The text
    // is percent-encoded as UTF-8 inside q, so '&' and '=' cannot start new query parameters.
    QCOMPARE(velto::mapUrl({QStringLiteral("Rua A&q=B"), QStringLiteral("10"), QString::fromUtf8("São Paulo"),
                            QString(), QStringLiteral("01001000")}).toString(QUrl::FullyEncoded),
             base + QStringLiteral("Rua%20A%26q%3DB%2010%20S%C3%A3o%20Paulo%20%2001001000"));
    // routeUrl puts " from: " before the first address and " to: " before the second, both inside
    // the same q value.
    QCOMPARE(velto::routeUrl({QStringLiteral("R1"), QStringLiteral("1"), QStringLiteral("C"), QStringLiteral("SP"), QStringLiteral("1")},
                             {QStringLiteral("R2"), QString(), QStringLiteral("D"), QStringLiteral("RJ"), QStringLiteral("2")})
                 .toString(QUrl::FullyEncoded),
             base + QStringLiteral("%20from%3A%20R1%201%20C%20SP%201%20to%3A%20R2%20%20D%20RJ%202"));
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
