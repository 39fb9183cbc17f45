// A product or edition stored without its supplier's own number (Códigof) takes its code
// there, whoever writes it: the product and edition registers typed as a clerk types them
// with Códigof left empty, and an invoice file whose product and edition numbers are 0. The
// stored rows are read back, the register shows the number stored, and the return-call items
// window then takes the edition by that number typed into its Códigof edit and writes the item.
#include "clerk.h"
#include "data/dataset/dataset.h"
#include "framework/datasetnavigator.h"
#include "framework/tfimportar.h"
#include "registerfixture.h"
#include "registers/tfedicao.h"
#include "registers/tfproduto.h"
#include "stock/distributorimportflow.h"
#include "stock/tfceitem.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

namespace {

// A "Morvinta" invoice record of supplier 10 (point 77) whose product and edition numbers
// are 0: the file gives them no number of their own.
QByteArray invoiceWithoutOwnNumbers()
{
    return "2;77;10;500;0;7890000000017;0;0;REVISTA SEM NUMERO;0;0;Capa;42;10;0;0;5,00;25;01/12/2026;"
           "31/12/2026;T;;;1;Diversos;0;capa42";
}

} // namespace

class TestOwnNumberTyping : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    QTemporaryDir m_dir;

    QVariant stored(const QString &sql, const QVariantList &values = {}) { return m_fx->scalar(sql, values); }
    static void clickInsert(TfCadastro &w) { Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert)); }
    static QString shown(TfCadastro &w, const char *edit) { return w.control<QLineEdit>(QLatin1String(edit))->text(); }
    // A click into the edit and the text over what it showed.
    static void fill(TfCadastro &w, const char *edit, const QString &text)
    {
        Clerk::click(w.control(QLatin1String(edit)));
        Clerk::retype(text);
    }

    // "+", a name, the supplier and registers by their codes, Códigof left as it is, Aplicar.
    // Returns the new product's ID.
    int typeProduct(const QString &name)
    {
        TfProduto w;
        if (!Clerk::bringUp(&w))
            return 0;
        clickInsert(w);
        fill(w, "dbeNome", name);
        for (const auto &[edit, code] : {std::pair{"dbeFornecedorCodigo", "5"}, std::pair{"dbeEditoraCodigo", "1"},
                                         std::pair{"dbeAutorCodigo", "1"}, std::pair{"dbeAssuntoCodigo", "1"},
                                         std::pair{"dbeGrupoCodigo", "1"}}) {
            fill(w, edit, QLatin1String(code));
            Clerk::press(Qt::Key_Return);
        }
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        m_formShown = shown(w, "dbeCodigo") + u'/' + shown(w, "dbeCodigof");
        return stored(QStringLiteral("SELECT ID FROM PRODUTO WHERE NOME = :N"), {name}).toInt();
    }

    // "+", the product by its code, a cover number, Códigof left as it is, Aplicar. Returns
    // the new edition's ID.
    int typeEdition(int productCode, const QString &cover)
    {
        TfEdicao w;
        if (!Clerk::bringUp(&w))
            return 0;
        clickInsert(w);
        fill(w, "dbeProdutoCodigo", QString::number(productCode));
        Clerk::press(Qt::Key_Return);
        fill(w, "dbeEdicaoCapa", cover);
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        const int id = stored(QStringLiteral("SELECT MAX(ID) FROM EDICAO WHERE EDICAO_CAPA = :C"), {cover}).toInt();
        m_formShown = shown(w, "dbeEdicaoCodigo") + u'/' + shown(w, "dbeEdicaoCodigof");
        return id;
    }

    // The invoice file imported, its preview confirmed. Returns the new edition's ID.
    int importInvoice()
    {
        const QString path = m_dir.filePath(QStringLiteral("nota.csv"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(invoiceWithoutOwnNumbers() + "\r\n");
        f.close();
        Clerk::whenModal([](QWidget *preview) {
            if (auto *p = qobject_cast<TfImportar *>(preview))
                Clerk::click(p->bOK);
        });
        QWidget janela;
        janela.setWindowTitle(QStringLiteral("Nota Item"));
        distributorimport::importFile(&janela, distributorimport::Kind::Invoice, distributor::Format::Morvinta, path);
        m_formShown.clear();
        return stored(QStringLiteral("SELECT MAX(ID) FROM EDICAO WHERE CAPA = 'capa42'")).toInt();
    }

    QString m_formShown;   // "code/own number" the register's form showed after Aplicar

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (10, 5, 505, 'ATIVA', 'S');\n"
            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO, TIPO_ARQUIVO) VALUES (11, 10, 77, 'MORVINTA', 'S',"
            " 'Morvinta');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
            " PRECO) VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 1, 1, 1, 1, 4.9);\n"
            "COMMIT;\n"));
        m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(); };
    }
    void cleanupTestCase() { m_fx.reset(); }
    void init() { m_fx->resetMessages(); }
    // a failed case leaves no row half typed for the next one
    void cleanup()
    {
        TdmA &dm = m_fx->dm();
        for (DataSet *ds : {&dm.cdsCEItem, &dm.cdsEdicao, &dm.cdsProduto, &dm.cdsNotaItem}) {
            if (!ds->isActive())
                continue;
            if (ds->isEditing())
                ds->cancel();
            ds->cancelUpdates();
        }
    }

    // Each writer leaves Códigof empty; the row stores its code there. The return-call item
    // then finds the edition by the number typed into Edição Códigof (or, for the product,
    // Produto Códigof) and is written.
    void storedWithoutOwnNumber_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("edition register") << "edition";
        QTest::newRow("product register") << "product";
        QTest::newRow("invoice import") << "import";
    }

    void storedWithoutOwnNumber()
    {
        QFETCH(QString, writer);
        int edicao = 0;
        QString typedInto;   // the return-call item's edit the number is typed into
        QString number;
        if (writer == u"edition") {
            edicao = typeEdition(12, QStringLiteral("77"));
            QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
            QVERIFY(edicao > 0);
            const QString codigo = stored(QStringLiteral("SELECT CODIGO FROM EDICAO WHERE ID = :ID"), {edicao}).toString();
            QCOMPARE(stored(QStringLiteral("SELECT CODIGOF FROM EDICAO WHERE ID = :ID"), {edicao}).toString(), codigo);
            QCOMPARE(m_formShown, codigo + u'/' + codigo);
            typedInto = QStringLiteral("dbeEdicaoCodigof");
            number = codigo;
        } else if (writer == u"product") {
            const int produto = typeProduct(QStringLiteral("Revista Sem Numero"));
            QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
            QVERIFY(produto > 0);
            const QString codigo = stored(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE ID = :ID"), {produto}).toString();
            QCOMPARE(stored(QStringLiteral("SELECT CODIGOF FROM PRODUTO WHERE ID = :ID"), {produto}).toString(), codigo);
            QCOMPARE(m_formShown, codigo + u'/' + codigo);
            // an edition of it with a number of its own: only the product's number is looked for
            m_fx->exec(QStringLiteral("INSERT INTO EDICAO (ID, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO) "
                                      "VALUES (500, 9500, :P, '9', 3)"),
                       {produto});
            edicao = 500;
            typedInto = QStringLiteral("dbeProdutoCodigof");
            number = codigo;
        } else {
            edicao = importInvoice();
            QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
            QVERIFY(edicao > 0);
            QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                           "WHERE E.ID = :ID AND E.CODIGOF = E.CODIGO AND P.CODIGOF = P.CODIGO"),
                            {edicao})
                         .toInt(),
                     1);
            typedInto = QStringLiteral("dbeEdicaoCodigof");
            number = stored(QStringLiteral("SELECT CODIGOF FROM EDICAO WHERE ID = :ID"), {edicao}).toString();
        }
        const QString capa = stored(QStringLiteral("SELECT EDICAO_CAPA FROM EDICAO WHERE ID = :ID"), {edicao}).toString();

        // the return-call item: the number typed, the line filled, Aplicar
        TfCEItem w;
        QVERIFY(Clerk::bringUp(&w));
        clickInsert(w);
        Clerk::click(w.control(typedInto));
        QVERIFY(Clerk::scan(number));
        QCOMPARE(shown(w, qPrintable(typedInto)), number);
        QCOMPARE(shown(w, "dbeEdicaoCapa"), capa);
        QVERIFY(!shown(w, "dbeProdutoNome").isEmpty());
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QVERIFY(!w.hasPendingChanges());
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM WHERE EDICAO_ID = :ID"), {edicao}).toInt(), 1);
    }
};

QTEST_MAIN(TestOwnNumberTyping)
#include "tst_own_number_typing.moc"
