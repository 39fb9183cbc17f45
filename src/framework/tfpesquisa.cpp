#include "framework/tfpesquisa.h"

#include "data/tdma/tdma.h"
#include "framework/fieldbinder.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

QPointer<TfPesquisa> fPesquisa;

namespace {
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
} // namespace

const QStringList &TfPesquisa::Janelas()
{
    static const QStringList nomes = {
        QStringLiteral("Assunto"),   QStringLiteral("Autor"),      QStringLiteral("Chamada Encalhe"),
        QStringLiteral("Chamada Encalhe Item"), QStringLiteral("Cliente"), QStringLiteral("Edição"),
        QStringLiteral("Editora"),   QStringLiteral("Encomenda"),  QStringLiteral("Fornecedor"),
        QStringLiteral("Genérico"),  QStringLiteral("Grupo"),      QStringLiteral("Histórico"),
        QStringLiteral("Movimento"), QStringLiteral("Nota"),       QStringLiteral("Nota Item"),
        QStringLiteral("Pesquisa"),  QStringLiteral("Produto"),    QStringLiteral("Vendedor")};
    return nomes;
}

TfPesquisa::TfPesquisa(QWidget *parent)
    : TfCadastro(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa"));
    setWindowIcon(ilVelto(3));
    Tabela = QStringLiteral("PESQUISA");
    Janela = QStringLiteral("Pesquisa");
    const QString campos = QStringLiteral("SELECT ID, CODIGO, NOME, JANELA, SQL ");
    SelectNenhum = campos + QStringLiteral("FROM PESQUISA WHERE ID = 0");
    SelectPesquisa = campos + QStringLiteral("FROM PESQUISA WHERE CODIGO = :CODIGO");
    SelectTodos = campos + QStringLiteral("FROM PESQUISA ");
    // this register has no F9 of its own
    aPesquisa->setVisible(false);
    aPesquisa->setShortcut({});
    sbtPesquisa->hide();

    // the window filter of the search page
    cbJanela = new QComboBox(tsPesquisa);
    cbJanela->setObjectName(QStringLiteral("cbJanela"));
    cbJanela->addItems(Janelas());
    cbJanela->setCurrentIndex(-1);
    auto *lJanela = new QLabel(QStringLiteral("&Janela"), tsPesquisa);
    lJanela->setBuddy(cbJanela);
    areaFiltros()->addWidget(lJanela, 0, 0);
    areaFiltros()->addWidget(cbJanela, 0, 1);
    adicionarFiltro({cbJanela, QStringLiteral("JANELA = :JANELA "), QStringLiteral("JANELA"),
                     [this] { return cbJanela->currentIndex() >= 0; },
                     [this] { return QVariant(cbJanela->currentText()); },
                     [this] { cbJanela->setCurrentIndex(-1); }});

    setDataSet(dmA->cdsPesquisa);
    dbeCodigo = adicionarCampo(QStringLiteral("dbeCodigo"), QStringLiteral("&Código"), QStringLiteral("CODIGO"));
    dbeCodigo->setStyleSheet(QStringLiteral("background-color: %1").arg(MoneyGreen.name()));
    dbeNome = adicionarCampo(QStringLiteral("dbeNome"), QStringLiteral("&Nome"), QStringLiteral("NOME"));

    dbcbJanela = new QComboBox(tsFormulario);
    dbcbJanela->setObjectName(QStringLiteral("dbcbJanela"));
    dbcbJanela->addItems(Janelas());
    dbcbJanela->setMaxVisibleItems(19);
    auto *lJanelaRegistro = new QLabel(QStringLiteral("&Janela"), tsFormulario);
    lJanelaRegistro->setBuddy(dbcbJanela);
    formulario()->addRow(lJanelaRegistro, dbcbJanela);
    binder()->bind(dbcbJanela, QStringLiteral("JANELA"));

    dbmSQL = new QPlainTextEdit(tsFormulario);
    dbmSQL->setObjectName(QStringLiteral("dbmSQL"));
    auto *lSQL = new QLabel(QStringLiteral("&SQL"), tsFormulario);
    lSQL->setBuddy(dbmSQL);
    formulario()->addRow(lSQL, dbmSQL);
    formulario()->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    binder()->bind(dbmSQL, QStringLiteral("SQL"));

    dbgCadastro->setColumns({{QStringLiteral("CODIGO"), {}, 70, false, MoneyGreen},
                             {QStringLiteral("NOME"), {}, 0, false, {}},
                             {QStringLiteral("JANELA"), {}, 0, false, {}},
                             {QStringLiteral("SQL"), {}, 492, false, {}}});
    setFocusProxy(dbeCodigo);
}

void TfPesquisa::FormClose()
{
    TfCadastro::FormClose();
    velto::DataSet &cds = dmA->cdsPesquisa;
    // the F9 callers select the search that was current here
    dmA->NomePesquisa = cds.isActive() && !cds.isEmpty() ? cds.fieldByName(QStringLiteral("NOME")).asString()
                                                         : QString();
    cds.close();
}
