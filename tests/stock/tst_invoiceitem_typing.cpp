// An invoice's items typed line after line in the invoice items window from the keyboard
// and mouse only: "+" for each new line, the invoice picked with F11 and the product with F6
// in their real registers (searched and chosen with keys and clicks) and its registers typed
// by code, a product typed by its code, the copies typed, Aplicar. The items and the editions' delivered copies are read
// back from the database.
#include "clerk.h"
#include "data/tdma/tdma.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "registerfixture.h"
#include "registers/tfproduto.h"
#include "stock/tfnota.h"
#include "stock/tfnotaitem.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

class TestInvoiceItemTyping : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // In the register a pick opened: "Todos", then the row of `code` ended by `ending`.
    static void chooseWithKeys(int code, const QString &ending)
    {
        Clerk::whenModal([code, ending](QWidget *modal) {
            auto *r = qobject_cast<TfCadastro *>(modal);
            const auto closeIt = qScopeGuard([r] {
                if (r->isVisible())
                    r->close();
            });
            Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
            Clerk::press(Qt::Key_T, Qt::AltModifier);   // "&Todos"
            Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
            const int row = int(RegisterFixture::codes(*r->dsCadastro()).indexOf(code));
            QVERIFY(row >= 0);
            if (ending == u"double click") {
                Clerk::doubleClickCell(r->dbgCadastro, row, 1);
            } else {
                Clerk::clickCell(r->dbgCadastro, row, 1);
                Clerk::press(Qt::Key_Return);
            }
            QVERIFY2(!r->isVisible(), "the pick stayed open");
        });
    }

    static void clickInsert(TfNotaItem &w) { Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert)); }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (10, 5, 505, 'ATIVA', 'S');\n"
            "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (400, 40, 4000, '2026-03-02', 'N');\n"
            "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (402, 42, 4200, '2026-03-16', 'N');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
            " CODIGO_BARRAS, PRECO) VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 1, 1, 1, 1, '9771234567003', 4.9);\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
            " CODIGO_BARRAS, PRECO, LOCALIZACAO) VALUES (101, 13, 1300, 'JORNAL TREZE', 10, 1, 1, 1, 1, '7891234500013', 2,"
            " 'VITRINE 2');\n"
            "COMMIT;\n"));
        registerWindows().insert(QStringLiteral("aNota"), [] { return new TfNota(nullptr); });
        registerWindows().insert(QStringLiteral("aProduto"), [] { return new TfProduto(nullptr); });
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        m_fx.reset();
    }
    void init() { m_fx->resetMessages(); }

    void linesTypedOneAfterAnother()
    {
        TfNotaItem w;
        QVERIFY(Clerk::bringUp(&w));
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeNotaCodigo")));

        // line 1: the invoice by F11, the cover number, the product by F6, the copies
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeNotaCodigo")));
        chooseWithKeys(40, QStringLiteral("Enter"));
        Clerk::press(Qt::Key_F11);
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeNotaCodigof"))->text(), QStringLiteral("4000"));
        Clerk::click(w.control(QStringLiteral("dbeEdicaoCapa")));
        Clerk::type(QStringLiteral("15"));
        Clerk::click(w.control(QStringLiteral("dbeProdutoCodigo")));
        chooseWithKeys(12, QStringLiteral("double click"));
        Clerk::press(Qt::Key_F6);
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeProdutoNome"))->text(), QStringLiteral("REVISTA DOZE"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeCodigoBarras"))->text(), QStringLiteral("977123456700300015"));
        // the pick takes the product alone: its supplier and registers are typed by their codes
        for (const auto &[edit, code] : {std::pair{"dbeFornecedorCodigo", "5"}, std::pair{"dbeEditoraCodigo", "1"},
                                         std::pair{"dbeAutorCodigo", "1"}, std::pair{"dbeAssuntoCodigo", "1"},
                                         std::pair{"dbeGrupoCodigo", "1"}}) {
            Clerk::click(w.control(QLatin1String(edit)));
            Clerk::type(QLatin1String(code));
            Clerk::press(Qt::Key_Return);
        }
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeFornecedorNome"))->text(), QStringLiteral("ATIVA"));
        Clerk::click(w.control(QStringLiteral("dbeRemessa")));
        Clerk::type(QStringLiteral("6"));

        // line 2: "+" posts line 1 and the focus is back on the invoice code, which the new
        // line took from the one before; the product typed by its code this time
        clickInsert(w);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeNotaCodigo")));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeNotaCodigo"))->text(), QStringLiteral("40"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeNotaCodigo"))->selectedText(), QStringLiteral("40"));
        Clerk::click(w.control(QStringLiteral("dbeEdicaoCapa")));
        Clerk::type(QStringLiteral("16"));
        Clerk::click(w.control(QStringLiteral("dbeProdutoCodigo")));
        Clerk::type(QStringLiteral("13"));
        Clerk::press(Qt::Key_Return);
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeProdutoNome"))->text(), QStringLiteral("JORNAL TREZE"));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeLocalizacao"))->text(), QStringLiteral("VITRINE 2"));
        Clerk::click(w.control(QStringLiteral("dbeRemessa")));
        Clerk::type(QStringLiteral("4"));
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QVERIFY(!w.hasPendingChanges());

        // two items on invoice 40, each with its new edition of the product and its copies
        const auto r = m_fx->dm().sqlcPrincipal.query(QStringLiteral(
            "SELECT N.CODIGO, P.CODIGO, E.EDICAO_CAPA, E.CODIGO_BARRAS, I.REMESSA, E.REMESSA FROM NOTA_ITEM I"
            " JOIN NOTA N ON N.ID = I.NOTA_ID JOIN EDICAO E ON E.ID = I.EDICAO_ID"
            " JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ORDER BY I.ID"));
        QStringList rows;
        for (const auto &row : r.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            rows << cells.join(u'/');
        }
        QCOMPARE(rows, (QStringList{QStringLiteral("40/12/15/977123456700300015/6/6"),
                                    QStringLiteral("40/13/16/7891234500013/4/4")}));
        // the product typed by its code keeps its place in the shop, which the item's write also sets
        QCOMPARE(m_fx->dm().sqlcPrincipal.query(QStringLiteral("SELECT LOCALIZACAO FROM PRODUTO WHERE ID = 101"))
                     .rows.first().first().toString(),
                 QStringLiteral("VITRINE 2"));
    }
};

QTEST_MAIN(TestInvoiceItemTyping)
#include "tst_invoiceitem_typing.moc"
