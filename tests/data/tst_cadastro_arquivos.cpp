/*
 * Tests register export and import with in-memory DataSets, no database. definir builds a
 * register-shaped dataset and linha appends posted rows. Exports go through exportarCadastro or
 * linhasCadastro and are compared byte for byte, and data packets are read back with
 * loadDataPacket. Imports run in order: imp::preparar readies a staging dataset for the register,
 * imp::ler fills it with LINHA, ERRO and converted cells, and imp::gravar appends the rows without
 * errors to the register. ler and gravarArquivo move raw bytes, and erro captures the message of a
 * thrown Error.
 */
#include "common/cp1252.h"
#include "common/error.h"
#include "data/cadastro/exportacao.h"
#include "data/cadastro/importacao.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/datapacket.h"
#include "data/dataset/dataset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
namespace imp = velto::importacao;

namespace {

// A register as the data module builds one: key and code from the database, a required
// name, a money value, a date, a code with a text rule, a quantity the database keeps.
void definir(DataSet &ds)
{
    // Required yet server-filled: beforePost supplies it for inserts that leave it null.
    ds.addField(FieldDef("ID", FieldType::Integer).asRequired().asServerFilled());
    // Server-filled, so the import ignores bad values in this column and gravar leaves it null.
    ds.addField(FieldDef("CODIGO", FieldType::Integer, 0, "Código").asServerFilled());
    // The 10-character size drives both the "mais de 10 caracteres" import error and the 10-wide
    // padded column of the text export.
    ds.addField(FieldDef("NOME", FieldType::String, 10, "Nome").asRequired());
    ds.addField(FieldDef("PRECO", FieldType::Money, 0, "Preço"));
    ds.addField(FieldDef("CADASTRO", FieldType::Date, 0, "Cadastro"));
    ds.addField(FieldDef("TIPO", FieldType::FixedChar, 1, "Tipo"));
    // Calculated from PRECO by onCalcFields, so exports show TOTAL equal to PRECO.
    ds.addField(FieldDef("TOTAL", FieldType::Money, 0, "Total").asCalculated());
    Field &tipo = ds.fieldByName("TIPO");
    // Shows a stored 'P' as Parcial and anything else as Total; the text export writes this shown
    // text, not the stored letter.
    tipo.getText = [](const Field &f, bool) { return f.value().toString() == "P" ? QString("Parcial") : QString("Total"); };
    // Accepts only the two shown names and stores their first letter; anything else throws
    // DataError, which gravacaoTudoOuNada uses to make gravar refuse "Meio".
    tipo.setText = [](Field &f, const QString &t) {
        if (t != "Parcial" && t != "Total")
            throw DataError("Tipo inválido");
        f.setValue(t.left(1));
    };
    int proximo = 1;
    // The mutable lambda owns its own copy of proximo, so each definir starts over: the first
    // insert posted without an ID gets 1001, the next 1002.
    ds.beforePost = [proximo](DataSet &d) mutable {
        if (d.state() == DataSetState::Insert && d.fieldByName("ID").isNull())
            d.fieldByName("ID").setValue(1000 + proximo++);
    };
    // Runs on every recalculation, so TOTAL follows PRECO, null included.
    ds.onCalcFields = [](DataSet &d) { d.fieldByName("TOTAL").setValue(d.fieldByName("PRECO").value()); };
    ds.createDataSet();
}

// Appends and posts one row; a default QVariant leaves the field null, and tipo is stored raw
// through setValue, so 'P' or 'T' bypass setText.
void linha(DataSet &ds, int id, const QVariant &codigo, const QVariant &nome, const QVariant &preco,
           const QVariant &data, const QString &tipo = "T")
{
    ds.append();
    ds.fieldByName("ID").setValue(id);
    ds.fieldByName("CODIGO").setValue(codigo);
    ds.fieldByName("NOME").setValue(nome);
    ds.fieldByName("PRECO").setValue(preco);
    ds.fieldByName("CADASTRO").setValue(data);
    ds.fieldByName("TIPO").setValue(tipo);
    ds.post();
}

// Builds Money from its raw integer; the exports show raw 12345 as 1,2345, so one raw unit is
// 0,0001.
Money dinheiro(qint64 raw)
{
    return Money::fromRaw(raw);
}

QByteArray ler(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as empty bytes, so a missing export simply fails the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravarArquivo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the Error's message, or "(no error)" when f throws none, so a QCOMPARE can check the
// exact text.
QString erro(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return "(no error)";
}

} // namespace

// Register files read and written without a database: the text layout byte by byte, the data
// packets, and the import's reading, checks and all-or-none append.
class TestCadastroArquivos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // All files of a test object live in one QTemporaryDir, removed when the object is destroyed.
    QString arquivo(const QString &nome) const { return m_dir.filePath(nome); }

private slots:
    void textoTemLarguraFixaPorTipoCp1252ECrLf()
    {
        DataSet ds;
        definir(ds);
        linha(ds, 7, 15, "Revistaço", QVariant::fromValue(dinheiro(12345)), QDate(2026, 3, 5), "P");
        linha(ds, 8, QVariant(), "X", QVariant(), QVariant());

        exportarCadastro(ds, arquivo("r.csv"), FormatoCadastro::CadastroCsv);
        // Integers are right-aligned in 10, NOME is padded to its size 10, money is right-aligned
        // in 20 with a decimal comma, and dates use dd/MM/yyyy. Null integers and dates become
        // blanks of their width, while null money prints 0,00. Headers use field labels where
        // given, and every cell, the last included, ends with ';' before CR LF.
        const QByteArray esperado =
            "ID;C\xf3" "digo;Nome;Pre\xe7o;Cadastro;Tipo;Total;\r\n"
            "         7;        15;Revista\xe7o ;              1,2345;05/03/2026;Parcial;              1,2345;\r\n"
            "         8;          ;X         ;                0,00;          ;Total;                0,00;\r\n";
        QCOMPARE(ler(arquivo("r.csv")), esperado);

        exportarCadastro(ds, arquivo("r.txt"), FormatoCadastro::CadastroTxt);
        QByteArray blanks = esperado;
        // The TXT layout is the CSV one with every ';' turned into a blank.
        blanks.replace(';', ' ');
        QCOMPARE(ler(arquivo("r.txt")), blanks);
    }

    void textoSegueAOrdemAtualENuncaCorta()
    {
        DataSet ds;
        definir(ds);
        linha(ds, 1, 1, "Bbb", QVariant(), QVariant());
        linha(ds, 2, 2, "Aaa", QVariant(), QVariant());
        // Sorting by NOME puts Aaa (ID 2) before Bbb (ID 1); the first line is the header.
        ds.setIndexFieldNames("NOME");
        const QStringList l = linhasCadastro(ds, ';');
        QCOMPARE(l.size(), 3);
        QVERIFY(l[1].startsWith("         2;"));
        QVERIFY(l[2].startsWith("         1;"));

        DataSet vazio;
        definir(vazio);
        // An empty register yields no lines at all, not even the header.
        QVERIFY(linhasCadastro(vazio, ';').isEmpty());
    }

    void pacotesDeDadosLidosDeVoltaMantendoPendencias_data()
    {
        QTest::addColumn<int>("formato");
        QTest::newRow("xml") << int(FormatoCadastro::CadastroXml);
        QTest::newRow("binário") << int(FormatoCadastro::CadastroCds);
        QTest::newRow("csv") << int(FormatoCadastro::CadastroCsv);
    }

    void pacotesDeDadosLidosDeVoltaMantendoPendencias()
    {
        QFETCH(int, formato);
        DataSet ds;
        definir(ds);
        {
            // Rows fed through the Loader count as stored, not pending, so the changes made below
            // are exactly three.
            DataSet::Loader carga(ds);
            for (int i = 1; i <= 3; ++i) {
                carga.beginRow();
                carga.setValue(0, i);
                carga.setValue(2, QString("Nome %1").arg(i));
                // Raw prices 10001, 20002 and 30003, shown as 1,0001 to 3,0003.
                carga.setValue(3, QVariant::fromValue(dinheiro(i * 10001)));
            }
        }
        ds.setIndexFieldNames("NOME");
        // Under NOME order the last row is "Nome 3", so the renamed "Ação" keeps price 30003, as
        // checked at the end.
        ds.last();
        ds.edit();
        ds.fieldByName("NOME").setValue("Ação");    // pending edit
        ds.post();
        QVERIFY(ds.locate("NOME", {"Nome 1"}));
        ds.deleteRecord();                          // pending delete
        ds.append();
        ds.fieldByName("ID").setValue(9);
        ds.fieldByName("NOME").setValue("Zeta");    // still being typed: the export posts it

        const QString path = arquivo("p" + QString::number(formato));
        // Exporting posts the row still being typed but merges nothing: the edit, the delete and
        // the insert stay pending, and the inserted row stays current.
        exportarCadastro(ds, path, FormatoCadastro(formato));
        QStringList ordem;   // as the dataset walks its rows
        // Walks rows by position in the dataset's order; the deleted row is not among them,
        // leaving three.
        for (int pos = 0; pos < ds.rowCount(); ++pos)
            ordem << ds.valueAt(pos, ds.fieldByName("NOME").index()).toString();
        QCOMPARE(ordem.size(), 3);
        QCOMPARE(ds.changeCount(), 3);              // nothing merged: all three still to apply
        QCOMPARE(ds.rowState(), RowState::Inserted);

        // CSV is not a data packet, so this row ends after the export checks.
        if (FormatoCadastro(formato) == FormatoCadastro::CadastroCsv)
            return;
        DataSet lido;
        loadDataPacket(lido, path);
        // The reloaded packet has no pending changes, yet holds the rows as they stood, with the
        // edit and the insert applied and the delete gone, in the same order.
        QCOMPARE(lido.changeCount(), 0);
        QStringList nomes;
        for (lido.first(); !lido.eof(); lido.next())
            nomes << lido.fieldByName("NOME").asString();
        QCOMPARE(nomes, ordem);
        QVERIFY(lido.locate("NOME", {"Ação"}));
        QCOMPARE(lido.fieldByName("PRECO").asMoney(), dinheiro(30003));
    }

    void lerArquivoExportadoDevolveOsValores()
    {
        DataSet ds;
        definir(ds);
        linha(ds, 7, 15, "São João", QVariant::fromValue(dinheiro(-12345)), QDate(2026, 3, 5), "P");
        linha(ds, 8, 16, "Vazio", QVariant(), QVariant());
        exportarCadastro(ds, arquivo("v.csv"), FormatoCadastro::CadastroCsv);

        DataSet importar;
        int ouvidas = 0;
        imp::preparar(ds, importar);
        // Progress callback; its arguments are not checked, only how often it fires.
        imp::ler(arquivo("v.csv"), ds, importar, [&](int, const QString &) { ++ouvidas; });
        QVERIFY(ouvidas >= 1 && ouvidas <= 2);   // the first line, then a few times a second
        QCOMPARE(importar.recordCount(), 2);
        QCOMPARE(imp::linhasComErro(importar), 0);
        importar.first();
        QCOMPARE(importar.fieldByName("LINHA").asInteger(), 2);
        QCOMPARE(importar.fieldByName("NOME").asString(), QString("São João"));
        QCOMPARE(importar.fieldByName("PRECO").asMoney(), dinheiro(-12345));
        QCOMPARE(importar.fieldByName("CADASTRO").asDate(), QDate(2026, 3, 5));
        QCOMPARE(importar.fieldByName("TIPO").asString(), QString("Parcial"));
        importar.next();
        QCOMPARE(importar.fieldByName("CADASTRO").asDate(), QDate::currentDate());   // an empty date is today
        // The staging row keeps the file's CODIGO, although gravar will not carry it into the
        // register.
        QVERIFY(importar.fieldByName("CODIGO").asInteger() == 16);

        // Both rows go in as pending inserts: 2 existing plus 2 gives 4 records, and the two
        // earlier inserts were still pending, so 4 changes.
        QCOMPARE(imp::gravar(importar, ds), 2);
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.changeCount(), 4);
        ds.last();
        // The last record is the second import, so prior reaches the first imported row.
        ds.prior();
        // key and code are the register's own, the text rule turned "Parcial" back into "P"
        QCOMPARE(ds.fieldByName("ID").asInteger(), 1001);
        QVERIFY(ds.fieldByName("CODIGO").isNull());
        QCOMPARE(ds.fieldByName("NOME").asString(), QString("São João"));
        QCOMPARE(ds.fieldByName("PRECO").asMoney(), dinheiro(-12345));
        QCOMPARE(ds.fieldByName("TIPO").value().toString(), QString("P"));
        QCOMPARE(ds.fieldByName("TOTAL").asMoney(), dinheiro(-12345));
        ds.next();
        // A null price in the file is appended as zero, not as null.
        QVERIFY(ds.fieldByName("PRECO").asMoney().isZero());
        QCOMPARE(ds.fieldByName("CADASTRO").asDate(), QDate::currentDate());
    }

    void linhasRuinsMostradasComSuaLinha_data()
    {
        QTest::addColumn<QByteArray>("registro");
        QTest::addColumn<QString>("motivo");
        // A row needs exactly 7 cells, one per field including the calculated TOTAL; a trailing
        // ';' ends the last cell and does not add an empty one.
        QTest::newRow("poucos campos") << QByteArray("1;2;Nome;1,00;") << "A linha tem 4 campos; o cadastro tem 7";
        QTest::newRow("campos demais") << QByteArray("1;2;Nome;1,00;01/01/2026;Total;0;extra;")
                                       << "A linha tem 8 campos; o cadastro tem 7";
        QTest::newRow("dinheiro inválido") << QByteArray("1;2;Nome;1,2x;01/01/2026;Total;0;")
                                           << "Campo 'Preço': '1,2x' não é um valor numérico válido";
        QTest::newRow("data inválida") << QByteArray("1;2;Nome;1,00;31/02/2026;Total;0;")
                                       << "Campo 'Cadastro': '31/02/2026' não é uma data válida";
        QTest::newRow("texto longo") << QByteArray("1;2;Nome comprido;1,00;;Total;0;")
                                     << "O campo 'Nome' tem mais de 10 caracteres";
        QTest::newRow("obrigatório vazio") << QByteArray("1;2;   ;1,00;;Total;0;")
                                           << "O campo 'Nome' deve ter um valor";
        // a bad value in a column the database fills is not the file's to give
        QTest::newRow("código ignorado") << QByteArray("x;y;Nome;1,00;;Total;abc;") << "";
        // The final ';' is optional: these seven cells still count as seven.
        QTest::newRow("sem último ;") << QByteArray("1;2;Nome;1,00;;Total;0") << "";
    }

    void linhasRuinsMostradasComSuaLinha()
    {
        QFETCH(QByteArray, registro);
        QFETCH(QString, motivo);
        DataSet ds;
        definir(ds);
        gravarArquivo(arquivo("ruim.csv"), "cabe\xe7\x61lho\r\n\r\n1;2;Boa;1,00;;Total;0;\r\n" + registro + "\r\n");
        DataSet importar;
        imp::preparar(ds, importar);
        imp::ler(arquivo("ruim.csv"), ds, importar);
        QCOMPARE(importar.recordCount(), 2);
        importar.last();
        QCOMPARE(importar.fieldByName("LINHA").asInteger(), 4);
        QCOMPARE(importar.fieldByName("ERRO").asString(), motivo);
        QCOMPARE(imp::linhasComErro(importar), motivo.isEmpty() ? 0 : 1);

        // only the good rows go, and nothing else happens to the register
        QCOMPARE(imp::gravar(importar, ds), motivo.isEmpty() ? 2 : 1);
        // Only the appended rows become changes, so the count equals what gravar returned.
        QCOMPARE(ds.changeCount(), motivo.isEmpty() ? 2 : 1);
    }

    void arquivoComAssinaturaUnicodeETxtSemSeparador()
    {
        DataSet ds;
        definir(ds);
        // The file opens with a UTF-8 signature, and its name must decode as UTF-8.
        gravarArquivo(arquivo("u.csv"), "\xef\xbb\xbfID;\r\n1;2;Ma\xc3\xa7\xc3\xa3;;;;;\r\n");
        DataSet importar;
        imp::preparar(ds, importar);
        imp::ler(arquivo("u.csv"), ds, importar);
        importar.first();
        QCOMPARE(importar.fieldByName("NOME").asString(), QString("Maçã"));

        // a blank-separated export holds no ";": its lines are skipped
        linha(ds, 1, 1, "Um", QVariant(), QVariant());
        exportarCadastro(ds, arquivo("b.txt"), FormatoCadastro::CadastroTxt);
        // The staging dataset is reused, yet the earlier row does not survive: the count below
        // covers only b.txt.
        imp::preparar(ds, importar);
        imp::ler(arquivo("b.txt"), ds, importar);
        QCOMPARE(importar.recordCount(), 0);

        // A missing file raises an Error rather than giving an empty import.
        QVERIFY(erro([&] { imp::ler(arquivo("nenhum.csv"), ds, importar); }).startsWith("Não foi possível abrir"));
    }

    // Each cell as the staging rows show it: an empty one takes its type's fallback, one that
    // does not convert is flagged (and shows the fallback), a character the database cannot
    // keep is flagged with its line; the file is UTF-8 when it is valid UTF-8, signature or not.
    void celulasVaziasRuinsEEstrangeiras_data()
    {
        QTest::addColumn<QByteArray>("registro");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qint64>("preco");
        QTest::addColumn<QDate>("cadastro");
        const QDate hoje = QDate::currentDate();
        // Empty cells fall back to 0 for money, today for the date and empty text for strings.
        QTest::newRow("vazias") << QByteArray(";;Nome;;;;;") << "" << "Nome" << qint64(0) << hoje;
        QTest::newRow("faltando") << QByteArray(";;Nome;") << "A linha tem 3 campos; o cadastro tem 7" << "Nome"
                                  << qint64(0) << hoje;
        QTest::newRow("dinheiro ruim") << QByteArray(";;Nome;1.234,5x;02/01/2026;;;")
                                       << "Campo 'Preço': '1.234,5x' não é um valor numérico válido" << "Nome"
                                       << qint64(0) << QDate(2026, 1, 2);
        // Only the bad date falls back to today; the price still converts, 2,5 giving raw 25000.
        QTest::newRow("data ruim") << QByteArray(";;Nome;2,5;32/01/2026;;;")
                                   << "Campo 'Cadastro': '32/01/2026' não é uma data válida" << "Nome"
                                   << qint64(25000) << hoje;
        // The same name as UTF-8 without a signature and as Windows-1252 bytes must decode alike,
        // so the choice rests on whether the bytes are valid UTF-8.
        QTest::newRow("utf-8 sem assinatura") << QByteArray(";;Ma\xc3\xa7\xc3\xa3 \xe2\x82\xac;1,5;;;;") << ""
                                              << "Maçã €" << qint64(15000) << hoje;
        QTest::newRow("windows-1252") << QByteArray(";;Ma\xe7\xe3 \x80;1,5;;;;") << "" << "Maçã €" << qint64(15000)
                                      << hoje;
        // Valid UTF-8 holding a character Windows-1252 lacks: it is decoded, then flagged with its
        // code point.
        QTest::newRow("fora do windows-1252") << QByteArray(";;Jo\xe4\xb8\xado;;;;;")
                                              << "O campo 'Nome' tem um caractere que o banco de dados não aceita (U+4E2D)"
                                              << "Jo中o" << qint64(0) << hoje;
        // The explicit length 11 keeps the embedded NUL in the array; the NUL is decoded and
        // flagged like any other character the database refuses.
        QTest::newRow("nul") << QByteArray(";;Jo\x00o;;;;;", 11)
                             << "O campo 'Nome' tem um caractere que o banco de dados não aceita (U+0000)"
                             << QString::fromUtf8("Jo\0o", 4) << qint64(0) << hoje;
    }

    void celulasVaziasRuinsEEstrangeiras()
    {
        QFETCH(QByteArray, registro);
        QFETCH(QString, motivo);
        QFETCH(QString, nome);
        QFETCH(qint64, preco);
        QFETCH(QDate, cadastro);
        DataSet ds;
        definir(ds);
        // a line without ";" holds no values and is skipped, blank or not
        gravarArquivo(arquivo("c.csv"), "Nome;\r\nsem separador\r\n\r\n" + registro + "\r\n");
        DataSet importar;
        imp::preparar(ds, importar);
        imp::ler(arquivo("c.csv"), ds, importar);
        QCOMPARE(importar.recordCount(), 1);
        importar.first();
        QCOMPARE(importar.fieldByName("LINHA").asInteger(), 4);
        QCOMPARE(importar.fieldByName("ERRO").asString(), motivo);
        QCOMPARE(importar.fieldByName("NOME").asString(), nome);
        QCOMPARE(importar.fieldByName("PRECO").asMoney(), dinheiro(preco));
        QCOMPARE(importar.fieldByName("CADASTRO").asDate(), cadastro);
        QVERIFY(!importar.fieldByName("TIPO").isNull());   // an empty text, not no value
        QVERIFY(importar.fieldByName("CODIGO").isNull());   // a whole number has no fallback

        // a flagged row is never appended; a good one goes in with its fallbacks
        QCOMPARE(imp::gravar(importar, ds), motivo.isEmpty() ? 1 : 0);
        if (motivo.isEmpty()) {
            ds.last();
            QCOMPARE(ds.fieldByName("NOME").asString(), nome);
            QCOMPARE(ds.fieldByName("CADASTRO").asDate(), cadastro);
            // An empty TIPO reaches the register as an empty value without passing through
            // setText, which would refuse it.
            QCOMPARE(ds.fieldByName("TIPO").value().toString(), QString());
        }
    }

    // Every field type written from the stored values as the field's own text would be:
    // widths, fills, decimals, a memo on one line, characters Windows-1252 lacks.
    void exportacaoDeCadaTipo()
    {
        DataSet ds;
        ds.addField("T", FieldType::String, 5);
        ds.addField("F", FieldType::FixedChar, 2);
        ds.addField("M", FieldType::Memo);
        ds.addField("B", FieldType::Boolean);
        ds.addField("I", FieldType::Integer);
        ds.addField("L", FieldType::LargeInt);
        ds.addField("D", FieldType::Date);
        ds.addField("H", FieldType::Time);
        ds.addField("DT", FieldType::DateTime);
        ds.addField("X", FieldType::Float);
        ds.addField("V", FieldType::Money);
        ds.createDataSet();
        ds.append();
        ds.fieldByName("T").setValue("Ação€");
        ds.fieldByName("F").setValue("日");
        ds.fieldByName("M").setValue("a\r\nb\nc");
        ds.fieldByName("B").setValue(true);
        ds.fieldByName("I").setValue(-42);
        ds.fieldByName("L").setValue(qlonglong(1234567890123));
        ds.fieldByName("D").setValue(QDate(2024, 2, 29));
        ds.fieldByName("H").setValue(QTime(8, 5, 9));
        ds.fieldByName("DT").setValue(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
        ds.fieldByName("X").setValue(2.5);
        ds.fieldByName("V").setValue(QVariant::fromValue(dinheiro(-1)));
        ds.post();
        ds.append();
        ds.fieldByName("X").setValue(-1234567.25);
        ds.post();
        exportarCadastro(ds, arquivo("tipos.csv"), FormatoCadastro::CadastroCsv);
        // T's width of 5 is filled exactly, € included, while '?' stands in for the character F
        // cannot write and is padded to width 2. The memo's line breaks become single blanks and
        // true prints S. LargeInt and Integer pad to 10 but are never cut, float shows two
        // decimals in 20, and money raw -1 gives -0,0001. The second row shows each null as blanks
        // of its width.
        const QByteArray esperado = "T;F;M;B;I;L;D;H;DT;X;V;\r\n"
                                    "A\xe7\xe3o\x80;? ;a b c;S;       -42;1234567890123;29/02/2024;08:05:09;"
                                    "31/12/2024 23:59:58;                2,50;             -0,0001;\r\n"
                                    "     ;  ;;;          ;          ;          ;        ;                   ;"
                                    "         -1234567,25;                0,00;\r\n";
        QCOMPARE(ler(arquivo("tipos.csv")), esperado);
    }

    // A row the register refuses on post takes back every row of this import, keeps the
    // register's own pending changes, and names the line.
    void gravacaoTudoOuNada()
    {
        DataSet ds;
        definir(ds);
        linha(ds, 1, 1, "Antes", QVariant(), QVariant());
        ds.edit();
        ds.fieldByName("NOME").setValue("Editado");
        ds.post();
        QCOMPARE(ds.changeCount(), 1);

        // "Meio" passes ler without an error, because only setText refuses it, and that happens
        // during gravar.
        gravarArquivo(arquivo("t.csv"), "x\r\n"
                                        ";;Um;1,00;;Total;;\r\n"
                                        ";;Dois;2,00;;Total;;\r\n"
                                        ";;Tres;3,00;;Meio;;\r\n"
                                        ";;Quatro;4,00;;Total;;\r\n");
        DataSet importar;
        imp::preparar(ds, importar);
        imp::ler(arquivo("t.csv"), ds, importar);
        QCOMPARE(imp::linhasComErro(importar), 0);
        QCOMPARE(erro([&] { imp::gravar(importar, ds); }), QString("Linha 4: Tipo inválido"));
        // The rows already appended for Um and Dois are taken back, the earlier edit stays
        // pending, and the dataset returns to Browse.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.state(), DataSetState::Browse);
        ds.first();
        QCOMPARE(ds.fieldByName("NOME").asString(), QString("Editado"));
        // The refused row is now flagged in the staging rows, so a second gravar skips it and
        // appends the other three.
        QCOMPARE(imp::linhasComErro(importar), 1);

        // confirmed again, the refused row stays behind
        QCOMPARE(imp::gravar(importar, ds), 3);
        QCOMPARE(ds.recordCount(), 4);
    }

    void revertRecordDesfazSoALinhaAtual()
    {
        DataSet ds;
        definir(ds);
        {
            DataSet::Loader carga(ds);
            carga.beginRow();
            carga.setValue(0, 1);
            carga.setValue(2, QString("Original"));
        }
        ds.edit();
        ds.fieldByName("NOME").setValue("Mudado");
        ds.post();
        // Two pending changes now: the edit to the loaded row and this insert.
        linha(ds, 2, 2, "Novo", QVariant(), QVariant());
        QCOMPARE(ds.changeCount(), 2);
        ds.revertRecord();   // the inserted row goes
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.changeCount(), 1);
        ds.first();
        ds.revertRecord();   // the edit goes
        QCOMPARE(ds.fieldByName("NOME").asString(), QString("Original"));
        QCOMPARE(ds.changeCount(), 0);
        // The reverted row is back to Unchanged, the state loaded rows start in.
        QCOMPARE(ds.rowState(), RowState::Unchanged);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCadastroArquivos)
#include "tst_cadastro_arquivos.moc"
