/*
 * Builds the saved-search register from the definition that pesquisa() assembles, then fetches its
 * controls by the object names that definition gives them. Janelas() feeds both the Janela filter
 * combo and the Janela field combo, so both offer the same entries in the same order. On close,
 * the name of the current search is left in dmA->NomePesquisa before the dataset is closed.
 */
#include "framework/tfpesquisa.h"

#include "data/tdma/tdma.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// QPointer clears itself when the window it points to is destroyed, so a stale window is never
// reached through it.
QPointer<TfPesquisa> fPesquisa;

const QStringList &TfPesquisa::Janelas()
{
    // A function-local static is built once, on the first call, and the same list is returned by
    // reference on every later call, so callers may keep the reference.
    static const QStringList nomes = {
        QStringLiteral("Assunto"),   QStringLiteral("Autor"),      QStringLiteral("Chamada Encalhe"),
        QStringLiteral("Chamada Encalhe Item"), QStringLiteral("Cliente"), QStringLiteral("Edição"),
        QStringLiteral("Editora"),   QStringLiteral("Encomenda"),  QStringLiteral("Fornecedor"),
        QStringLiteral("Genérico"),  QStringLiteral("Grupo"),      QStringLiteral("Histórico"),
        QStringLiteral("Movimento"), QStringLiteral("Nota"),       QStringLiteral("Nota Item"),
        QStringLiteral("Pesquisa"),  QStringLiteral("Produto"),    QStringLiteral("Vendedor")};
    return nomes;
}

namespace {
velto::RegisterDefinition pesquisa()
{
    using namespace velto;
    RegisterDefinition d;
    d.table = QStringLiteral("PESQUISA");
    d.caption = QStringLiteral("Pesquisa");
    d.icon = Image::SearchPage;
    d.dataSet = &dmA->cdsPesquisa;
    d.setQueries(QStringLiteral("ID, CODIGO, NOME, JANELA, SQL "), QStringLiteral("PESQUISA "));
    // The cbJanela filter combo offers the Janelas() entries, and its condition compares JANELA
    // with the :JANELA parameter.
    d.filters << comboFilter(QStringLiteral("&Janela"), QStringLiteral("cbJanela"), TfPesquisa::Janelas(),
                             QStringLiteral("JANELA = :JANELA "));
    // The object names given here are the ones the constructor passes to control<>(), so renaming
    // a field means changing both places.
    d.fields = {
        edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código")).code(),
        edit(QStringLiteral("dbeNome"), QStringLiteral("NOME"), QStringLiteral("&Nome")),
        combo(QStringLiteral("dbcbJanela"), QStringLiteral("JANELA"), QStringLiteral("&Janela"), TfPesquisa::Janelas())
            .withRows(19),
        memo(QStringLiteral("dbmSQL"), QStringLiteral("SQL"), QStringLiteral("&SQL")),
    };
    d.columns = {gridColumn(QStringLiteral("CODIGO"), TfCadastro::CodeColor, 70), gridColumn(QStringLiteral("NOME")),
                 gridColumn(QStringLiteral("JANELA")), gridColumn(QStringLiteral("SQL"), {}, 492)};
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}
} // namespace

// Each control<>() call finds its widget by an object name from pesquisa(), so the base must be
// built from that definition first.
TfPesquisa::TfPesquisa(QWidget *parent)
    : TfCadastro(parent, pesquisa()),
      cbJanela(control<QComboBox>(QStringLiteral("cbJanela"))),
      dbeCodigo(control<QLineEdit>(QStringLiteral("dbeCodigo"))),
      dbeNome(control<QLineEdit>(QStringLiteral("dbeNome"))),
      dbcbJanela(control<QComboBox>(QStringLiteral("dbcbJanela"))),
      dbmSQL(control<QPlainTextEdit>(QStringLiteral("dbmSQL")))
{
    // this register has no F9 of its own
    aPesquisa->setVisible(false);
    aPesquisa->setShortcut({});
    sbtPesquisa->hide();
}

void TfPesquisa::FormClose()
{
    // The base close runs first, and the name is read afterwards, while the dataset is still open.
    TfCadastro::FormClose();
    // An inactive or empty dataset leaves an empty name, so the F9 callers have no search to
    // select.
    velto::DataSet &cds = dmA->cdsPesquisa;
    // the F9 callers select the search that was current here
    dmA->NomePesquisa = cds.isActive() && !cds.isEmpty() ? cds.fieldByName(QStringLiteral("NOME")).asString()
                                                         : QString();
    // The dataset is closed only after its current NOME has been read, because a closed dataset
    // has no current row to read from.
    cds.close();
}
