// The searches of the invoice items window, the editions register and the movement register
// on a database whose index statistics are still those of the empty tables the indexes were
// made over, as an import leaves them: the codes are typed into the search page's edits and
// the search run from the keyboard; the rows found are those the database holds, and the
// server reaches the items, editions or movements by an index from the register the
// conditions are on, instead of reading every one of them.
#include "clerk.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/tdma/tdma.h"
#include "registerfixture.h"
#include "registers/tfedicao.h"
#include "sales/tfmovimento.h"
#include "stock/tfnotaitem.h"

#include <QLineEdit>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

namespace {

// 10,000 products of ten editions each, the first three of another supplier; 1,000 invoices
// of 100 items, one item per edition, which the edition names as its invoice; 5,000 sales of
// the first 500 editions.
const QString kFill = QStringLiteral(
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
    "  INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'F');\n"
    "  INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (2, 2, 'G');\n"
    "  WHILE (I < 10000) DO BEGIN\n"
    "    INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)\n"
    "    VALUES (:I + 1, :I + 1, :I + 1, 'P' || (:I + 1), IIF(:I < 3, 2, 1), 1, 1, 1, 1);\n"
    "    I = I + 1;\n"
    "  END\n"
    "  I = 0;\n"
    "  WHILE (I < 100000) DO BEGIN\n"
    "    IF (MOD(I, 100) = 0) THEN\n"
    "      INSERT INTO NOTA (ID, CODIGO, CODIGOF, FECHADA) VALUES (:I / 100 + 1, :I / 100 + 1, :I / 100 + 1, 'S');\n"
    "    INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, NOTA_ID)\n"
    "    VALUES (:I + 1, :I + 1, MOD(:I, 10000) + 1, :I + 1, :I / 100 + 1);\n"
    "    INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID)\n"
    "    VALUES (:I + 1, MOD(:I, 100) + 1, 1, :I / 100 + 1, :I + 1);\n"
    "    I = I + 1;\n"
    "  END\n"
    "  I = 0;\n"
    "  WHILE (I < 5000) DO BEGIN\n"
    "    INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA, USUARIO)\n"
    "    VALUES (:I + 1, 1, MOD(:I, 500) + 1, 8, 1, 5, DATE '2026-03-02', TIME '08:00:00', 'SYSDBA');\n"
    "    I = I + 1;\n"
    "  END\n"
    "END");

} // namespace

class TestSearchesAfterImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // "Filtr&o", then each edit clicked and its code typed; the from edit is left with Tab,
    // which copies it into the to edit, and a to edit typed after is retyped whole.
    static void typeFilters(TfCadastro &w, const QStringList &typed)
    {
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        QVERIFY(Clerk::press(Qt::Key_O, Qt::AltModifier));   // "Filtr&o"
        QVERIFY(w.rbFiltro->isChecked());
        for (const QString &t : typed) {
            auto *edit = w.control<QLineEdit>(t.section(u'=', 0, 0));
            QVERIFY2(edit, qPrintable(t));
            Clerk::click(edit);
            QVERIFY(Clerk::retype(t.section(u'=', 1)));
            QVERIFY(Clerk::press(Qt::Key_Tab));
        }
        QVERIFY(Clerk::press(Qt::Key_S, Qt::AltModifier));   // "Pe&squisar"
    }

    // The plan the server keeps for the window's search.
    QString plan(DataSet &cds)
    {
        return m_fx->dm().sqlcPrincipal.prepared(m_fx->dm().provedor(cds).sql())->plan();
    }

    QList<int> idsInDatabase(const QString &sql)
    {
        QList<int> out;
        for (const auto &row : m_fx->dm().sqlcPrincipal.query(sql).rows)
            out << row.first().toInt();
        std::sort(out.begin(), out.end());
        return out;
    }

private slots:
    // the searches only read: one fill for them all
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->messages();
        m_fx->exec(kFill);
    }

    void cleanupTestCase() { m_fx.reset(); }

    void searches_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("where");   // the same rows, asked of the database directly

        QTest::newRow("items of one invoice") << "items" << QStringList{"eNotaCodigoDe=37"} << "N.CODIGO = 37";
        QTest::newRow("items of two invoices") << "items" << QStringList{"eNotaCodigoDe=40", "eNotaCodigoAte=41"}
                                               << "N.CODIGO BETWEEN 40 AND 41";
        QTest::newRow("items of a range of editions")
            << "items" << QStringList{"eEdicaoCodigoDe=500", "eEdicaoCodigoAte=503"} << "E.CODIGO BETWEEN 500 AND 503";
        QTest::newRow("items of two products") << "items" << QStringList{"eProdutoCodigoDe=70", "eProdutoCodigoAte=71"}
                                               << "P.CODIGO BETWEEN 70 AND 71";
        QTest::newRow("editions of two products")
            << "editions" << QStringList{"eProdutoCodigoDe=300", "eProdutoCodigoAte=301"} << "P.CODIGO BETWEEN 300 AND 301";
        QTest::newRow("editions of a product's name") << "editions" << QStringList{"eProdutoNome=P1999"}
                                                      << "P.NOME = 'P1999'";
        QTest::newRow("editions of one invoice") << "editions" << QStringList{"eNotaDe=12"} << "E.NOTA_ID = 12";
        QTest::newRow("sales of one edition") << "movements" << QStringList{"eEdicaoCodigoDe=77"}
                                              << "E.CODIGO = 77";
        QTest::newRow("sales of two products") << "movements"
                                               << QStringList{"eProdutoCodigoDe=5", "eProdutoCodigoAte=6"}
                                               << "P.CODIGO BETWEEN 5 AND 6";
        QTest::newRow("editions of one supplier") << "editions" << QStringList{"eFornecedorDe=2"}
                                                  << "P.FORNECEDOR_ID = 2";
        QTest::newRow("sales of one supplier") << "movements" << QStringList{"eFornecedorDe=2"}
                                               << "P.FORNECEDOR_ID = 2";
        QTest::newRow("one edition") << "editions" << QStringList{"eEdicaoCodigoDe=1234"} << "E.CODIGO = 1234";
    }

    void searches()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, typed);
        QFETCH(QString, where);
        std::unique_ptr<TfCadastro> w;
        if (window == u"items")
            w = std::make_unique<TfNotaItem>();
        else if (window == u"editions")
            w = std::make_unique<TfEdicao>();
        else
            w = std::make_unique<TfMovimento>();
        QVERIFY(Clerk::bringUp(w.get()));
        typeFilters(*w, typed);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        DataSet &cds = *w->dsCadastro();
        const QHash<QString, QString> rows{
            {QStringLiteral("items"), QStringLiteral("SELECT I.ID FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID "
                                                     "JOIN EDICAO E ON E.ID = I.EDICAO_ID ")},
            {QStringLiteral("editions"), QStringLiteral("SELECT E.ID FROM EDICAO E ")},
            {QStringLiteral("movements"),
             QStringLiteral("SELECT M.ID FROM MOVIMENTO M JOIN EDICAO E ON E.ID = M.EDICAO_ID ")},
        };
        const QList<int> expected =
            idsInDatabase(rows[window] + QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE ") + where);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(RegisterFixture::ids(cds), expected);
        const QString p = plan(cds);
        const QString main = rows[window].section(u' ', 3, 4);   // "NOTA_ITEM I"
        QVERIFY2(p.contains(main.section(u' ', 1) + QStringLiteral(" INDEX (")), qPrintable(p));
    }
};

QTEST_MAIN(TestSearchesAfterImport)
#include "tst_searches_after_import.moc"
