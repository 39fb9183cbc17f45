/*
 * Tests the receipt-roll text writer BobinaTxt by writing into files in a temporary directory and
 * comparing the bytes read back. Data-driven slots pass lambdas of writer calls, framings, shop
 * identities or mask inputs through QFETCH, and each row writes through a fresh writer. A run is:
 * construct, write lines, then optionally finish(). The framing decides whether a printer-mode
 * line opens the file and which ending finish() adds, and a writer destroyed without finish() adds
 * none. Other slots cover the padding and mask helpers used to build receipt lines, the errors for
 * bad destinations, port-name mapping and the saved destination setting.
 */
#include "reporting/bobina/bobinatxt.h"
#include "common/error.h"
#include "common/formats.h"
#include "common/money.h"
#include "common/masks.h"
#include "common/routines_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include "common/registry.h"
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using Framing = BobinaTxt::Framing;
using Writes = std::function<void(BobinaTxt &)>;
// These declarations let QFETCH carry a lambda, a framing value and a whole shop identity as
// test-data columns.
Q_DECLARE_METATYPE(Writes)
Q_DECLARE_METATYPE(Framing)
Q_DECLARE_METATYPE(velto::ShopIdentity)

namespace {

// Spaces are stripped before decoding, so expected bytes can be written in readable groups and
// split across adjacent string literals.
QByteArray hex(const char *spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }
QByteArray times(const QByteArray &line, int n) { return line.repeated(n); }

const QByteArray Blank = hex("20 0d 0a");
const QByteArray PrinterMode = hex("1d f9 20 00 0d 0a");
const QByteArray Cut = hex("1b 6d 0d 0a");
// The ending that finish() adds under Full framing: two blank lines, the cut line, then six more
// blank lines.
const QByteArray FullEnding = times(Blank, 2) + Cut + times(Blank, 6);
// Under Plain framing the ending is seven blank lines and no cut line.
const QByteArray PlainEnding = times(Blank, 7);

// Builds the expected bytes for whole lines: each text is taken one byte per character and ended
// with CR LF, the same line ending the writer uses.
QByteArray lines(const QStringList &texts)
{
    QByteArray out;
    for (const QString &t : texts)
        out += t.toLatin1() + "\r\n";
    return out;
}

velto::ShopIdentity fullShop()
{
    velto::ShopIdentity shop;
    shop.nomeBanca = QStringLiteral("Banca Estação");
    shop.endereco = QStringLiteral("Rua das Flores");
    shop.numero = QStringLiteral("123");
    shop.bairro = QStringLiteral("Centro");
    shop.cidade = QStringLiteral("São Paulo");
    shop.uf = QStringLiteral("SP");
    shop.cep = QStringLiteral("01310100");
    shop.cnpj = QStringLiteral("12345678000195");
    shop.fone1 = QStringLiteral("1132345678");
    shop.fone2 = QStringLiteral("11987654321");
    shop.site = QStringLiteral("www.banca.com.br");
    shop.email = QStringLiteral("banca@banca.com.br");
    shop.mensagens = {QString(), QString(), QStringLiteral("Volte sempre"), QString()};
    return shop;
}

} // namespace

class TestBobinaTxt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Creates the named pipe only on the first call, so the data function can ask for it on each
    // run without mkfifo failing on an existing path.
    QString fifo() const
    {
        const QString name = path("fifo");
        if (!QFile::exists(name))
            ::mkfifo(QFile::encodeName(name).constData(), 0600);
        return name;
    }
    QByteArray contents(const QString &file) const
    {
        QFile f(file);
        // An unreadable file yields a marker instead of an empty array, so a missing output fails
        // the comparison visibly instead of matching an empty expectation.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keep the workstation's own settings out of reach.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
    }

    // Each row is a list of writer calls and the bytes they should produce before the Plain
    // ending. A blank line is a space and CR LF, not an empty line.
    void lineKinds_data()
    {
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("text") << Writes([](BobinaTxt &b) { b.text("Total"); })
                              << hex("54 6f 74 61 6c 0d 0a");
        QTest::newRow("empty text") << Writes([](BobinaTxt &b) { b.text(QString()); })
                                    << hex("0d 0a");
        // Each accented character must become exactly one byte, so the line keeps one byte per
        // column.
        QTest::newRow("accents one byte each")
            << Writes([](BobinaTxt &b) { b.text(QStringLiteral("Convênio ção")); })
            << hex("43 6f 6e 76 ea 6e 69 6f 20 e7 e3 6f 0d 0a");
        // Characters outside Latin-1 still map to one byte each, following the cp1252 single-byte
        // code page named in the row.
        QTest::newRow("cp1252 beyond latin-1")
            << Writes([](BobinaTxt &b) { b.text(QStringLiteral("€ “x” —")); })
            << hex("80 20 93 78 94 20 97 0d 0a");
        // A rule is 48 dashes, the same as the writer's Width that the receipt test checks.
        QTest::newRow("rule") << Writes([](BobinaTxt &b) { b.rule(); })
                              << times("-", 48) + hex("0d 0a");
        QTest::newRow("blank") << Writes([](BobinaTxt &b) { b.blank(); }) << hex("20 0d 0a");
        QTest::newRow("several in order")
            << Writes([](BobinaTxt &b) { b.rule(); b.text("a"); b.blank(); })
            << times("-", 48) + hex("0d 0a 61 0d 0a 20 0d 0a");
    }
    void lineKinds()
    {
        QFETCH(Writes, writes);
        QFETCH(QByteArray, expected);
        const QString file = path("kinds.txt");
        {
            // Plain framing is used so the expected bytes have no leading printer-mode line, and
            // only PlainEnding has to be appended.
            BobinaTxt bobina(file, Framing::Plain);
            writes(bobina);
            bobina.finish();
        }
        // Hex dumps separated by spaces are compared, so a failure shows exactly which byte
        // differs.
        QCOMPARE(contents(file).toHex(' '), (expected + PlainEnding).toHex(' '));
    }

    void framings_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<bool>("content");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("full") << Framing::Full << true
                              << hex("1d f9 20 00 0d 0a  58 0d 0a"
                                     "  20 0d 0a 20 0d 0a  1b 6d 0d 0a"
                                     "  20 0d 0a 20 0d 0a 20 0d 0a 20 0d 0a 20 0d 0a 20 0d 0a");
        QTest::newRow("plain") << Framing::Plain << true
                               << hex("58 0d 0a  20 0d 0a 20 0d 0a 20 0d 0a 20 0d 0a"
                                      "  20 0d 0a 20 0d 0a 20 0d 0a");
        // Finishing with no content still writes the framing. Under Full that is the printer-mode
        // line plus the full ending; under Plain it is only the seven blanks.
        QTest::newRow("full, no content") << Framing::Full << false << PrinterMode + FullEnding;
        QTest::newRow("plain, no content") << Framing::Plain << false << PlainEnding;
    }
    void framings()
    {
        QFETCH(Framing, framing);
        QFETCH(bool, content);
        QFETCH(QByteArray, expected);
        const QString file = path("framing.txt");
        {
            BobinaTxt bobina(file, framing);
            // The single line "X" sits between the opening framing and the ending in the rows with
            // content.
            if (content)
                bobina.text("X");
            bobina.finish();
        }
        QCOMPARE(contents(file).toHex(' '), expected.toHex(' '));
    }

    // A run that stops half-way (say, the settings row could not be read) leaves what was
    // written and no ending.
    void unfinishedRunHasNoEnding()
    {
        const QString file = path("unfinished.txt");
        {
            BobinaTxt bobina(file, Framing::Full);
            bobina.text("X");
        }
        // The writer leaves scope without finish(): the printer-mode line and the one text line
        // remain, with no blanks and no cut after them.
        QCOMPARE(contents(file), PrinterMode + hex("58 0d 0a"));
    }

    // The receipt's item line: quantity 3, code 10, cover 6, a blank, product's first 12
    // characters, price 8, total 8. Values under their field are padded, at it fill it, over
    // it are written whole (the line grows); only the product name is cut by the layout.
    void itemLine_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QByteArray>("expected");
        // Worked example: "2" padded to 3 gives two spaces and 2, "77" padded to 10 gives eight
        // spaces and 77, and the six fields plus the separator space total 3+10+6+1+12+8+8 = 48
        // columns.
        QTest::newRow("under") << "2" << "77" << "Veja"
                               << QByteArray("  2        77  0512 Veja           15,90   31,80");
        QTest::newRow("at") << "999" << "1234567890" << "Quatro Rodas"
                            << QByteArray("9991234567890  0512 Quatro Rodas   15,90   31,80");
        // A quantity of 4 and a code of 11 characters are each one over their field. Neither is
        // truncated, so the line is 50 columns instead of 48.
        QTest::newRow("over: line grows") << "1234" << "12345678901" << "Quatro Rodas"
                                          << QByteArray("123412345678901  0512 Quatro Rodas   15,90   31,80");
        // left(12) keeps twelve characters. The accented ones still take one byte each, so the
        // name field stays 12 bytes wide.
        QTest::newRow("product cut to 12, accents one column")
            << "2" << "77" << QStringLiteral("Edição Histórica de Ação")
            << QByteArray("  2        77  0512 Edi\xe7\xe3o Hist\xf3   15,90   31,80");
    }
    void itemLine()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QByteArray, expected);
        const QString file = path("item.txt");
        {
            BobinaTxt bobina(file, Framing::Plain);
            // CompletarEsquerda pads on the left (right-aligned numbers) and CompletarDireita pads
            // on the right (left-aligned name), as the expected strings show.
            bobina.text(CompletarEsquerda(quantity, 3) + CompletarEsquerda(code, 10)
                        + CompletarEsquerda("0512", 6) + " " + CompletarDireita(product.left(12), 12)
                        + CompletarEsquerda("15,90", 8) + CompletarEsquerda("31,80", 8));
        }
        // No finish() is called, so the file is just the line and CR LF, with no Plain ending.
        QCOMPARE(contents(file).toHex(' '), (expected + "\r\n").toHex(' '));
    }

    void masks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Ten digits group as 2, 4 and 4. With eleven digits the extra digit stays at the end of
        // the last group.
        QTest::newRow("phone 10 digits") << "phone" << "1132345678" << "11 3234 5678";
        QTest::newRow("phone 11 digits: last follows") << "phone" << "11987654321" << "11 9876 54321";
        // Short or empty phones are filled out to the full 12-column mask with spaces, so columns
        // after the phone stay in place.
        QTest::newRow("phone short: blanks") << "phone" << "1234" << "12 34       ";
        QTest::newRow("phone empty") << "phone" << "" << "            ";
        QTest::newRow("postal code") << "cep" << "01310100" << "01310-100";
        // The postal-code mask keeps its dash and pads missing digits with spaces; digits beyond
        // eight are appended after the mask.
        QTest::newRow("postal code short") << "cep" << "0131" << "0131 -   ";
        QTest::newRow("postal code long") << "cep" << "013101009" << "01310-1009";
        QTest::newRow("postal code empty") << "cep" << "" << "     -   ";
        // formatDocument picks the mask by length: 11 characters take the CPF mask and 14 take the
        // CNPJ mask.
        QTest::newRow("CPF") << "document" << "12345678909" << "123.456.789-09";
        QTest::newRow("CNPJ") << "document" << "12345678000195" << "12.345.678/0001-95";
        // Letters are placed into the CNPJ mask positions just as digits are.
        QTest::newRow("CNPJ with letters") << "document" << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        // Any length other than 11 or 14, including empty, is returned unchanged.
        QTest::newRow("document of 10 as stored") << "document" << "1234567890" << "1234567890";
        QTest::newRow("document of 12 as stored") << "document" << "123456789012" << "123456789012";
        QTest::newRow("document of 15 as stored") << "document" << "123456780001950" << "123456780001950";
        QTest::newRow("document empty") << "document" << "" << "";
        // Calling apply directly fills missing positions with spaces and appends overflow, as the
        // postal-code mask does.
        QTest::newRow("CPF mask, short value") << "cpf" << "123" << "123.   .   -  ";
        QTest::newRow("CNPJ mask, long value") << "cnpj" << "12345678000195XY" << "12.345.678/0001-95XY";
    }
    void masks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QString got;
        // Each row names which masking function to call; any kind not listed falls through to the
        // CNPJ mask.
        if (kind == "phone")
            got = velto::masks::formatPhonePrint(value);
        else if (kind == "cep")
            got = velto::masks::formatCep(value);
        else if (kind == "document")
            got = velto::masks::formatDocument(value);
        else if (kind == "cpf")
            got = velto::masks::apply(velto::masks::Cpf, value);
        else
            got = velto::masks::apply(velto::masks::Cnpj, value);
        QCOMPARE(got, expected);
    }

    void reportHeader_data()
    {
        QTest::addColumn<velto::ShopIdentity>("shop");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("expected");
        const QString rule(48, '-');
        // With a full row the address joins street and number with ", ", the city line appends UF
        // and the masked postal code, and the user is right-aligned after the date and time to end
        // at column 48.
        QTest::newRow("full settings row")
            << fullShop() << "MARIA"
            << lines({QStringLiteral("Banca Estação"),
                      "Rua das Flores, 123",
                      "Centro",
                      QStringLiteral("São Paulo - SP 01310-100"),
                      "11 3234 5678      11 9876 54321                  ",
                      "12.345.678/0001-95",
                      "www.banca.com.br",
                      "banca@banca.com.br",
                      "14/12/2026 09:05:07                        MARIA",
                      rule});
        // Empty fields still print their separators and masks: ", " for the address, " - " with an
        // empty postal-code mask, 48 blanks for the two phones, and the date and time padded to 48
        // with no user.
        QTest::newRow("empty settings row")
            << velto::ShopIdentity() << ""
            << lines({"", ", ", "", " -       -   ", QString(48, ' '), "", "", "",
                      "14/12/2026 09:05:07" + QString(29, ' '), rule});
    }
    void reportHeader()
    {
        QFETCH(velto::ShopIdentity, shop);
        QFETCH(QString, user);
        QFETCH(QByteArray, expected);
        const QString file = path("header.txt");
        {
            BobinaTxt bobina(file, Framing::Full);
            // A fixed date-time keeps the expected header independent of the clock.
            bobina.reportHeader(shop, user, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
        }
        // No finish() is called, so the file ends right after the header's closing rule, with no
        // ending.
        QCOMPARE(contents(file), PrinterMode + expected);
    }

    // The shape of the sale receipt: the point-of-sale window's lines are a short list of
    // calls on the writer.
    void receiptExample()
    {
        using velto::Money;
        // The sale's lines carry a quantity, code, cover, name and unit price, like the
        // point-of-sale window's item grid.
        struct SaleLine { int quantidade; QString codigo, capa, produto; Money preco; };
        // Raw prices format as 15,90 and 8,20 in the expected output, so the raw value holds four
        // decimal places.
        const QList<SaleLine> sale = {
            {2, "1234", "0512", QStringLiteral("Veja São Paulo Especial"), Money::fromRaw(159000)},
            {1, "77", "88", "Quatro Rodas", Money::fromRaw(82000)}};
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 7));
        const QString file = path("recibo.txt");
        const velto::ShopIdentity shop = fullShop();
        {
            BobinaTxt b(file, Framing::Full);
            b.text(shop.nomeBanca);
            b.text(shop.endereco + ", " + shop.numero);
            b.text(shop.cidade + " " + shop.uf);
            b.text(velto::masks::formatDocument(shop.cnpj));
            for (const QString &fone : {shop.fone1, shop.fone2})
                b.text(velto::masks::formatPhonePrint(fone));
            b.text(shop.email);
            b.text(shop.site);
            b.rule();
            b.text("Comprovante Venda"
                   + CompletarEsquerda(velto::formatDate(now.date()) + " " + velto::formatTime(now.time()), 31));
            b.text("Qtd    CodigoEdicao Produto        Preco   Total");
            b.rule();
            int quantidade = 0;
            Money conta;
            for (const SaleLine &l : sale) {
                // Worked example: quantity 2 at 15,90 prints a total of 31,80, and the name is cut
                // to its first twelve characters.
                b.text(CompletarEsquerda(QString::number(l.quantidade), 3) + CompletarEsquerda(l.codigo, 10)
                       + CompletarEsquerda(l.capa, 6) + " " + CompletarDireita(l.produto.left(12), 12)
                       + CompletarEsquerda(l.preco.format(u"#0.00"), 8)
                       + CompletarEsquerda((l.preco * l.quantidade).format(u"#0.00"), 8));
                quantidade += l.quantidade;
                // Running sum: 31,80 plus 8,20 gives the 40,00 printed on the Total line; the
                // quantities add to 3.
                conta += l.preco * l.quantidade;
            }
            // The cash tendered, 50,00; the change line then prints 50,00 minus 40,00, which is
            // 10,00.
            const Money total = Money::fromUnits(50);
            b.rule();
            b.text("Total" + CompletarEsquerda(velto::formatInteger(quantidade, u",##0"), 14)
                   + CompletarEsquerda(conta.format(u",##0.00"), 29));
            const QString pagamento = "Dinheiro";
            b.text(pagamento + CompletarEsquerda(total.format(u",##0.00"), 48 - pagamento.size()));
            b.text("Troco" + CompletarEsquerda((total - conta).format(u",##0.00"), 43));
            b.rule();
            b.text("Consumidor");
            b.rule();
            for (const QString &m : shop.mensagens)
                if (!m.isEmpty())
                    b.text(m);
            b.rule();
            b.finish();
        }
        const QString rule(48, '-');
        const QByteArray expected =
            PrinterMode
            + lines({QStringLiteral("Banca Estação"), "Rua das Flores, 123", QStringLiteral("São Paulo SP"),
                     "12.345.678/0001-95", "11 3234 5678", "11 9876 54321", "banca@banca.com.br",
                     "www.banca.com.br", rule,
                     "Comprovante Venda            14/12/2026 09:05:07",
                     "Qtd    CodigoEdicao Produto        Preco   Total", rule,
                     "  2      1234  0512 Veja São Pau   15,90   31,80",
                     "  1        77    88 Quatro Rodas    8,20    8,20", rule,
                     "Total             3                        40,00",
                     "Dinheiro                                   50,00",
                     "Troco                                      10,00", rule,
                     "Consumidor", rule, "Volte sempre", rule})
            + FullEnding;
        QCOMPARE(contents(file), expected);
        for (const QByteArray &line : contents(file).split('\n').mid(9, 10))
            QCOMPARE(line.size(), BobinaTxt::Width + 1); // rule to "Troco": 48 columns and the CR
    }

    // Each run empties the file first: it holds only the last printout.
    void fileHoldsOnlyLastPrintout()
    {
        const QString file = path("last.txt");
        {
            BobinaTxt b(file, Framing::Plain);
            // The first run writes far more than the second, so any leftover bytes from it would
            // show after the second run's ending.
            for (int i = 0; i < 20; ++i)
                b.text("first run, a long line of text");
            b.finish();
        }
        {
            BobinaTxt b(file, Framing::Plain);
            b.text("second");
            b.finish();
        }
        QCOMPARE(contents(file), QByteArray("second\r\n") + PlainEnding);
    }

    void destinationThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("reason");
        // A destination under a folder that does not exist must fail without creating the folders,
        // as the check after the catch confirms.
        QTest::newRow("missing folder") << path("no/such/folder/bobina.txt") << QStringLiteral("não encontrado");
        QTest::newRow("a folder") << m_dir.path() << QStringLiteral("pasta");
        QTest::newRow("missing printer port") << "/dev/usb/lp9" << QStringLiteral("não encontrado");
        // A named pipe with no reader cannot be opened for writing and is reported as a missing
        // device.
        QTest::newRow("pipe nobody reads") << fifo() << QStringLiteral("dispositivo não encontrado");
    }
    void destinationThatCannotBeOpened()
    {
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        try {
            BobinaTxt bobina(destination, Framing::Full);
            QFAIL("opened");
        } catch (const velto::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro de E/S ao abrir")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(destination), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // The path "no" is the top of the missing-folder row's destination; it must never exist
        // after any row.
        QVERIFY(!QFile::exists(path("no")));
    }

    // A destination that takes the open but refuses the bytes: the error, then nothing more.
    void destinationThatCannotBeWritten()
    {
        try {
            // Under Full framing the constructor writes the printer-mode line at once, so the
            // write error on a device that is always full is thrown from construction.
            BobinaTxt bobina("/dev/full", Framing::Full);
            QFAIL("the printer-mode line was written");
        } catch (const velto::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro de E/S ao gravar")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("não há espaço")), qPrintable(e.message()));
        }
        // Plain framing writes nothing on construction, so this open succeeds, and the failure
        // comes from the first text line.
        BobinaTxt bobina("/dev/full", Framing::Plain);
        QVERIFY_THROWS_EXCEPTION(velto::Error, bobina.text("x"));
        // Closed after the failure: later lines are refused, not written.
        try {
            // After a failed write the writer is closed, and each later call throws a
            // closed-writer error instead of trying to write again.
            bobina.rule();
            QFAIL("wrote after a failure");
        } catch (const velto::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("fechada")), qPrintable(e.message()));
        }
    }

    // A Windows printer share has no meaning here; it must not become a stray local file.
    void printerShareIsRefused()
    {
        const QString share = QStringLiteral("\\\\CAIXA\\Bobina");
        // The guard restores the working directory even when a check fails, so later slots do not
        // run inside the temporary directory.
        const auto restore = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
        // A share name would be a relative path; running here means any stray file would land in
        // the temporary directory where the next check looks.
        QDir::setCurrent(m_dir.path());
        QVERIFY_THROWS_EXCEPTION(velto::Error, BobinaTxt(share, Framing::Full));
        QVERIFY(!QFile::exists(m_dir.filePath(share)));
    }

    void devicePath_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("expected");
        // Parallel ports 1 to 3 map to USB printer devices counted from zero, and COM ports map to
        // serial devices the same way.
        QTest::newRow("LPT1") << "LPT1" << "/dev/usb/lp0";
        QTest::newRow("lpt3 lower case") << "lpt3" << "/dev/usb/lp2";
        QTest::newRow("USB002") << "USB002" << "/dev/usb/lp1";
        QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
        // Only LPT1 to LPT3 and exact port names are mapped; any other name or any path is
        // returned as given.
        QTest::newRow("LPT4 is a name") << "LPT4" << "LPT4";
        QTest::newRow("LPT1.txt is a name") << "LPT1.txt" << "LPT1.txt";
        QTest::newRow("a path") << "/var/spool/bobina.txt" << "/var/spool/bobina.txt";
    }
    void devicePath()
    {
        QFETCH(QString, destination);
        QFETCH(QString, expected);
        QCOMPARE(BobinaTxt::devicePath(destination), expected);
    }

    // A port whose device is missing is reported, and no file takes the device's place
    // (run as root, creating it would succeed and the receipt would "print" into it).
    void missingPortDeviceIsReported()
    {
        QString port, device;
        // Picks the first port among these whose mapped device does not exist on this machine.
        for (const QString &name : {QStringLiteral("COM3"), QStringLiteral("COM2"), QStringLiteral("LPT3")}) {
            if (!QFileInfo::exists(BobinaTxt::devicePath(name))) {
                port = name;
                device = BobinaTxt::devicePath(name);
                break;
            }
        }
        // With every device present there is no missing port to test, so the slot is skipped
        // rather than failed.
        if (port.isEmpty())
            QSKIP("every mapped port has a device here");
        try {
            BobinaTxt bobina(port, Framing::Full);
            QFAIL("printed to a port that is not there");
        } catch (const velto::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"%1\" (%2)").arg(port, device)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("não encontrado")), qPrintable(e.message()));
        }
        // The failed open must not create a regular file at the device path.
        QVERIFY(!QFileInfo::exists(device));
    }

    // With no "Bobina" value the text goes to LPT1, here the first USB printer.
    void settingsDestination()
    {
        // Removing the value makes savedDestination empty, so a writer built from settings falls
        // back to LPT1.
        velto::RegistryKey(QStringLiteral("Software\\Velto\\Impressora")).remove("Bobina");
        QCOMPARE(BobinaTxt::savedDestination(), QString());
        // The fallback can only be checked as a failure when no USB printer is present; otherwise
        // opening it would print.
        if (!QFile::exists("/dev/usb/lp0")) {
            try {
                BobinaTxt bobina(Framing::Full);
                QFAIL("opened a printer that is not there");
            } catch (const velto::Error &e) {
                QVERIFY2(e.message().contains("\"LPT1\" (/dev/usb/lp0)"), qPrintable(e.message()));
            }
        }
        // Saving an empty destination keeps the saved value empty rather than storing anything
        // else.
        BobinaTxt::saveDestination(QString());
        QCOMPARE(BobinaTxt::savedDestination(), QString());

        const QString file = path("from-settings.txt");
        BobinaTxt::saveDestination(file);
        // The saved destination is read back through the same registry key and value name to
        // confirm where it is stored.
        QCOMPARE(velto::RegistryKey(QStringLiteral("Software\\Velto\\Impressora")).value("Bobina").toString(), file);
        {
            // This constructor takes its destination from the saved setting, here the file just
            // saved.
            BobinaTxt bobina(Framing::Plain);
            bobina.text("ok");
        }
        // Plain framing with no finish() leaves only the one line.
        QCOMPARE(contents(file), QByteArray("ok\r\n"));
    }
};

// A GUI-less test main is enough, since nothing here needs a window or display.
QTEST_GUILESS_MAIN(TestBobinaTxt)
#include "tst_bobinatxt.moc"
