/*
 * Tests of the text handling that the Morvinta and SIC readers share. These cover choosing the
 * encoding from a byte-order mark or falling back to Windows-1252, the line-ending rules, and
 * detail::Fields splitting and trimming a line. They also check that cutToLayout, stagingValues
 * and missingRequiredField keep staged rows within the types, sizes and required fields of their
 * layouts.
 */
#include "distributortest.h"
#include "stock/distributor/morvinta.h"
#include "stock/distributor/readsupport.h"
#include "stock/distributor/sic.h"

#include <QStringEncoder>
#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

QString sicLine(const QString &name)
{
    return QStringLiteral("56|1234|%1||T|56|A|A|20|3,50|x|5,00|y|789").arg(name);
}

// WriteBom puts the byte-order mark first, which is what lets the reader tell UTF-8 and UTF-16
// from Windows-1252.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Checks that each non-null value has the type its layout field declares and that texts fit the
// field's size. Null values are skipped.
template<std::size_t N>
void checkAgainstLayout(const std::array<StagingField, N> &layout, const QVariantList &values)
{
    QCOMPARE(values.size(), qsizetype(N));
    for (std::size_t i = 0; i < N; ++i) {
        const QVariant &v = values.at(int(i));
        const char *name = layout[i].name;
        if (v.isNull())
            continue;
        switch (layout[i].type) {
        case FieldType::Integer:
            QVERIFY2(v.metaType() == QMetaType::fromType<int>(), name);
            break;
        case FieldType::Money:
            QVERIFY2(v.metaType() == QMetaType::fromType<Money>(), name);
            break;
        case FieldType::Date:
            QVERIFY2(v.metaType() == QMetaType::fromType<QDate>(), name);
            break;
        case FieldType::Text:
            QVERIFY2(v.metaType() == QMetaType::fromType<QString>(), name);
            QVERIFY2(v.toString().size() <= layout[i].size, name);
            break;
        }
    }
}

} // namespace

class TestDistributorText : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QString line = sicLine(QStringLiteral("Edição “Especial”"));
        // No mark, so the bytes read as Windows-1252. The literal is split after "\x93" because
        // 'E' is a hex digit.
        QTest::newRow("Windows-1252") << QByteArray("56|1234|Edi\xE7\xE3o \x93" "Especial\x94||T|56|A|A|20|3,50|x|5,00|y|789");
        QTest::newRow("UTF-8 with mark") << encoded(QStringConverter::Utf8, line);
        QTest::newRow("UTF-16 LE with mark") << encoded(QStringConverter::Utf16LE, line);
        QTest::newRow("UTF-16 BE with mark") << encoded(QStringConverter::Utf16BE, line);
    }

    void decoding()
    {
        QFETCH(QByteArray, file);
        const InvoiceRead read = readSicInvoices(file, readOptions());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.value(0).produtoNome, QStringLiteral("Edição “Especial”"));
    }

    void brokenUnicodeStopsTheRead()
    {
        // A UTF-8 mark followed by Latin-1 bytes is invalid UTF-8, and the read fails instead of
        // falling back to Windows-1252.
        const InvoiceRead read = readSicInvoices("\xEF\xBB\xBF" "56|1234|Edi\xE7\xE3o||T|56|A|A|20|3,50|x|5,00|y|789", readOptions());
        QVERIFY(failedWith(read, QStringLiteral("Arquivo com texto Unicode inválido")));
    }

    void lineEndings_data()
    {
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<int>("rows");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray("") << 3;
        QTest::newRow("CR") << QByteArray("\r") << QByteArray("\r") << 3;
        QTest::newRow("CRLF, final line ending") << QByteArray("\r\n") << QByteArray("\r\n") << 3;
        QTest::newRow("LF CR is two breaks") << QByteArray("\n\r") << QByteArray("") << 0;
    }

    void lineEndings()
    {
        QFETCH(QByteArray, separator);
        QFETCH(QByteArray, end);
        QFETCH(int, rows);
        const QByteArray l = sicLine(QStringLiteral("Nome")).toLatin1();
        const InvoiceRead read = readSicInvoices(l + separator + l + separator + l + end, readOptions());
        QCOMPARE(read.rows.size(), rows);
        if (rows == 0)
            QCOMPARE(read.error, QStringLiteral("Linha 2: linha em branco"));
    }

    // A line's fields, split once: each trimmed of blanks and control characters, and the error
    // naming the count where the line has no such field (numbers 0 to 7 are read).
    void fieldsOfALine_data()
    {
        // Field 0 never exists, and a field past the end reports its own number as the minimum
        // count. A null line reports a blank line for every number.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        const auto fewer = [](int n) { return QStringLiteral("erro: linha com menos de %1 campos").arg(n); };
        QTest::newRow("plain") << QStringLiteral("2;77;10;REVISTA")
                               << QStringList{fewer(0), "2", "77", "10", "REVISTA", fewer(5), fewer(6), fewer(7)};
        QTest::newRow("empty fields") << QStringLiteral(";;x;;")
                                      << QStringList{fewer(0), "", "", "x", "", "", fewer(6), fewer(7)};
        // Trimming removes spaces, tabs and control characters below 0x20, while DEL and the
        // no-break space remain as field text.
        QTest::newRow("blanks and controls") << QStringLiteral(" a ;\tb\t; c\x01;\r\n\x1f \x7f;\u00a0")
                                             << QStringList{fewer(0), "a", "b", "c", "\x7f", "\u00a0", fewer(6), fewer(7)};
        QTest::newRow("only blanks") << QStringLiteral("  ") << QStringList{fewer(0), "", fewer(2), fewer(3), fewer(4), fewer(5), fewer(6), fewer(7)};
        QTest::newRow("one field") << QStringLiteral("só um") << QStringList{fewer(0), "só um", fewer(2), fewer(3), fewer(4), fewer(5), fewer(6), fewer(7)};
        QTest::newRow("blank line") << QString() << QStringList(8, QStringLiteral("erro: linha em branco"));
    }

    void fieldsOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        const detail::Fields fields(line, u';');
        for (int n = 0; n <= 7; ++n) {
            QString got;
            try {
                got = fields.text(n);
                // view and text must give the same contents for every field that exists.
                QCOMPARE(fields.view(n), got);
            } catch (const detail::LineError &e) {
                got = QStringLiteral("erro: ") + e.message;
            }
            QCOMPARE(got, expected.at(n));
        }
    }

    // Over-long texts are cut to their layout sizes, for example a seven-character cover edition
    // to six. missingRequiredField names RECOLHIMENTO here, since only the launch date is set.
    void stagedValuesFollowTheLayouts()
    {
        InvoiceStagingRow invoice;
        invoice.produtoNome = QString(40, u'n');
        invoice.edicaoCapa = QStringLiteral("1234567");
        invoice.tipoRecolhimento = QStringLiteral("Total");
        invoice.codigoBarras = QString(20, u'7');
        invoice.capa = QString(31, u'c');
        invoice.erro = QString(51, u'e');
        invoice.assuntoCodigo = 3;
        invoice.lancamento = QDate(2026, 1, 1);
        cutToLayout(invoice);
        checkAgainstLayout(InvoiceStagingLayout, stagingValues(invoice));
        QCOMPARE(invoice.edicaoCapa, QStringLiteral("123456"));
        QCOMPARE(missingRequiredField(invoice), QStringLiteral("RECOLHIMENTO"));

        ReturnCallStagingRow returnCall;
        returnCall.produtoNome = QString(40, u'n');
        returnCall.tituloCapa = QString(31, u't');
        returnCall.assuntoNome = QString(31, u'a');
        returnCall.edicaoCapa = QStringLiteral("1");
        returnCall.lancamento = returnCall.recolhimento = QDate(2026, 1, 1);
        cutToLayout(returnCall);
        checkAgainstLayout(ReturnCallStagingLayout, stagingValues(returnCall));
        // The return-call row lacks only the recall type, and once that is set, no field is
        // reported missing.
        QCOMPARE(missingRequiredField(returnCall), QStringLiteral("TIPO_RECOLHIMENTO"));
        returnCall.tipoRecolhimento = QStringLiteral("P");
        QCOMPARE(missingRequiredField(returnCall), QString());
    }
};

QTEST_GUILESS_MAIN(TestDistributorText)
#include "tst_distributor_text.moc"
