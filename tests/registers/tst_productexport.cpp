// The product list for electronic invoices over a fresh database: the file's exact bytes
// (layout, ASCII names, EAN rule, prices, CR LF), the save dialog's fifth file type, and a
// file that cannot be written.
#include "common/error.h"
#include "common/money.h"
#include "registerfixture.h"
#include "registers/productexport.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// Three editions in code order: a full edition barcode of 18 digits, an 8-digit one, and
// one with letters whose digits are no EAN; names with accents, "|", a double quote and ";".
void insertFixture(RegisterFixture &fx)
{
    fx.exec(QStringLiteral("INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'DISTRIBUIDORA')"));
    const QString product = QStringLiteral(
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (:ID, :CODIGO, :NOME, 10, 1, 1, 1, 1)");
    fx.exec(product, {100, 100, QStringLiteral("AÇÃO & CIA | \"ESPECIAL\"")});
    fx.exec(product, {101, 101, QStringLiteral("Pão de Açúcar; Guia")});
    const QString edition = QStringLiteral(
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO)"
        " VALUES (:ID, :CODIGO, :PRODUTO_ID, 'T', '1', :CODIGO_BARRAS, :PRECO)");
    const auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
    fx.exec(edition, {1, 7, 100, QStringLiteral("789100000001400123"), money(35000)});
    fx.exec(edition, {2, 8, 101, QStringLiteral("12345678"), money(12345600)});
    fx.exec(edition, {3, 9, 100, QStringLiteral("12345ABCDE"), money(0)});
}

const QByteArray Expected =
    "PRODUTO|3|\r\n"
    "A|1.02|\r\n"
    "I|7|ACAO & CIA ESPECIAL |7891000000014||||UN|3.5000|7891000000014|UN|3.5000|1.0000|\r\n"
    "M|0|1|\r\n"
    "N|41|0|||||||\r\n"
    "A|1.02|\r\n"
    "I|8|Pao de Acucar, Guia|12345678||||UN|1234.5600|12345678|UN|1234.5600|1.0000|\r\n"
    "M|0|1|\r\n"
    "N|41|0|||||||\r\n"
    "A|1.02|\r\n"
    "I|9|ACAO & CIA ESPECIAL |||||UN|0.0000||UN|0.0000|1.0000|\r\n"
    "M|0|1|\r\n"
    "N|41|0|||||||\r\n";

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProductExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    DataSet &editions() { return m_fx->dm().cdsEdicao; }

    void openEditions()
    {
        TdmA &dm = m_fx->dm();
        dm.cdsEdicao.close();
        dm.provedor(dm.cdsEdicao).setSql(dm.sqldsEdicao.selecao + QStringLiteral("ORDER BY E.CODIGO"));
        dm.Abrir(dm.cdsEdicao);
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        insertFixture(*m_fx);
    }

    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        openEditions();
        editions().setIndexFieldNames(QString());
    }

    void exactBytes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("produtos.txt"));
        writeProductExport(editions(), file);
        QCOMPARE(read(file), Expected);
        // the export walked the list
        QCOMPARE(editions().recNo(), 2);
    }

    // The list's own order, not the table's.
    void followsTheListOrder()
    {
        editions().setIndexFieldNames(QStringLiteral("PRECO"));
        const QList<QByteArray> lines = productExportText(editions()).split('\n');
        QVERIFY(lines.value(2).startsWith("I|9|"));
        QVERIFY(lines.value(6).startsWith("I|7|"));
        QVERIFY(lines.value(10).startsWith("I|8|"));
    }

    // The fifth file type of the register's save dialog writes the list (".txt" added);
    // another type, or a cancelled dialog, writes nothing here.
    void savedFromTheRegisterDialog_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("written");
        QTest::newRow("NFe") << ProductExportFilter << int(QDialog::Accepted) << true;
        QTest::newRow("text") << QStringLiteral("Texto (*.txt)") << int(QDialog::Accepted) << false;
        QTest::newRow("cancelled") << ProductExportFilter << int(QDialog::Rejected) << false;
    }

    void savedFromTheRegisterDialog()
    {
        QFETCH(QString, filter);
        QFETCH(int, result);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QFileDialog sdCadastro;
        sdCadastro.setOption(QFileDialog::DontUseNativeDialog);
        sdCadastro.setAcceptMode(QFileDialog::AcceptSave);
        sdCadastro.setNameFilters({QStringLiteral("Texto (*.csv)"), QStringLiteral("Texto (*.txt)")});
        offerProductExport(sdCadastro);
        offerProductExport(sdCadastro);   // offered once
        QCOMPARE(sdCadastro.nameFilters(), (QStringList{QStringLiteral("Texto (*.csv)"), QStringLiteral("Texto (*.txt)"),
                                                         QStringLiteral("NFe (*.txt)")}));
        sdCadastro.setDirectory(dir.path());
        sdCadastro.selectNameFilter(filter);
        sdCadastro.selectFile(dir.filePath(QStringLiteral("Edição")));
        sdCadastro.setResult(result);

        exportProductsForInvoices(sdCadastro, editions());

        const QString file = dir.filePath(QStringLiteral("Edição.txt"));
        QCOMPARE(QFileInfo::exists(file), written);
        if (written)
            QCOMPARE(read(file), Expected);
    }

    // A file that cannot be created is said so.
    void unwritableFile()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(Error, writeProductExport(editions(), dir.filePath(QStringLiteral("nada/x.txt"))));
        QVERIFY_THROWS_EXCEPTION(Error, writeProductExport(editions(), dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestProductExport)
#include "tst_productexport.moc"
