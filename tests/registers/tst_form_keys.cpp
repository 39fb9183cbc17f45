// The keyboard on the form page of every register and item window, as a clerk types: after
// "+" Enter (in an edit) and Tab go from data edit to data edit in the form's tab order and
// never rest on a button, nor does Enter on the search page; a code typed, Tab, and the next
// code typed all reach the row; the lookup buttons still open their register when clicked,
// and so do their keys; and Alt+A or Alt+R leaves "Aplicar" and "Cancelar" disabled at once,
// with the focus where it was. On the search page a name or code typed and Enter pressed until
// the list shows finds what was typed; only a click or the Alt key of a mode's button empties
// the filters, not the focus entering a mode's control. The window's menu opens by the Menu key
// and Shift+F10 from the form's data edits and from the list, where the keyboard is, and its
// commands are chosen by keys. A command's Ctrl key runs it from an edit that would take the key
// for itself (Ctrl+E, the end of the line on a Linux desktop) and from a cell being typed; Alt and
// a letter in a cell being typed is the window's accelerator, never a letter in the cell, and the
// cell's text is kept.
#include "clerk.h"
#include "desktopeditkeys.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "framework/tfpesquisa.h"
#include "registerfixture.h"
#include "registers/personlookups.h"
#include "registers/personregister.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfedicao.h"
#include "registers/tfeditora.h"
#include "registers/tfencomenda.h"
#include "registers/tffornecedor.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "registers/tfproduto.h"
#include "registers/tfvendedor.h"
#include "sales/tfmovimento.h"
#include "stock/tfce.h"
#include "stock/tfceitem.h"
#include "stock/tfnota.h"
#include "stock/tfnotaitem.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::DesktopEditKeys;
using velto::test::RegisterFixture;

namespace {

using Factory = std::function<TfCadastro *(QWidget *owner)>;

template<class Window>
Factory made()
{
    return [](QWidget *owner) -> TfCadastro * { return new Window(owner); };
}

// The windows by their class name, made as the main window makes them.
const QHash<QString, Factory> &windows()
{
    static const QHash<QString, Factory> all{
        {QStringLiteral("TfAssunto"), made<TfAssunto>()},     {QStringLiteral("TfGrupo"), made<TfGrupo>()},
        {QStringLiteral("TfHistorico"), made<TfHistorico>()}, {QStringLiteral("TfEditora"), made<TfEditora>()},
        {QStringLiteral("TfAutor"), made<TfAutor>()},         {QStringLiteral("TfFornecedor"), made<TfFornecedor>()},
        {QStringLiteral("TfCliente"), made<TfCliente>()},     {QStringLiteral("TfVendedor"), made<TfVendedor>()},
        {QStringLiteral("TfProduto"), made<TfProduto>()},     {QStringLiteral("TfEdicao"), made<TfEdicao>()},
        {QStringLiteral("TfEncomenda"), made<TfEncomenda>()}, {QStringLiteral("TfPesquisa"), made<TfPesquisa>()},
        {QStringLiteral("TfNota"), made<TfNota>()},           {QStringLiteral("TfCE"), made<TfCE>()},
        {QStringLiteral("TfNotaItem"), made<TfNotaItem>()},   {QStringLiteral("TfCEItem"), made<TfCEItem>()},
        {QStringLiteral("TfMovimento"), made<TfMovimento>()},
    };
    return all;
}

QString describe(const QWidget *w)
{
    return w ? QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()))
             : QStringLiteral("nothing");
}

// Where the keyboard is, on the screen: the current cell of a list (its visible part when none
// is current), else the focused widget.
QRect keyboardSpot()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
        QRect cell = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (cell.isEmpty())
            cell = view->viewport()->rect();
        return QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    return QRect(focus->mapToGlobal(QPoint()), focus->size());
}

// The menu shown at the spot: a corner of it there (it opens below and right of the spot, or
// above or left of it where the screen ends).
bool shownAt(const QWidget *menu, const QRect &spot)
{
    const QRect m = menu->geometry();
    const QRect near = spot.adjusted(-1, -1, 1, 1);
    for (const QPoint &corner : {m.topLeft(), m.topRight(), m.bottomLeft(), m.bottomRight()})
        if (near.contains(corner))
            return true;
    return false;
}

} // namespace

class TestFormKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    DesktopEditKeys m_desktopKeys;   // the edits take Ctrl+E as on the clerk's desktop
    QWidget m_principal;   // the owner of the windows, as the main window owns them

    // A window opened as the main window opens it: owned by it, a window of its own, freed on close.
    TfCadastro *open(const QString &name)
    {
        TfCadastro *w = windows().value(name)(&m_principal);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return Clerk::bringUp(w) ? w : nullptr;
    }
    static void clickInsert(TfCadastro &w) { Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert)); }
    static void clickCancel(TfCadastro &w) { Clerk::click(w.dbnCadastro->button(DataSetNavigator::Cancel)); }
    QString stored(const QString &sql) { return m_fx->scalar(sql).toString(); }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, NOME, ATIVO) VALUES (10, 5, 'ATIVA', 'S');\n"
            "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (20, 7, 'Editora Sete');\n"
            "INSERT INTO NOTA (ID, CODIGO, CODIGOF, FECHADA) VALUES (60, 60, 600, 'N');\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (31, 31, 'TECLA ENTER');\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (32, 32, 'MAIS TECLAS');\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (33, 33, 'OUTRO ASSUNTO');\n"
            "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (41, 41, 'TECLA CLIENTE');\n"
            "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (42, 42, 'OUTRO CLIENTE');\n"
            "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (21, 8, 'Editora Oito');\n"
            "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (22, 9, 'Editora Nove');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
            " VALUES (51, 51, 'PRODUTO DA GRADE', 10, 20, 1, 1, 1);\n"
            "COMMIT;\n"));
        // What the program's catalog gives the windows: the registers their lookups open and
        // the commands other layers serve, so every lookup button is enabled as in the program.
        for (const QString &table : {QStringLiteral("Fornecedor"), QStringLiteral("Cliente"),
                                     QStringLiteral("Vendedor"), QStringLiteral("Produto"), QStringLiteral("Edicao"),
                                     QStringLiteral("Editora"), QStringLiteral("Autor"), QStringLiteral("Assunto"),
                                     QStringLiteral("Grupo"), QStringLiteral("Historico"), QStringLiteral("Nota"),
                                     QStringLiteral("CE")}) {
            const Factory make = windows().value(QStringLiteral("Tf") + table);
            registerWindows().insert(QStringLiteral("a") + table, [make] { return make(nullptr); });
        }
        PersonRegister::commands().aCEP = [](PersonRegister &w) { fillRowFromPostalCode(*w.person().dataSet); };
        PersonRegister::commands().aCNPJ = [](PersonRegister &w) {
            fillRowFromCompanyRegistry(*w.person().dataSet, w.person().table == u"CLIENTE" ? PersonKind::Customer
                                                            : w.person().table == u"VENDEDOR" ? PersonKind::Seller
                                                                                              : PersonKind::Supplier);
        };
        TfCadastro::savedSearchFactory() = [] { return new TfPesquisa(nullptr); };
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        PersonRegister::commands() = {};
        TfCadastro::savedSearchFactory() = {};
        m_fx.reset();
    }
    void init() { m_fx->resetMessages(); }
    // A failed case leaves its window open with a row half typed: dropped unasked.
    void cleanup()
    {
        for (auto *w : m_principal.findChildren<TfCadastro *>(Qt::FindDirectChildrenOnly)) {
            if (DataSet *cds = w->dsCadastro(); cds && cds->isActive()) {
                if (cds->isEditing())
                    cds->cancel();
                cds->cancelUpdates();
            }
            delete w;
        }
    }

    // One row per register and item form: the data edits in their tab order from the one the
    // keyboard is on after "+". Enter moves on from an edit; a drop-down list or a memo keeps
    // Enter for itself, so the clerk leaves it with Tab. Then the same walk with Tab alone.
    void enterAndTabWalk_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("edits");
        const QStringList codeAndName{"dbeCodigo", "dbeNome"};
        QTest::newRow("assunto") << "TfAssunto" << codeAndName;
        QTest::newRow("grupo") << "TfGrupo" << codeAndName;
        QTest::newRow("editora") << "TfEditora" << codeAndName;
        QTest::newRow("autor") << "TfAutor" << codeAndName;
        QTest::newRow("historico") << "TfHistorico" << QStringList{"dbeCodigo", "dbeNome", "dbcbCreditoDebito"};
        const QStringList address{"dbeEndereco", "dbeNumero", "dbeBairro", "dbeCidade", "dbcbUF", "dbeCEP",
                                  "dbeFone1",    "dbeFone2",  "dbeFone3",  "dbeCNPJ",   "dbeIE",  "dbcbAtivo"};
        const QStringList contact{"dbeEMail", "dbeSite", "dbeObservacao"};
        QTest::newRow("fornecedor") << "TfFornecedor"
                                    << QStringList{"dbeCodigo", "dbeCodigof", "dbeNome", "dbeContato"} + address
                                           + QStringList{"dbcbTipoArquivo", "dbeCadastro", "dbePagamento", "dbeDesconto"}
                                           + contact;
        QTest::newRow("cliente") << "TfCliente"
                                 << QStringList{"dbeCodigo", "dbeNome"} + address
                                        + QStringList{"dbeNascimento", "dbeCadastro", "dbePagamento", "dbeLimite",
                                                      "dbeSaldo"}
                                        + contact;
        QTest::newRow("vendedor") << "TfVendedor"
                                  << QStringList{"dbeCodigo", "dbeNome"} + address
                                         + QStringList{"dbeNascimento", "dbeCadastro", "dbePagamento", "dbeComissao"}
                                         + contact;
        // the product's code is the database's: the keyboard starts at its own number
        QTest::newRow("produto") << "TfProduto"
                                 << QStringList{"dbeCodigof",         "dbeNome",          "dbeFornecedorCodigo",
                                                "dbeFornecedorCodigof", "dbeFornecedorNome", "dbeEditoraCodigo",
                                                "dbeEditoraNome",     "dbeAutorCodigo",   "dbeAutorNome",
                                                "dbeAssuntoCodigo",   "dbeAssuntoNome",   "dbeGrupoCodigo",
                                                "dbeGrupoNome",       "dbeCodigoBarras",  "dbeISBN",
                                                "dbePreco",           "dbeDesconto",      "dbeMinimo",
                                                "dbeLocalizacao",     "dbeObservacao"};
        // the edition's form runs down its left column, then its right one
        QTest::newRow("edicao") << "TfEdicao"
                                << QStringList{"dbeProdutoCodigo", "dbeProdutoCodigof", "dbeProdutoNome",
                                               "dbeEdicaoCodigof", "dbeTituloCapa",     "dbeEdicaoCapa",
                                               "dbeCodigoBarras",  "dbeISBN",           "dbeLancamento",
                                               "dbeRecolhimento",  "dbcbTipoRecolhimento", "dbePreco",
                                               "dbeDesconto",      "dbeCapa",           "dbeObservacao",
                                               "dbeRemessa",       "dbeRemessaBruto",   "dbeRemessaLiquido",
                                               "dbeEncalhe",       "dbeEncalheBruto",   "dbeEncalheLiquido",
                                               "dbeVenda",         "dbeVendaBruto",     "dbeVendaLiquido",
                                               "dbePago",          "dbeEstoque",        "dbeMinimo",
                                               "dbePerdido",       "dbeNota",           "dbeCE"};
        QTest::newRow("encomenda") << "TfEncomenda"
                                   << QStringList{"dbeCodigo",        "dbeClienteCodigo", "dbeClienteNome",
                                                  "dbeVendedorCodigo", "dbeVendedorNome", "dbeProdutoCodigo",
                                                  "dbeProdutoNome",   "dbeCadastro",      "dbcbPedido",
                                                  "dbcbEstoque",      "dbcbEntrega",      "dbcbEmail",
                                                  "dbeObservacao"};
        QTest::newRow("pesquisa") << "TfPesquisa" << QStringList{"dbeCodigo", "dbeNome", "dbcbJanela", "dbmSQL"};
        // a header's code is the database's
        QTest::newRow("nota") << "TfNota"
                              << QStringList{"dbeCodigof", "dbeEmissao", "dbeAlteracao", "dbcbFechada", "dbeUsuario",
                                             "dbeObservacao"};
        QTest::newRow("ce") << "TfCE"
                            << QStringList{"dbeCodigof", "dbeEmissao", "dbeAlteracao", "dbeVencimento",
                                           "dbcbFechada", "dbeUsuario", "dbeObservacao"};
        QTest::newRow("nota item") << "TfNotaItem"
                                   << QStringList{"dbeNotaCodigo",     "dbeNotaCodigof",      "dbeItem",
                                                  "dbeFornecedorCodigo", "dbeFornecedorCodigof", "dbeFornecedorNome",
                                                  "dbeProdutoCodigo",  "dbeProdutoCodigof",   "dbeProdutoNome",
                                                  "dbeEdicaoCodigof",  "dbeTituloCapa",       "dbeEditoraCodigo",
                                                  "dbeEditoraNome",    "dbeAutorCodigo",      "dbeAutorNome",
                                                  "dbeAssuntoCodigo",  "dbeAssuntoNome",      "dbeGrupoCodigo",
                                                  "dbeGrupoNome",      "dbeEdicaoCapa",       "dbeCodigoBarras",
                                                  "dbeISBN",           "dbeLancamento",       "dbeRecolhimento",
                                                  "dbcbTipoRecolhimento", "dbeMinimo",        "dbePreco",
                                                  "dbeDesconto",       "dbeRemessa",          "dbeCapa",
                                                  "dbeLocalizacao",    "dbeObservacao"};
        QTest::newRow("ce item") << "TfCEItem"
                                 << QStringList{"dbeCECodigo",      "dbeCECodigof",     "dbeItem",
                                                "dbeProdutoCodigo", "dbeProdutoCodigof", "dbeProdutoNome",
                                                "dbeEdicaoCodigo",  "dbeEdicaoCodigof", "dbeTituloCapa",
                                                "dbeCodigoBarras",  "dbcbTipoRecolhimento", "dbeRemessa",
                                                "dbeEncalhe",       "dbeVenda"};
        QTest::newRow("movimento") << "TfMovimento"
                                   << QStringList{"dbeHistoricoCodigo", "dbeHistoricoNome", "dbeComplemento",
                                                  "dbeClienteCodigo",   "dbeClienteNome",   "dbeVendedorCodigo",
                                                  "dbeVendedorNome",    "dbeEdicaoCodigo",  "dbeQuantidade",
                                                  "dbeValor"};
    }
    void enterAndTabWalk()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, edits);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        for (const bool enter : {true, false}) {
            clickInsert(*w);
            QCOMPARE(Clerk::focused()->objectName(), edits.first());
            for (qsizetype i = 1; i < edits.size(); ++i) {
                const bool inEdit = edits.at(i - 1).startsWith(QLatin1String("dbe"));
                QVERIFY(Clerk::press(enter && inEdit ? Qt::Key_Return : Qt::Key_Tab));
                QWidget *f = Clerk::focused();
                QVERIFY2(!qobject_cast<QAbstractButton *>(f), qPrintable(QStringLiteral("%1 from %2 lands on %3")
                                                                            .arg(enter && inEdit ? "Enter" : "Tab",
                                                                                 edits.at(i - 1), describe(f))));
                QCOMPARE(f->objectName(), edits.at(i));
            }
            clickCancel(*w);
        }
        w->close();
        QVERIFY(m_fx->errors().isEmpty());
    }

    // The search page's lookup buttons are speed buttons too: Enter runs down the filters.
    void searchPageWalk()
    {
        const QPointer<TfCadastro> w = open(QStringLiteral("TfProduto"));
        QVERIFY(w);
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        Clerk::click(w->eCodigoDe);
        const QStringList edits{"eCodigoDe",     "eCodigoAte",   "eCodigofDe", "eCodigofAte", "eNome",
                                "eFornecedorDe", "eFornecedorAte", "eEditoraDe", "eEditoraAte", "eAutorDe",
                                "eAutorAte",     "eAssuntoDe",   "eAssuntoAte", "eGrupoDe",   "eGrupoAte"};
        QCOMPARE(Clerk::focused()->objectName(), edits.first());
        for (qsizetype i = 1; i < edits.size(); ++i) {
            QVERIFY(Clerk::press(Qt::Key_Return));
            QCOMPARE(describe(Clerk::focused()), describe(w->control(edits.at(i))));
        }
        w->close();
    }

    // A name or a code typed on the search page, then Enter until the list shows: the rows
    // found are what was typed, and the filters still hold it. From the name edit, Enter goes
    // to "Pesquisar" and Enter there searches; past the saved-search list the search would be
    // another mode's.
    void searchByEnter_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("mnemonic");   // Alt and the label's letter: the edit typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("presses");    // Enter presses until the list shows
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("assunto, name") << "TfAssunto" << int(Qt::Key_N) << "TECLA" << 2 << QList<int>{31, 32};
        QTest::newRow("assunto, code") << "TfAssunto" << int(Qt::Key_C) << "33" << 4 << QList<int>{33};
        QTest::newRow("cliente, name") << "TfCliente" << int(Qt::Key_N) << "TECLA" << 2 << QList<int>{41};
        QTest::newRow("cliente, code") << "TfCliente" << int(Qt::Key_C) << "42" << 4 << QList<int>{42};
    }
    void searchByEnter()
    {
        QFETCH(QString, window);
        QFETCH(int, mnemonic);
        QFETCH(QString, typed);
        QFETCH(int, presses);
        QFETCH(QList<int>, found);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        QVERIFY(Clerk::press(mnemonic, Qt::AltModifier));    // "&Nome" or "&Código"
        QLineEdit *edit = qobject_cast<QLineEdit *>(Clerk::focused());
        QVERIFY(edit);
        QVERIFY(Clerk::type(typed));
        int pressed = 0;
        while (w->pcCadastro->currentWidget() != w->tsLista && pressed < 15) {
            QVERIFY(Clerk::press(Qt::Key_Return));
            ++pressed;
            QVERIFY2(w->rbFiltro->isChecked(), qPrintable(describe(Clerk::focused())));
        }
        QCOMPARE(w->pcCadastro->currentWidget(), w->tsLista);
        QCOMPARE(pressed, presses);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QList<int> codes = RegisterFixture::codes(*w->dsCadastro());
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, found);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(Clerk::focused(), w->dbgCadastro);
        w->close();
    }

    // How the clerk comes to a mode decides what becomes of the name typed: the focus entering
    // a mode's control (Tab) checks the mode and keeps it; a click or the Alt key of another
    // mode's button empties it; a click on the mode already checked changes nothing.
    void modeChoice_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("kept");
        for (const char *window : {"TfAssunto", "TfCliente"}) {
            const auto row = [window](const char *how, const char *mode, bool kept) {
                QTest::addRow("%s, %s", window, how) << window << how << mode << kept;
            };
            row("Tab into the saved searches", "rbPersonalizada", true);
            row("Tab on to Contar", "rbTodos", true);
            row("click on Filtro", "rbFiltro", true);
            row("click on Personalizada", "rbPersonalizada", false);
            row("click on Todos", "rbTodos", false);
            row("Alt+Z", "rbPersonalizada", false);
            row("Alt+T", "rbTodos", false);
            row("Tab into the saved searches, Alt+O", "rbFiltro", false);
        }
    }
    void modeChoice()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(QString, mode);
        QFETCH(bool, kept);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));
        QVERIFY(Clerk::press(Qt::Key_N, Qt::AltModifier));
        QVERIFY(Clerk::type(QStringLiteral("TECLA")));
        if (how.startsWith(QLatin1String("Tab into"))) {
            QVERIFY(Clerk::press(Qt::Key_Tab));
            QCOMPARE(Clerk::focused(), w->cbPersonalizada);
            QVERIFY(w->rbPersonalizada->isChecked());
        }
        if (how == u"Tab on to Contar") {
            QVERIFY(Clerk::press(Qt::Key_Tab));
            QVERIFY(Clerk::press(Qt::Key_Tab));
            QCOMPARE(Clerk::focused(), w->bContar);
        } else if (how.startsWith(QLatin1String("click on "))) {
            Clerk::click(w->control<QRadioButton>(mode));
        } else if (how.contains(QLatin1String("Alt+"))) {
            QVERIFY(Clerk::press(Qt::Key_A + how.back().unicode() - u'A', Qt::AltModifier));
        }
        QVERIFY(w->control<QRadioButton>(mode)->isChecked());
        QCOMPARE(w->eNome->text(), kept ? QStringLiteral("TECLA") : QString());
        // Pesquisar follows the mode: Filtro with the name kept, Todos always
        w->updateActions();
        QCOMPARE(w->bPesquisar->isEnabled(), mode == u"rbTodos" || (mode == u"rbFiltro" && kept));
        w->close();
    }

    // A supplier code typed, Tab through the supplier's own number and name, a publisher code
    // typed: both reach the product stored by Alt+A.
    void productSupplierThenPublisher()
    {
        const QPointer<TfCadastro> w = open(QStringLiteral("TfProduto"));
        QVERIFY(w);
        clickInsert(*w);
        QVERIFY(Clerk::press(Qt::Key_Return));   // the own number left for the database
        QVERIFY(Clerk::scan(QStringLiteral("Revista Teclado")));
        QCOMPARE(Clerk::focused()->objectName(), QStringLiteral("dbeFornecedorCodigo"));
        Clerk::type(QStringLiteral("5"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(Clerk::press(Qt::Key_Tab));
        Clerk::type(QStringLiteral("7"));
        QVERIFY(Clerk::press(Qt::Key_Tab));
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeFornecedorNome"))->text(), QStringLiteral("ATIVA"));
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeEditoraNome"))->text(), QStringLiteral("Editora Sete"));
        for (int i = 0; i < 3; ++i) {   // author, subject and group: the seeded 1
            QVERIFY(Clerk::press(Qt::Key_Tab));
            QVERIFY(Clerk::scan(QStringLiteral("1")));
        }
        QVERIFY(Clerk::press(Qt::Key_A, Qt::AltModifier));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(stored(QStringLiteral("SELECT F.CODIGO || '/' || D.CODIGO FROM PRODUTO P "
                                       "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                       "JOIN EDITORA D ON D.ID = P.EDITORA_ID WHERE P.NOME = 'Revista Teclado'")),
                 QStringLiteral("5/7"));
        w->close();
    }

    // The lookup buttons take no keyboard, yet a click opens their register as their key does,
    // and the chosen row goes into the new row where the keyboard is.
    void lookupButtonsStillWork_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edit");      // where the keyboard is
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");           // 0: the button clicked
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");          // the register's row chosen
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("text");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("produto, F5 clicked") << "TfProduto" << "dbeFornecedorCodigo" << "sbtFornecedor" << 0 << 0
                                             << 5 << "dbeFornecedorNome" << "ATIVA";
        QTest::newRow("produto, F5") << "TfProduto" << "dbeFornecedorCodigo" << "sbtFornecedor" << int(Qt::Key_F5)
                                     << 0 << 5 << "dbeFornecedorNome" << "ATIVA";
        // the edit would take Ctrl+E for the end of its line
        QTest::newRow("produto, Ctrl+E") << "TfProduto" << "dbeEditoraCodigo" << "sbtEditora" << int(Qt::Key_E)
                                         << ctrl << 8 << "dbeEditoraNome" << "Editora Oito";
        QTest::newRow("nota item, F11 clicked") << "TfNotaItem" << "dbeNotaCodigof" << "sbtNota" << 0 << 0 << 60
                                                << "dbeNotaCodigo" << "60";
        QTest::newRow("nota item, F11") << "TfNotaItem" << "dbeNotaCodigof" << "sbtNota" << int(Qt::Key_F11) << 0
                                        << 60 << "dbeNotaCodigo" << "60";
    }
    void lookupButtonsStillWork()
    {
        QFETCH(QString, window);
        QFETCH(QString, edit);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QFETCH(QString, filled);
        QFETCH(QString, text);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        clickInsert(*w);
        Clerk::click(w->control(edit));
        QCOMPARE(Clerk::focused()->objectName(), edit);
        RegisterFixture::chooseInRegister(code);
        if (key)
            QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        else
            Clerk::click(w->control<QToolButton>(button));
        QTRY_COMPARE(w->control<QLineEdit>(filled)->text(), text);
        QCOMPARE(Clerk::focused()->objectName(), edit);
        clickCancel(*w);
        w->close();
    }

    // The window's menu by the keyboard in every register and item window: from a data edit of
    // the form (a drop-down list, a memo) and from the list, the key sent where the focus is.
    void menuByKeyboardInEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");   // the form's field the keyboard is on; empty: the list
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QStringList names = windows().keys();
        names.sort();
        for (const QString &name : std::as_const(names)) {
            QTest::addRow("%s, form, Menu", qPrintable(name)) << name << "first" << int(Qt::Key_Menu) << 0;
            QTest::addRow("%s, list, Shift+F10", qPrintable(name))
                << name << "" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        }
        QTest::newRow("TfHistorico, drop-down list, Shift+F10")
            << "TfHistorico" << "dbcbCreditoDebito" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("TfPesquisa, memo, Menu") << "TfPesquisa" << "dbmSQL" << int(Qt::Key_Menu) << 0;
    }
    void menuByKeyboardInEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        QWidget *where = nullptr;
        if (field.isEmpty()) {
            QVERIFY(Clerk::press(Qt::Key_L, Qt::AltModifier));   // "&Lista"
            where = w->dbgCadastro;
            Clerk::click(w->dbgCadastro->viewport());
        } else {
            // the first field the clerk may type into; a stored movement's are all read-only
            where = field != u"first"  ? w->control(field)
                    : w->firstField() ? w->firstField()
                                      : w->control(w->definition().fields.first().name);
            QVERIFY(where);
            Clerk::click(where);
            if (qobject_cast<QComboBox *>(where))
                QVERIFY(Clerk::press(Qt::Key_Escape));   // the click opened its list
        }
        QCOMPARE(describe(Clerk::focused()), describe(where));
        const QRect spot = keyboardSpot();
        QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu, w->pmBase);
        QVERIFY(menu->actions().contains(w->aImportar));
        QVERIFY2(shownAt(menu, spot), qPrintable(QStringLiteral("menu at %1,%2, the keyboard at %3,%4 %5x%6")
                                                     .arg(menu->x()).arg(menu->y()).arg(spot.x()).arg(spot.y())
                                                     .arg(spot.width()).arg(spot.height())));
        QTest::keyClick(menu, Qt::Key_Escape);
        Clerk::settle();
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(Clerk::focused(), where);
        w->close();
    }

    // A command of the window's menu chosen by keys alone: the menu opened by its key where the
    // keyboard is, Down to the command and Enter. "Exportar..." of a register opens its save
    // dialog; "Importar..." of an item window opens the distributor file's.
    void menuChoiceByKeyboard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        const int shift = int(Qt::ShiftModifier);
        for (const bool inList : {true, false}) {
            const char *place = inList ? "list" : "form";
            QTest::addRow("assunto, %s, Menu", place)
                << "TfAssunto" << inList << int(Qt::Key_Menu) << 0 << "Exportar..." << "sdCadastro";
            QTest::addRow("assunto, %s, Shift+F10", place)
                << "TfAssunto" << inList << int(Qt::Key_F10) << shift << "Exportar..." << "sdCadastro";
            QTest::addRow("nota item, %s, Menu", place)
                << "TfNotaItem" << inList << int(Qt::Key_Menu) << 0 << "Importar..." << "odCadastro";
            QTest::addRow("nota item, %s, Shift+F10", place)
                << "TfNotaItem" << inList << int(Qt::Key_F10) << shift << "Importar..." << "odCadastro";
        }
    }
    void menuChoiceByKeyboard()
    {
        QFETCH(QString, window);
        QFETCH(bool, inList);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        const QPointer<TfCadastro> w = open(window);
        QVERIFY(w);
        if (window == u"TfAssunto")
            RegisterFixture::searchAll(*w);   // rows to export
        if (inList) {
            QVERIFY(Clerk::press(Qt::Key_L, Qt::AltModifier));   // "&Lista"
            if (w->dsCadastro()->isEmpty())
                Clerk::click(w->dbgCadastro->viewport());
            else
                Clerk::clickCell(w->dbgCadastro, 1, w->dsCadastro()->fieldByName(QStringLiteral("NOME")).index());
            QCOMPARE(Clerk::focused(), w->dbgCadastro);
        } else {
            QVERIFY(Clerk::press(Qt::Key_F, Qt::AltModifier));   // "&Formulário"
            Clerk::click(w->firstField());
            QVERIFY(qobject_cast<QLineEdit *>(Clerk::focused()));
        }
        const QRect spot = keyboardSpot();
        QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu, w->pmBase);
        QVERIFY(shownAt(menu, spot));

        QString opened;
        Clerk::whenModal([&opened](QWidget *modal) {
            opened = modal->objectName();
            Clerk::press(Qt::Key_Escape);   // the dialog given up
        });
        QVERIFY(Clerk::chooseInMenuByKeys(command));
        QCOMPARE(opened, dialog);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        w->close();
    }

    // Aplicar and Cancelar run by their keys: both are off at once, though nothing but the
    // command happened, and the keyboard stays where it was.
    void commandsStateAfterTheKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Alt+A") << int(Qt::Key_A) << "601:Teclado";
        QTest::newRow("Alt+R") << int(Qt::Key_R) << "";
    }
    void commandsStateAfterTheKey()
    {
        QFETCH(int, key);
        QFETCH(QString, stored);
        m_fx->exec(QStringLiteral("DELETE FROM ASSUNTO WHERE CODIGO = 601"));
        const QPointer<TfCadastro> w = open(QStringLiteral("TfAssunto"));
        QVERIFY(w);
        clickInsert(*w);
        QVERIFY(Clerk::scan(QStringLiteral("601")));
        Clerk::type(QStringLiteral("Teclado"));
        QWidget *typing = Clerk::focused();
        QVERIFY(w->bAplicar->isEnabled());
        QVERIFY(w->bCancelar->isEnabled());
        QVERIFY(Clerk::press(key, Qt::AltModifier));
        QVERIFY(!w->bAplicar->isEnabled());
        QVERIFY(!w->bCancelar->isEnabled());
        QVERIFY(!w->aAplicar->isEnabled());
        QCOMPARE(Clerk::focused(), typing);
        QCOMPARE(this->stored(QStringLiteral("SELECT CODIGO || ':' || NOME FROM ASSUNTO WHERE CODIGO = 601")), stored);
        QVERIFY(m_fx->errors().isEmpty());
        w->close();
    }

    // A cell of the list being typed, then Alt and a letter: the window's accelerator, as from
    // an edit of the form, never a letter in the cell. The cell's text is stored first, as
    // leaving the cell stores it, so the commands the edited row enables take the key.
    void altKeyInACellBeingTyped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");   // the name in the database afterwards
        QTest::addColumn<QString>("row");      // in the window's row
        QTest::newRow("Alt+A applies") << int(Qt::Key_A) << "NOME NA GRADE" << "NOME NA GRADE";
        QTest::newRow("Alt+R cancels") << int(Qt::Key_R) << "OUTRO ASSUNTO" << "OUTRO ASSUNTO";
        QTest::newRow("Alt+F turns to the form") << int(Qt::Key_F) << "OUTRO ASSUNTO" << "NOME NA GRADE";
    }
    void altKeyInACellBeingTyped()
    {
        QFETCH(int, key);
        QFETCH(QString, stored);
        QFETCH(QString, row);
        const auto storedName = [this] { return this->stored(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE CODIGO = 33")); };
        m_fx->exec(QStringLiteral("UPDATE ASSUNTO SET NOME = 'OUTRO ASSUNTO' WHERE CODIGO = 33"));
        const QPointer<TfCadastro> w = open(QStringLiteral("TfAssunto"));
        QVERIFY(w);
        RegisterFixture::searchAll(*w);
        QVERIFY(Clerk::press(Qt::Key_L, Qt::AltModifier));   // "&Lista"
        DataSet &cds = *w->dsCadastro();
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {33}));
        const Field &nome = cds.fieldByName(QStringLiteral("NOME"));
        Clerk::clickCell(w->dbgCadastro, cds.recNo(), nome.index());
        QVERIFY(Clerk::type(QStringLiteral("NOME NA GRADE")));
        QVERIFY(qobject_cast<QLineEdit *>(Clerk::focused()));   // the cell's own editor

        QVERIFY(Clerk::press(key, Qt::AltModifier));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QVERIFY2(!w->dbgCadastro->viewport()->isAncestorOf(Clerk::focused()), "still typing in the cell");
        QCOMPARE(storedName(), stored);
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {33}));
        QCOMPARE(nome.asString(), row);
        if (key == Qt::Key_F) {
            QCOMPARE(w->pcCadastro->currentWidget(), w->tsFormulario);
            QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeNome"))->text(), row);
            QVERIFY(Clerk::press(Qt::Key_A, Qt::AltModifier));
            QCOMPARE(storedName(), row);
        }
        w->close();
        m_fx->exec(QStringLiteral("UPDATE ASSUNTO SET NOME = 'OUTRO ASSUNTO' WHERE CODIGO = 33"));
    }

    // Ctrl+E in a cell of the list being typed runs the window's publisher pick, though the
    // cell's edit would take the key for the end of its line: the code typed reaches the row,
    // which then takes the publisher picked.
    void commandKeyInACellBeingTyped()
    {
        const QPointer<TfCadastro> w = open(QStringLiteral("TfProduto"));
        QVERIFY(w);
        RegisterFixture::searchAll(*w);
        QVERIFY(Clerk::press(Qt::Key_L, Qt::AltModifier));   // "&Lista"
        DataSet &cds = *w->dsCadastro();
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {51}));
        Clerk::clickCell(w->dbgCadastro, cds.recNo(), cds.fieldByName(QStringLiteral("EDITORA_CODIGO")).index());
        QVERIFY(Clerk::type(QStringLiteral("8")));
        QVERIFY(qobject_cast<QLineEdit *>(Clerk::focused()));
        const int endsOfLine = m_desktopKeys.endsOfLine;

        RegisterFixture::chooseInRegister(9);
        QVERIFY(Clerk::press(Qt::Key_E, Qt::ControlModifier));
        QTRY_COMPARE(cds.fieldByName(QStringLiteral("EDITORA_NOME")).asString(), QStringLiteral("Editora Nove"));
        QCOMPARE(m_desktopKeys.endsOfLine, endsOfLine);
        QVERIFY(Clerk::press(Qt::Key_A, Qt::AltModifier));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(stored(QStringLiteral("SELECT EDITORA_ID FROM PRODUTO WHERE ID = 51")), QStringLiteral("22"));
        w->close();
    }
};

QTEST_MAIN(TestFormKeys)
#include "tst_form_keys.moc"
