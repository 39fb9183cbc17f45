/*
 * Exercises the web helpers against a local FakeHttpServer. Each test sets canned responses per
 * path (status, body, content encoding, delay, redirect), then calls ConsultarJSON,
 * velto::requestJson or BaixarArquivo on the server's URL. It then checks the returned text,
 * outcome or file, together with the requests the server recorded. init restores a 10-second
 * time-out before every test, so tests that shorten it to 1 second do not carry that into the next
 * one. Data-driven tests pair a _data method that fills the columns with a method that QFETCHes
 * them for each row.
 */
#include "common/network_settings.h"
#include "common/web.h"

#include "fakehttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using velto::test::FakeHttpServer;
using Encoding = FakeHttpServer::Response::Encoding;

namespace {
// Compact JSON served by most tests; it mixes non-ASCII text, a number, an empty object and an
// array, so decoding and indentation are both exercised.
const QByteArray PostalCode = R"({"cep":"01001-000","logradouro":"Praça da Sé","complemento":"lado ímpar","bairro":"Sé","localidade":"São Paulo","uf":"SP","ibge":3550308,"vazio":{},"lista":[1,2]})";
// The text ConsultarJSON must return for PostalCode: four-space indentation, a space after each
// colon, each array item on its own line, and the empty object kept as {}.
const QString PostalCodeIndented = QString::fromUtf8(R"({
    "cep": "01001-000",
    "logradouro": "Praça da Sé",
    "complemento": "lado ímpar",
    "bairro": "Sé",
    "localidade": "São Paulo",
    "uf": "SP",
    "ibge": 3550308,
    "vazio": {},
    "lista": [
        1,
        2
    ]
})");
} // namespace

class TestWeb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void consultarJson_data();
    void consultarJson();
    void consultarJsonTimesOut();
    void consultarJsonDecodesTheNamedCharset();
    void requestJsonNamesEachFailure_data();
    void requestJsonNamesEachFailure();
    void requestJsonEndsAtOnceWhenCancelled();
    void indentKeepsStringsAsWritten();
    void baixarArquivo();
    void baixarArquivoFailureKeepsTheOldFile_data();
    void baixarArquivoFailureKeepsTheOldFile();
};

// Qt Test calls this before every test function, so each one starts from the same 10-second
// time-out, whatever the previous test set.
void TestWeb::init()
{
    velto::NetworkSettings settings;
    settings.timeoutSeconds = 10;
    velto::setNetworkSettings(settings);
}

void TestWeb::consultarJson_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The encoding travels as int so the column uses a built-in type; consultarJson casts it back
    // to Encoding.
    QTest::newRow("plain") << 200 << int(Encoding::Identity) << PostalCode << PostalCodeIndented;
    QTest::newRow("gzip") << 200 << int(Encoding::Gzip) << PostalCode << PostalCodeIndented;
    QTest::newRow("deflate") << 200 << int(Encoding::Deflate) << PostalCode << PostalCodeIndented;
    // ConsultarJSON gives an empty string for every failure, so these rows expect QString()
    // whatever the body holds.
    QTest::newRow("not found") << 404 << int(Encoding::Identity) << PostalCode << QString();
    QTest::newRow("server error") << 500 << int(Encoding::Gzip) << PostalCode << QString();
    QTest::newRow("not json") << 200 << int(Encoding::Identity) << QByteArray("<html>erro</html>") << QString();
}

void TestWeb::consultarJson()
{
    QFETCH(int, status);
    QFETCH(int, encoding);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    FakeHttpServer server;
    FakeHttpServer::Response response;
    response.status = status;
    response.body = body;
    response.encoding = Encoding(encoding);
    server.setResponse("/ws/01001000/json", response);

    // The server records each request it receives, so the count below shows that exactly one
    // request was made and nothing was retried.
    QCOMPARE(ConsultarJSON(server.url(QStringLiteral("/ws/01001000/json"))), expected);
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    // The header is looked up under its lower-case name; the client must offer gzip even when the
    // answer comes back uncompressed.
    QVERIFY(requests[0].headers.value("accept-encoding").contains("gzip"));
}

void TestWeb::consultarJsonTimesOut()
{
    // Starts from the current settings so only the time-out changes: 1 second against a 4000 ms
    // delay forces the request to give up before the answer arrives.
    velto::NetworkSettings settings = velto::networkSettings();
    settings.timeoutSeconds = 1;
    velto::setNetworkSettings(settings);
    FakeHttpServer server;
    FakeHttpServer::Response slow;
    slow.body = PostalCode;
    slow.delayMs = 4000;
    server.setResponse("/slow", slow);

    // A time-out still surfaces as an empty string, the same as any other failure.
    QCOMPARE(ConsultarJSON(server.url(QStringLiteral("/slow"))), QString());
}

void TestWeb::consultarJsonDecodesTheNamedCharset()
{
    FakeHttpServer server;
    FakeHttpServer::Response latin1;
    // The body is Latin-1 bytes, not UTF-8, so the result is right only if the client decodes by
    // the charset named in contentType.
    latin1.body = QString::fromUtf8("{\"nome\":\"Açaí\"}").toLatin1();
    latin1.contentType = "application/json; charset=ISO-8859-1";
    server.setResponse("/latin1", latin1);
    // /old answers 302 pointing at /latin1, so the client must follow the redirect and take the
    // charset from the final response.
    FakeHttpServer::Response redirect;
    redirect.status = 302;
    redirect.location = "/latin1";
    server.setResponse("/old", redirect);

    QCOMPARE(ConsultarJSON(server.url(QStringLiteral("/old"))),
             QString::fromUtf8("{\n    \"nome\": \"Açaí\"\n}"));
}

void TestWeb::requestJsonNamesEachFailure_data()
{
    using Outcome = velto::JsonReply::Outcome;
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::newRow("answer") << "/ok" << int(Outcome::Ok) << QString();
    QTest::newRow("http error") << "/nada" << int(Outcome::HttpError)
                                << QString::fromUtf8("O serviço respondeu com o código HTTP 404.");
    QTest::newRow("not json") << "/html" << int(Outcome::NotJson)
                              << QString::fromUtf8("A resposta do serviço não está no formato JSON.");
    QTest::newRow("time-out") << "/slow" << int(Outcome::TimedOut)
                              << QString::fromUtf8("O serviço não respondeu a tempo.");
    // Port 1 on the loopback address is expected to refuse, which must map to NoConnection rather
    // than a time-out.
    QTest::newRow("refused") << "http://127.0.0.1:1/ok" << int(Outcome::NoConnection)
                             << QString::fromUtf8("Não foi possível conectar ao serviço.");
    // A non-web scheme must be rejected as BadAddress.
    QTest::newRow("not a web address") << "file:///etc/passwd" << int(Outcome::BadAddress)
                                       << QString::fromUtf8("O endereço do serviço não é um endereço web válido.");
}

void TestWeb::requestJsonNamesEachFailure()
{
    QFETCH(QString, target);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    velto::NetworkSettings settings = velto::networkSettings();
    settings.timeoutSeconds = 1;
    velto::setNetworkSettings(settings);
    FakeHttpServer server;
    FakeHttpServer::Response ok;
    ok.body = PostalCode;
    server.setResponse("/ok", ok);
    FakeHttpServer::Response html;
    html.body = "<html>erro</html>";
    html.contentType = "text/html";
    server.setResponse("/html", html);
    FakeHttpServer::Response slow = ok;
    slow.delayMs = 4000;
    server.setResponse("/slow", slow);

    // Targets starting with '/' are paths on the fake server; the rest are used as whole URLs.
    const velto::JsonReply reply = velto::requestJson(target.startsWith(u'/') ? server.url(target) : target);
    QCOMPARE(int(reply.outcome), outcome);
    QCOMPARE(reply.failureText(), text);
    // Only Ok carries a JSON object; every failure leaves the document without one.
    QCOMPARE(reply.document.isObject(), reply.outcome == velto::JsonReply::Outcome::Ok);
}

// A cancel raised while the service keeps silent ends the request at once (libcurl left to
// itself would notice it only a second later), long before the answer or the time-out.
void TestWeb::requestJsonEndsAtOnceWhenCancelled()
{
    FakeHttpServer server;
    FakeHttpServer::Response slow;
    slow.body = PostalCode;
    slow.delayMs = 8000;
    server.setResponse("/slow", slow);
    // Shared with the helper thread, which sets it after 300 ms while the server is still holding
    // back its 8000 ms answer.
    std::atomic_bool cancel{false};
    std::thread clerk([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();

    const velto::JsonReply reply = velto::requestJson(server.url(QStringLiteral("/slow")), &cancel);

    const qint64 took = clock.elapsed();
    // Joined before the checks, because a std::thread destroyed while still joinable ends the
    // program.
    clerk.join();
    QCOMPARE(int(reply.outcome), int(velto::JsonReply::Outcome::Cancelled));
    QVERIFY(reply.document.isNull());
    // 900 ms leaves room above the 300 ms cancel, yet stays under the one-second lag named above
    // and far under the 8000 ms delay; the elapsed time is printed on failure.
    QVERIFY2(took < 900, qPrintable(QString::number(took)));
    QCOMPARE(server.requests().size(), 1);
}

void TestWeb::indentKeepsStringsAsWritten()
{
    // Colons, commas, braces and brackets inside strings, plus escaped quotes and backslashes,
    // must pass through untouched; only the structure outside strings is reformatted.
    const QString json = QString::fromLatin1(R"({"a:b":"x, {y}","q":"\"[\\"})");
    QCOMPARE(velto::indentJson(json),
             QStringLiteral("{\n    \"a:b\": \"x, {y}\",\n    \"q\": \"\\\"[\\\\\"\n}"));
    // A container holding only whitespace collapses: "[ ]" becomes "[]".
    QCOMPARE(velto::indentJson(QStringLiteral("[ ]")), QStringLiteral("[]"));
}

void TestWeb::baixarArquivo()
{
    FakeHttpServer server;
    // A 4-byte binary prefix followed by 20000 repeated bytes; the saved file must match it byte
    // for byte after gzip transport.
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    jpeg += QByteArray(20000, 'j');
    FakeHttpServer::Response cover;
    cover.body = jpeg;
    cover.contentType = "image/jpeg";
    cover.encoding = Encoding::Gzip;
    // The handler is registered under %20, while the URL is built from a path with a raw space, so
    // the space must reach the server encoded.
    server.setResponse("/capas/ABC%201.jpg", cover);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ABC 1.jpg"));
    QVERIFY(BaixarArquivo(server.url(QStringLiteral("/capas/ABC 1.jpg")), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), jpeg);
}

void TestWeb::baixarArquivoFailureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("not found") << "/capas/nada.jpg";
    QTest::newRow("no server") << "http://127.0.0.1:1/x.jpg";
    QTest::newRow("not a web address") << "file:///etc/passwd";
}

void TestWeb::baixarArquivoFailureKeepsTheOldFile()
{
    QFETCH(QString, target);
    FakeHttpServer server;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capa.jpg"));
    // Seeds the target path with "old" so the test can show that a failed download leaves the
    // earlier content in place.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const QString url = target.startsWith(u'/') ? server.url(target) : target;
    QVERIFY(!BaixarArquivo(url, path));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Afterwards the directory must hold only capa.jpg, so a failed download leaves no partial or
    // temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("capa.jpg")});
}

QTEST_GUILESS_MAIN(TestWeb)
#include "tst_web.moc"
