// Cover pictures over a fresh database: the names taken from the data stay inside the covers
// folder, the web addresses asked, the download of the missing covers against a local HTTP
// server (each outcome, with the folder checked after it, and a cancel half-way), choosing a
// cover and the picture that follows the current edition.
#include "common/error.h"
#include "common/network_settings.h"
#include "registerfixture.h"
#include "registers/covers/covercommands.h"
#include "registers/covers/coverpicture.h"
#include "registers/covers/coverstore.h"

#include "fakehttpserver.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// Drives the cover functions through a shared register fixture, a throw-away covers folder and a
// scripted local HTTP server. The fixture database is loaded once. Each test gets a new temporary
// folder and a new server. Both cover web sources point at that server, which answers each request
// target with the response registered for it and records the targets it was asked. The code under
// test opens modal dialogs and windows, so the when() poller acts on them from inside their event
// loops. Results are checked through the folder's files, the server's request list and the last
// message the fixture recorded.
Q_DECLARE_METATYPE(velto::test::FakeHttpServer::Response)

using namespace velto;
using velto::test::FakeHttpServer;
using velto::test::RegisterFixture;

namespace {

// Editions 1 to 4 of one product, in code order, with the covers named as the distributors
// name them (12 characters: product number and edition number).
QString fixture()
{
    // Only edition 1 has CODIGOF and CODIGO_BARRAS, which the hint text test expects. Edition 4
    // has no CAPA, the case that the download lists with an empty name and the picture shows
    // nothing for. The script ends with COMMIT so the rows are committed before any test reads
    // them.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'DISTRIBUIDORA');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (100, 100, 100, 'REVISTA ALFA', 10, 1, 1, 1, 1);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, CAPA)"
        " VALUES (1, 1, 11, 100, 'VERAO', '1', '789100000001400001', 10, '123456780001');\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO, CAPA)"
        " VALUES (2, 2, 100, 'OUTONO', '2', 10, '123456780002');\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO, CAPA)"
        " VALUES (3, 3, 100, 'INVERNO', '3', 10, '123456780003');\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO)"
        " VALUES (4, 4, 100, 'PRIMAVERA', '4', 10);\n"
        "COMMIT;\n");
}

QByteArray jpeg(Qt::GlobalColor colour = Qt::red)
{
    // The tests compare files with the output of a fresh jpeg() call, so they rely on the same
    // colour always encoding to the same bytes. Blue gives different bytes from red, which is how
    // the replace test tells the new file from the old.
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray serviceTarget(const QByteArray &capa)
{
    // Mirrors the service request for a digit-only name: "123456780001" gives codProduto=12345678
    // and numEdicao=0001. Nothing is encoded, so this only builds targets for plain names.
    return "/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=" + capa.left(8) + "&numEdicao=" + capa.mid(8, 4);
}

QByteArray folderTarget(const QByteArray &capa)
{
    return "/capas/" + capa + ".jpg";
}

// The type defaults to image/jpeg, so a 200 answer passes as a picture unless the row gives
// another type.
FakeHttpServer::Response answer(int status, const QByteArray &body, const QByteArray &type = "image/jpeg")
{
    FakeHttpServer::Response r;
    r.status = status;
    r.body = body;
    r.contentType = type;
    return r;
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, which the download rows use to mean
    // that no file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper, so the calling test goes on with the file
    // unwritten.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `step` at every turn of the event loop (modal loops included) until it says done.
void when(std::function<bool()> step)
{
    // The timer has no parent and deletes itself once step returns true. It fires every 5 ms, also
    // inside nested loops such as a dialog's exec, which lets it act while the code under test is
    // blocked.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The lambda holds step by value, so it outlives the caller's frame. The timer is the context
    // object, so the connection ends with it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step())
            timer->deleteLater();
    });
    timer->start();
}

QWidget *visibleTopLevel(const QString &name)
{
    // Matches both objectName and visibility, so a hidden window of the same name does not count.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Picks `path` in the cover dialog once it shows, as the user types it; an empty path cancels.
void pickInDialog(const QString &path)
{
    when([path] {
        // qobject_cast gives null when the named window is not a QFileDialog, and polling goes on.
        auto *dialog = qobject_cast<QFileDialog *>(visibleTopLevel(QStringLiteral("odCapa")));
        if (!dialog)
            return false;
        if (path.isEmpty()) {
            dialog->reject();
            return true;
        }
        // Takes at least two turns. The first sets the directory and types the name. A later turn
        // accepts only once selectedFiles reports exactly that path.
        if (dialog->selectedFiles().value(0) != path) {
            dialog->setDirectory(QFileInfo(path).absolutePath());
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            return false;
        }
        // Ends the dialog's exec with Accepted without pressing a button, so the selection checked
        // above is the one the dialog returns.
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
        return true;
    });
}

} // namespace

// The register fixture lives for the whole run. The folder and the server are recreated in init,
// so each test starts with an empty covers folder and no recorded requests.
class TestCovers : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    // Replacing this in init drops the previous test's temporary folder, because QTemporaryDir
    // removes its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;

    DataSet &editions() { return m_fx->dm().cdsEdicao; }
    QString folder() const { return m_dir->filePath(QStringLiteral("capas")); }
    // For example, cover("123456780001") is <temporary>/capas/123456780001.jpg.
    QString cover(const QString &name) const { return QDir(folder()).filePath(name + QStringLiteral(".jpg")); }
    QStringList folderFiles() const
    {
        // Hidden and system files are listed too, so a leftover temporary file would show up and
        // fail the folder comparisons.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The data set is closed first so the new SQL applies when it reopens. The condition sits
    // between the base select and the ORDER BY, so it must be empty or a whole WHERE clause.
    // Ordering by code keeps editions 1 to 4 in sequence, which recNo checks and next() steps rely
    // on.
    void openEditions(const QString &condition = QString())
    {
        TdmA &dm = m_fx->dm();
        dm.cdsEdicao.close();
        dm.provedor(dm.cdsEdicao).setSql(dm.sqldsEdicao.selecao + condition + QStringLiteral(" ORDER BY E.CODIGO"));
        dm.Abrir(dm.cdsEdicao);
    }

    void useSources(int timeoutSeconds = 10)
    {
        // Both sources point at the same server, and requests are told apart only by target.
        NetworkSettings net;
        net.coverServiceUrl = m_server->url();
        net.coverFolderUrl = m_server->url();
        net.timeoutSeconds = timeoutSeconds;
        setNetworkSettings(net);
    }

    QString lastMessage() const
    {
        const auto &shown = m_fx->messages().shown;
        // Joins caption and text with '|', which is why the checks use startsWith("caption|").
        // Gives an empty string when nothing was shown.
        return shown.isEmpty() ? QString() : shown.last().caption + QStringLiteral("|") + shown.last().text;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // Loaded once. Tests that change a row put it back, and those that add or edit records
        // cancel them.
        m_fx->db().isql(fixture());
    }

    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        // Cleared so lastMessage only sees this test's messages.
        m_fx->resetMessages();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        // the settings dialog's folder picker writes the Windows way
        m_fx->dm().PastaCapa = folder() + QStringLiteral("\\");
        m_server = std::make_unique<FakeHttpServer>();
        useSources();
    }

    void cleanup()
    {
        // Settings are cleared after each test, so an emptied or shortened setting does not reach
        // the next one. init sets them again.
        m_server.reset();
        setNetworkSettings({});
    }

    // ---- names ----

    void namesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("file");   // empty: no file
        QTest::newRow("plain") << "/srv/capas" << "123456780001" << "/srv/capas/123456780001.jpg";
        QTest::newRow("windows ending") << "/srv/capas\\" << "abc" << "/srv/capas/abc.jpg";
        QTest::newRow("slash ending") << " /srv/capas/ " << " abc " << "/srv/capas/abc.jpg";
        // From here on, only the last component of the name is kept, whether it is separated by /
        // or \. Any drive or absolute part is dropped.
        QTest::newRow("up and out") << "/srv/capas" << "../../x" << "/srv/capas/x.jpg";
        QTest::newRow("up the windows way") << "/srv/capas" << "..\\..\\x" << "/srv/capas/x.jpg";
        QTest::newRow("absolute") << "/srv/capas" << "/etc/passwd" << "/srv/capas/passwd.jpg";
        QTest::newRow("drive") << "/srv/capas" << "C:\\capas\\z" << "/srv/capas/z.jpg";
        // Control characters are removed, so "a\nb\tc" becomes "abc".
        QTest::newRow("control characters") << "/srv/capas" << "a\nb\tc" << "/srv/capas/abc.jpg";
        // A name with no usable last component, an empty name or an empty folder gives an empty
        // path.
        QTest::newRow("parent only") << "/srv/capas" << "x/.." << "";
        QTest::newRow("empty") << "/srv/capas" << "" << "";
        QTest::newRow("no folder") << "" << "abc" << "";
    }

    void namesStayInTheFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, capa);
        QFETCH(QString, file);
        QCOMPARE(covers::path(setting, capa), file);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("folder");
        // The capa is trimmed and split after 8 characters: " 123456780012 " gives
        // codProduto=12345678 and numEdicao=0012.
        QTest::newRow("twelve characters")
            << "http://img.local" << " 123456780012 "
            << "http://img.local/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=12345678&numEdicao=0012"
            << "http://img.local/capas/123456780012.jpg";
        QTest::newRow("short, no scheme")
            << "img.local:81/" << "12345"
            << "http://img.local:81/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=12345&numEdicao="
            << "http://img.local:81/capas/12345.jpg";
        // The service gets at most 12 characters, while the folder address keeps the whole name.
        QTest::newRow("beyond twelve not sent")
            << "http://img.local" << "1234567800129999"
            << "http://img.local/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=12345678&numEdicao=0012"
            << "http://img.local/capas/1234567800129999.jpg";
        // The 8-character split happens before encoding, so "a&b=c/.." and "/?#x" are encoded
        // separately. Neither can add query parameters or change the path.
        QTest::newRow("encoded")
            << "http://img.local" << "a&b=c/../?#x"
            << "http://img.local/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=a%26b%3Dc%2F..&numEdicao=%2F%3F%23x"
            << "http://img.local/capas/a%26b%3Dc%2F..%2F%3F%23x.jpg";
        QTest::newRow("no host") << "" << "123" << "" << "";
    }

    void webAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, capa);
        QFETCH(QString, service);
        QFETCH(QString, folder);
        QCOMPARE(covers::serviceUrl(host, capa), service);
        QCOMPARE(covers::folderUrl(host, capa), folder);
    }

    // ---- download ----

    void downloadOutcomes_data()
    {
        using R = FakeHttpServer::Response;
        QTest::addColumn<R>("service");
        QTest::addColumn<R>("publisher");
        QTest::addColumn<QByteArray>("expected");   // the file afterwards; empty: none
        // Three numbers separated by spaces, in the order of the report lines, split at the counts
        // check below.
        QTest::addColumn<QString>("counts");        // fetched, not found, failed

        const QByteArray good = jpeg();
        const R notFound = answer(404, "nada", "text/html");
        R timeout = answer(200, good);
        // 4000 ms is beyond the 2 s timeout that the test sets with useSources(2).
        timeout.delayMs = 4000;
        R dropped = answer(200, good);
        // The server stops after half the body, so the transfer ends short.
        dropped.cutAfter = good.size() / 2;

        QTest::newRow("good from the service") << answer(200, good) << notFound << good << "1 0 0";
        // The publisher's folder is asked only after the service says 404.
        QTest::newRow("404, then good from the publisher") << notFound << answer(200, good) << good << "1 0 0";
        QTest::newRow("404 from both") << notFound << notFound << QByteArray() << "0 1 0";
        // A bad service answer followed by a 404 from the publisher counts as a failure, not as
        // not found.
        QTest::newRow("truncated jpeg") << answer(200, good.left(good.size() - 40)) << notFound << QByteArray() << "0 0 1";
        QTest::newRow("dropped connection") << dropped << notFound << QByteArray() << "0 0 1";
        QTest::newRow("time-out") << timeout << notFound << QByteArray() << "0 0 1";
        QTest::newRow("not a picture") << answer(200, "<html>sem capa</html>", "text/html") << notFound
                                       << QByteArray() << "0 0 1";
        QTest::newRow("server error") << answer(500, "erro", "text/plain") << notFound << QByteArray() << "0 0 1";
        QTest::newRow("truncated, then good from the publisher")
            << answer(200, good.left(100)) << answer(200, good) << good << "1 0 0";
    }

    void downloadOutcomes()
    {
        QFETCH(FakeHttpServer::Response, service);
        QFETCH(FakeHttpServer::Response, publisher);
        QFETCH(QByteArray, expected);
        QFETCH(QString, counts);
        // Two seconds keeps the time-out row short while staying under its 4000 ms delay.
        useSources(2);
        m_server->setResponse(serviceTarget("123456780001"), service);
        m_server->setResponse(folderTarget("123456780001"), publisher);
        // Only edition 1, so there is one cover and one count in the report.
        openEditions(QStringLiteral("WHERE E.CODIGO = 1"));

        downloadCovers(nullptr, editions());

        const QString file = cover(QStringLiteral("123456780001"));
        QCOMPARE(read(file), expected);
        // no broken picture, no temporary file left behind
        QCOMPARE(folderFiles(), expected.isEmpty() ? QStringList() : QStringList{QStringLiteral("123456780001.jpg")});
        const QStringList n = counts.split(u' ');
        const QString report = lastMessage();
        QVERIFY2(report.contains(QStringLiteral("Capas baixadas: %1\nCapas não encontradas: %2\nFalhas: %3")
                                     .arg(n[0], n[1], n[2])), qPrintable(report));
        // Any row that leaves no file, whether failed or not found, gets the caption "Capa não
        // encontrada: 1" with the file name and product listed. A fetched cover gets "Download
        // Capa".
        if (expected.isEmpty())
            QVERIFY2(report.startsWith(QStringLiteral("Capa não encontrada: 1|")) &&
                     report.contains(QStringLiteral("123456780001.jpg REVISTA ALFA")), qPrintable(report));
        else
            QVERIFY2(report.startsWith(QStringLiteral("Download Capa|")), qPrintable(report));
    }

    // A cover already in the folder is neither asked for nor replaced, whatever it holds;
    // an edition without CAPA is listed as missing without asking anyone.
    void existingCoversAreKept()
    {
        // "antiga" is not a JPEG, which shows the check is whether the file exists, not what it
        // holds.
        write(cover(QStringLiteral("123456780001")), "antiga");
        m_server->setResponse(serviceTarget("123456780001"), answer(200, jpeg()));
        openEditions(QStringLiteral("WHERE E.CODIGO IN (1, 4)"));

        downloadCovers(nullptr, editions());

        QCOMPARE(read(cover(QStringLiteral("123456780001"))), QByteArray("antiga"));
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY2(lastMessage().contains(QStringLiteral("Capas baixadas: 0\nCapas não encontradas: 1\nFalhas: 0")),
                 qPrintable(lastMessage()));
        // Edition 4 has no CAPA, so its line starts with the bare ".jpg".
        QVERIFY(lastMessage().contains(QStringLiteral("\n.jpg REVISTA ALFA\n")));
        // the list is left where the download ended
        QCOMPARE(editions().recNo(), 1);
    }

    // A hostile cover name is fetched by its whole name, encoded, into a plain file inside
    // the folder.
    void hostileNameStaysInTheFolder()
    {
        // This changes a shared fixture row. The scope guard restores it on any return, including
        // one from a failed check, so later tests see the original CAPA.
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET CAPA = '../../x' WHERE ID = 3"));
        const auto restore = qScopeGuard([this] {
            m_fx->exec(QStringLiteral("UPDATE EDICAO SET CAPA = '123456780003' WHERE ID = 3"));
        });
        const QByteArray good = jpeg();
        // Only the encoded folder target has a picture. The service request, checked below, is
        // made first and does not supply the file.
        m_server->setResponse("/capas/..%2F..%2Fx.jpg", answer(200, good));
        openEditions(QStringLiteral("WHERE E.CODIGO = 3"));

        downloadCovers(nullptr, editions());

        // The file lands as x.jpg inside capas. The next two checks cover the temporary folder,
        // one level up, and its parent, two levels up, which is where "../../x" would reach.
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("x.jpg")});
        QCOMPARE(read(cover(QStringLiteral("x"))), good);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x.jpg"))));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_dir->path()).absolutePath() + QStringLiteral("/x.jpg")));
        // "../../x" is 7 characters long, so all of it goes, encoded, into codProduto and
        // numEdicao stays empty.
        QCOMPARE(m_server->requests().value(0).target,
                 QByteArray("/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=..%2F..%2Fx&numEdicao="));
    }

    // "Cancelar" while the second cover is on its way: the first stays, the second is
    // dropped at once with nothing left behind, the third is never asked for; the report
    // says so.
    void cancelHalfWay()
    {
        const QByteArray good = jpeg();
        m_server->setResponse(serviceTarget("123456780001"), answer(200, good));
        FakeHttpServer::Response slow = answer(200, good);
        // 8000 ms is below the default 10 s timeout but above the 7000 ms limit checked below, so
        // only the cancel can end this transfer in time.
        slow.delayMs = 8000;
        m_server->setResponse(serviceTarget("123456780002"), slow);
        m_server->setResponse(serviceTarget("123456780003"), answer(200, good));
        openEditions(QStringLiteral("WHERE E.CODIGO IN (1, 2, 3)"));

        bool sawModalWindow = false;
        // Waits for the progress window, then for edition 2's request to reach the server.
        // Clicking at that point places the cancel while that transfer is pending.
        when([this, &sawModalWindow] {
            QWidget *window = visibleTopLevel(QStringLiteral("fDownloadCapa"));
            if (!window)
                return false;
            sawModalWindow = window->isModal();
            const auto requests = m_server->requests();
            if (requests.isEmpty() || requests.last().target != serviceTarget("123456780002"))
                return false;
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("bCancelar")), Qt::LeftButton);
            return true;
        });
        QElapsedTimer clock;
        clock.start();
        downloadCovers(nullptr, editions());

        QVERIFY(sawModalWindow);
        // Finishing under 7000 ms shows the delayed transfer was aborted rather than waited for.
        QVERIFY2(clock.elapsed() < 7000, "the transfer in progress was not stopped");
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("123456780001.jpg")});
        // Edition 3 must not appear in any target, service or folder.
        for (const auto &r : m_server->requests())
            QVERIFY(!r.target.contains("123456780003"));
        const QString report = lastMessage();
        QVERIFY2(report.contains(QStringLiteral("Capas baixadas: 1\nCapas não encontradas: 0\nFalhas: 0\n"
                                                "Download cancelado.")), qPrintable(report));
        QVERIFY(!visibleTopLevel(QStringLiteral("fDownloadCapa")));
    }

    void downloadNeedsFolderAndSources()
    {
        openEditions();
        // A folder that was never created is rejected first. Then a valid folder with empty
        // network settings is rejected. Neither case reaches the server.
        m_fx->dm().PastaCapa = m_dir->filePath(QStringLiteral("nenhuma"));
        QVERIFY_THROWS_EXCEPTION(Error, downloadCovers(nullptr, editions()));
        m_fx->dm().PastaCapa = folder();
        setNetworkSettings({});
        QVERIFY_THROWS_EXCEPTION(Error, downloadCovers(nullptr, editions()));
        QVERIFY(m_server->requests().isEmpty());
    }

    // ---- choosing ----

    // A JPEG from elsewhere is copied in under the edition's CAPA (its own name when the
    // edition has none); one of the folder gives its name; anything else changes nothing.
    void chooseCover_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("picked");      // relative to the temporary folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("capa");        // afterwards
        QTest::addColumn<QStringList>("files");   // the covers folder afterwards
        const QByteArray good = jpeg();
        QTest::newRow("from elsewhere, under CAPA")
            << 2 << "fotos/minha foto.jpg" << good << "123456780002" << QStringList{"123456780002.jpg"};
        // The CAPA comes from the picked file's base name, and the copy is saved with a lower-case
        // ".jpg".
        QTest::newRow("from elsewhere, no CAPA")
            << 4 << "fotos/Revista 12.JPG" << good << "Revista 12" << QStringList{"Revista 12.jpg"};
        // A file already inside capas is not copied. Only its base name becomes the CAPA.
        QTest::newRow("from the folder")
            << 2 << "capas/outra.jpg" << good << "outra" << QStringList{"outra.jpg"};
        // The .jpg extension alone is not enough: content that is not a JPEG changes neither the
        // CAPA nor the folder.
        QTest::newRow("not a picture")
            << 2 << "fotos/texto.jpg" << QByteArray("texto") << "123456780002" << QStringList();
        QTest::newRow("cancelled") << 2 << QString() << good << "123456780002" << QStringList();
    }

    void chooseCover()
    {
        QFETCH(int, edition);
        QFETCH(QString, picked);
        QFETCH(QByteArray, content);
        QFETCH(QString, capa);
        QFETCH(QStringList, files);
        QString path;
        // An empty picked path writes nothing and leaves path empty, which pickInDialog treats as
        // cancelling.
        if (!picked.isEmpty()) {
            path = m_dir->filePath(picked);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            write(path, content);
        }
        openEditions(QStringLiteral("WHERE E.CODIGO = %1").arg(edition));

        // The poller must be armed before chooseCover, because that call blocks while its dialog
        // is open.
        pickInDialog(path);
        try {
            velto::chooseCover(nullptr, editions());
        } catch (const Error &e) {
            // An Error is accepted only when the picked file is not the test picture. For a good
            // JPEG, any Error fails the test with its message.
            QVERIFY2(content != jpeg(), qPrintable(e.message()));
        }

        QCOMPARE(editions().fieldByName(QStringLiteral("CAPA")).asString(), capa);
        QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), files);
        for (const QString &f : files)
            QCOMPARE(read(QDir(folder()).filePath(f)), content);
        // When a file lands, the new CAPA is left unposted in Edit state. The cancel below
        // discards it, so the shared rows keep their CAPA.
        if (!files.isEmpty())
            QCOMPARE(editions().state(), DataSetState::Edit);
        editions().cancel();
    }

    // A new edition being inserted takes the name and stays inserted; a cover of the same
    // name already in the folder is replaced only when the user says so.
    void chooseCoverWhileInserting()
    {
        const QString picked = m_dir->filePath(QStringLiteral("nova.jpg"));
        write(picked, jpeg(Qt::blue));
        // A file of the same name is already in the folder, so choosing nova.jpg raises the
        // replace question.
        write(cover(QStringLiteral("nova")), "antiga");
        openEditions(QStringLiteral("WHERE E.CODIGO = 4"));
        editions().append();

        // The first answer is Cancel: the old file stays and the new record's CAPA stays null.
        m_fx->messages().answers = {Messages::Cancel};
        pickInDialog(picked);
        velto::chooseCover(nullptr, editions());
        QCOMPARE(read(cover(QStringLiteral("nova"))), QByteArray("antiga"));
        QVERIFY(editions().fieldByName(QStringLiteral("CAPA")).isNull());

        // The second answer is Ok: the file is overwritten and the record stays in Insert with the
        // name set, not posted.
        m_fx->messages().answers = {Messages::Ok};
        pickInDialog(picked);
        velto::chooseCover(nullptr, editions());
        QCOMPARE(read(cover(QStringLiteral("nova"))), jpeg(Qt::blue));
        QCOMPARE(editions().state(), DataSetState::Insert);
        QCOMPARE(editions().fieldByName(QStringLiteral("CAPA")).asString(), QStringLiteral("nova"));
        editions().cancel();
    }

    // ---- the picture ----

    void pictureFollowsTheCurrentEdition()
    {
        // Edition 1 has a valid picture and edition 2 a file that is not one. Edition 3 has no
        // file in the folder and edition 4 has no CAPA.
        write(cover(QStringLiteral("123456780001")), jpeg());
        write(cover(QStringLiteral("123456780002")), "não é jpeg");
        openEditions();
        CoverPicture picture;
        // 20 by 30 is smaller than the 40 by 60 picture, so the bound checked on the pixmap shows
        // it was scaled down.
        picture.resize(20, 30);
        // After this, only record moves and field edits drive the widget. No refresh is called.
        picture.setDataSet(&editions());
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));

        editions().first();
        QVERIFY(!picture.picture().isNull());
        QVERIFY(picture.pixmap().width() <= 20 && picture.pixmap().height() <= 30);   // scaled down
        // The labels are padded to one width. The values are edition 1's row and its product.
        QCOMPARE(picture.hintText(), QStringLiteral(
            "Código Produto..: 100\nCódigof Produto.: 100\nNome Produto....: REVISTA ALFA\n"
            "Código Edição...: 1\nCódigof Edição..: 11\nTítulo Capa.....: VERAO\n"
            "Edição Capa.....: 1\nCódigo Barras...: 789100000001400001"));

        editions().next();   // a file that is no picture: the reason as the hint
        QVERIFY(picture.picture().isNull());
        QVERIFY(picture.pixmap().isNull());
        QVERIFY(!picture.hintText().isEmpty());

        editions().next();   // no file
        QVERIFY(picture.picture().isNull());

        editions().last();   // no CAPA: nothing, no hint
        QVERIFY(picture.picture().isNull());
        QVERIFY(picture.hintText().isEmpty());

        // The picture updates while the edit is unposted. The cancel restores the null CAPA, and
        // the picture clears with it.
        editions().edit();   // typing a name shows its cover
        editions().fieldByName(QStringLiteral("CAPA")).setValue(QStringLiteral("123456780001"));
        QVERIFY(!picture.picture().isNull());
        editions().cancel();
        QVERIFY(picture.picture().isNull());

        editions().close();
        QVERIFY(picture.picture().isNull());
    }
};

// The test needs a QApplication because it opens dialogs, windows and a widget.
QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
