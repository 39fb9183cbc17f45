// The edition statement over an edition delivered twice, sold with and without a customer,
// paid by card, taken back from a customer and settled on a return call, its price raised
// since: each list with its count and totals, read back as the ";"-separated file and the PDF
// have them; the separating rules; lists that start at the foot of a page.
#include "common/error.h"
#include "data/tdma/tdma.h"
#include "registerfixture.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reporting/tdmr.h"
#include "reportreadback.h"
#include "reports/editionstatement.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// Edition 200: two invoices (the later one entered first, its user's name longer than 20
// characters), four movements of three kinds, two of them without a customer, one a return
// of a copy, and a return call. Edition 201 has an invoice item and a movement of its own;
// edition 202 has nothing. A payment on account carries no edition.
const char *const Fixture =
    "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'Distribuidora Sul');\n"
    "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
    " VALUES (100, 100, 777, 'Revista Semanal', 10, 1, 1, 1, 1);\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, TITULO_CAPA, PRECO)"
    " VALUES (200, 200, 3001, 100, '12', 'O GOL', 8);\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (201, 201, 100, '13', 9);\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (202, 202, 100, '14', 9);\n"
    "INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (9, 9, 'Devolução', 'D');\n"
    "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (2, 2, 'Vendedora Ana Beatriz Costa');\n"
    "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (5, 5, 'Maria Aparecida Souza Lima');\n"
    "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, USUARIO)"
    " VALUES (2, 12, 5002, '2026-11-09', 'FUNCIONARIA_DO_CAIXA_NOTURNO');\n"
    "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, USUARIO) VALUES (1, 11, 5001, '2026-11-02', 'SYSDBA');\n"
    "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (2, 200, 5);\n"
    "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (1, 200, 10);\n"
    "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (1, 201, 4);\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (2, 5, 200, 9, -1, 10, '2026-11-06', '12:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (2, 5, 200, 8, 2, 10, '2026-11-03', '10:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, NULL, 200, 3, 1, 9.5, '2026-11-05', '11:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, NULL, 200, 1, 3, 10, '2026-11-03', '09:30');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, NULL, 1, 1, 50, '2026-11-07', '08:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, NULL, 201, 1, 1, 9, '2026-11-04', '08:00');\n"
    "INSERT INTO CE (ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, USUARIO)"
    " VALUES (1, 21, 6001, '2026-11-20', '2026-11-20', '2026-11-30', 'SYSDBA');\n"
    "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (1, 200, 15, 8, 7);\n"
    "UPDATE EDICAO SET PRECO = 10 WHERE ID = 200;\n"
    "COMMIT;\n";

// The lines of the report's body: from the product line on, each line's texts left to right
// (a blank cell, such as no customer, is no text), without the empty lines closing the pages.
QStringList bodyLines(const ReportDocument &doc)
{
    QStringList lines;
    for (const QString &line : velto::test::csvLines(doc)) {
        const QString cells = line.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(';'));
        if (cells.startsWith(QStringLiteral("Produto;")) || !lines.isEmpty())
            lines << cells;
    }
    lines.removeAll(QString());
    return lines;
}

} // namespace

class TestEditionStatement : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    QTemporaryDir m_dir;

    TdmA &dm() { return m_fx->dm(); }

    // cdsEdicao on the edition with this code, as the edition register leaves it.
    void pickEdition(int codigo)
    {
        dm().cdsEdicao.close();
        Provider &dsp = dm().provedor(dm().cdsEdicao);
        dsp.setSql(dm().sqldsEdicao.selecao + QStringLiteral("WHERE E.CODIGO = %1").arg(codigo));
        dm().Abrir(dm().cdsEdicao);
        QCOMPARE(dm().cdsEdicao.recordCount(), 1);
    }

    // Runs the statement with the preview answering; `read` gets the pages.
    void runStatement(const std::function<void(const ReportDocument &)> &read)
    {
        bool previewed = false;
        QTimer::singleShot(100, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            previewed = true;
            read(preview->document());
            preview->reject();
        });
        showEditionStatement();
        QVERIFY(previewed);
    }

    // The Y of the line holding `text` on the page; -1 when it is not there.
    static double lineOf(const ReportPage &page, const QString &text)
    {
        for (const ReportText &t : page.texts)
            if (t.text == text)
                return t.y;
        return -1;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(QString::fromUtf8(Fixture));
        dm().NomeBanca = QStringLiteral("Banca Central");
        reportEnvironment().configurarImpressao = false;   // straight to the preview
        velto::test::reportsReadTheDataModule();
        reportEnvironment().lerLoja = [] { return ShopIdentity{}; };
    }

    void init()
    {
        m_fx->resetMessages();
        dm().LinhaSeparadora = false;
    }

    void cleanupTestCase() { m_fx.reset(); }

    // Each list in its order with its count and sums; the invoice and return-call amounts at
    // the edition's present price; a list without rows is left out.
    void everyListWithItsCountAndTotals_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("delivered, sold and settled") << 200 << QStringList{
            "Produto;100;777;Revista Semanal",
            "Edição;200;3001;O GOL;12;10,00",
            "Emissão;Nota Código;Nota Códigof;Usuário;Remessa;Preço;Total",
            "02/11/2026;11;5001;SYSDBA;10;10,00;100,00",
            "09/11/2026;12;5002;FUNCIONARIA_DO_CAIXA;5;10,00;50,00",
            "Total;2;15;150,00",
            "Data;Hora;Histórico;Cliente;Vendedor;Quantidade;Valor;Total",
            "03/11/2026;09:30;Dinheiro;SYSDBA;3;10,00;30,00",
            "03/11/2026;10:00;Fiado;Maria Aparecida Souz;Vendedora Ana Beatri;2;10,00;20,00",
            "05/11/2026;11:00;Visa;SYSDBA;1;9,50;9,50",
            "06/11/2026;12:00;Devolução;Maria Aparecida Souz;Vendedora Ana Beatri;-1;10,00;-10,00",
            "Total;4;5;49,50",
            "Emissão;CE Código;CE Códigof;Usuário;Rem;Enc;Ven;Preço;Total",
            "20/11/2026;21;6001;SYSDBA;15;8;7;10,00;70,00",
            "Total;1;15;8;7;70,00"};
        QTest::newRow("no return call yet") << 201 << QStringList{
            "Produto;100;777;Revista Semanal",
            "Edição;201;201;13;9,00",
            "Emissão;Nota Código;Nota Códigof;Usuário;Remessa;Preço;Total",
            "02/11/2026;11;5001;SYSDBA;4;9,00;36,00",
            "Total;1;4;36,00",
            "Data;Hora;Histórico;Cliente;Vendedor;Quantidade;Valor;Total",
            "04/11/2026;08:00;Dinheiro;SYSDBA;1;9,00;9,00",
            "Total;1;1;9,00"};
        QTest::newRow("nothing yet") << 202 << QStringList{
            "Produto;100;777;Revista Semanal",
            "Edição;202;202;14;9,00"};
    }

    void everyListWithItsCountAndTotals()
    {
        QFETCH(int, codigo);
        QFETCH(QStringList, expected);
        pickEdition(codigo);
        QStringList body;
        QString title;
        runStatement([&](const ReportDocument &doc) {
            body = bodyLines(doc);
            title = doc.title();
        });
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(title, QStringLiteral("Extrato Edição"));
        QCOMPARE(body, expected);
        QVERIFY(!dm().cdsRelatorio.isActive());   // closed after the run
        QCOMPARE(dm().cdsEdicao.fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo);
    }

    // The same pages as a PDF file: the title in the page header, the lists' totals.
    void asPdf()
    {
        pickEdition(200);
        const QString file = m_dir.filePath(QStringLiteral("Extrato Edição.pdf"));
        runStatement([&](const ReportDocument &doc) { renderToFile(doc, ReportFormat::Pdf, file); });
        const QString text = velto::test::pdfText(file);
        for (const char *pattern : {"Extrato Edição", "Edição\\s+200\\s+3001\\s+O GOL\\s+12\\s+10,00",
                                    "Total\\s+2\\s+15\\s+150,00", "Total\\s+4\\s+5\\s+49,50",
                                    "Total\\s+1\\s+15\\s+8\\s+7\\s+70,00", "Maria Aparecida Souz\\s"})
            QVERIFY2(QRegularExpression(QString::fromUtf8(pattern)).match(text).hasMatch(),
                     qPrintable(QString::fromUtf8(pattern) + QStringLiteral("\n---\n") + text));
    }

    // With "Linha Separadora" a rule follows every second row of each list but its last: in
    // edition 200 only under the second movement.
    void separatorRuleEverySecondRow()
    {
        pickEdition(200);
        ReportPage plain, separated;
        runStatement([&](const ReportDocument &doc) { plain = doc.page(0); });
        dm().LinhaSeparadora = true;
        runStatement([&](const ReportDocument &doc) { separated = doc.page(0); });
        QCOMPARE(separated.rules.size(), plain.rules.size() + 1);
        const double second = lineOf(separated, QStringLiteral("Fiado"));
        const double third = lineOf(separated, QStringLiteral("Visa"));
        QVERIFY(second > 0 && third > second);
        int between = 0;
        for (const ReportRule &r : separated.rules)
            between += r.y1 > second && r.y1 < third;
        QCOMPARE(between, 1);
    }

    // Whatever the page's height, a list starting at the foot of a page moves on to the next
    // one: no text below the bottom margin, every row printed once.
    void listsStayInsideThePage()
    {
        pickEdition(200);
        EditionStatement statement(dm().cdsEdicao);
        for (double height = 60; height <= 140; height += 1) {
            TdmRScope run(QStringLiteral("Extrato Edição"), [&](ReportCanvas &c) { statement.printHeader(c); },
                          [&](ReportCanvas &c) { statement.print(c); }, &dm().cdsRelatorio);
            run->rvsRelatorio.layout.height = height;
            const auto doc = run->rvsRelatorio.generate();
            int totals = 0;
            int rows = 0;
            for (int i = 0; i < doc->pageCount(); ++i) {
                const ReportPage page = doc->page(i);
                for (const ReportText &t : page.texts) {
                    QVERIFY2(t.y <= height - run->rvsRelatorio.layout.marginBottom,
                             qPrintable(QStringLiteral("%1 mm: '%2' at %3").arg(height).arg(t.text).arg(t.y)));
                    totals += t.text == u"Total";
                    rows += t.text.endsWith(QStringLiteral("/11/2026"));
                }
            }
            QCOMPARE(totals, 6);   // each list's title and totals line
            QCOMPARE(rows, 7);
        }
        QVERIFY(!dm().cdsRelatorio.isActive());
    }

    // Without a current edition nothing runs.
    void withoutAnEdition()
    {
        dm().cdsEdicao.close();
        try {
            showEditionStatement();
            QFAIL("ran without an edition");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não selecionou edição"));
        }
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestEditionStatement)
#include "tst_editionstatement.moc"
