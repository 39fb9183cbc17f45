#include "framework/tfcadastro.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/routines_text.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/freesql/savedsearchtext.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/datasetnavigator.h"
#include "framework/errorguard.h"
#include "framework/fieldbinder.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"
#include "framework/relatorio/tfrelatorio.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The saved-search list fills itself when it drops down empty.
class ComboPersonalizada final : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aoAbrir;

    void showPopup() override
    {
        if (aoAbrir)
            guard(aoAbrir);
        QComboBox::showPopup();
    }
};

qint32 inteiro(const QString &texto)
{
    bool ok = false;
    const qint32 v = texto.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

// The SQL-wait cursor while a search or apply runs; the normal one returns also on failure.
auto esperar()
{
    cursorEspera(true);
    return qScopeGuard([] { cursorEspera(false); });
}

} // namespace

TfCadastro::TfCadastro(QWidget *parent)
    : TfBase(parent)
{
    resize(640, 460);
    auto *raiz = new QVBoxLayout(this);

    pcCadastro = new QTabWidget(this);
    pcCadastro->setObjectName(QStringLiteral("pcCadastro"));
    tsPesquisa = new QWidget;
    tsPesquisa->setObjectName(QStringLiteral("tsPesquisa"));
    tsFormulario = new QWidget;
    tsFormulario->setObjectName(QStringLiteral("tsFormulario"));
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    pcCadastro->addTab(tsPesquisa, ilVelto(3), QStringLiteral("&Pesquisa"));
    pcCadastro->addTab(tsFormulario, ilVelto(4), QStringLiteral("&Formulário"));
    pcCadastro->addTab(tsLista, ilVelto(5), QStringLiteral("&Lista"));
    raiz->addWidget(pcCadastro, 1);

    m_formulario = new QFormLayout(tsFormulario);

    dbgCadastro = new TMDBGrid(tsLista);
    dbgCadastro->setObjectName(QStringLiteral("dbgCadastro"));
    auto *lista = new QVBoxLayout(tsLista);
    lista->addWidget(dbgCadastro);

    pInferior = new QWidget(this);
    pInferior->setObjectName(QStringLiteral("pInferior"));
    auto *inferior = new QHBoxLayout(pInferior);
    inferior->setContentsMargins(0, 0, 0, 0);
    dbnCadastro = new DataSetNavigator(pInferior);
    dbnCadastro->setObjectName(QStringLiteral("dbnCadastro"));
    bAplicar = new QPushButton(pInferior);
    bAplicar->setObjectName(QStringLiteral("bAplicar"));
    bCancelar = new QPushButton(pInferior);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    inferior->addWidget(dbnCadastro);
    inferior->addStretch(1);
    inferior->addWidget(bAplicar);
    inferior->addWidget(bCancelar);
    raiz->addWidget(pInferior);

    montarPesquisa();
    montarAcoes();
    montarDialogosArquivo();

    // The navigator's delete asks like the grid's; its refresh reloads the current row only.
    dbnCadastro->confirmDelete = [] {
        return messages().confirm(QStringLiteral("Confirmação"), QStringLiteral("Excluir registro?"));
    };
    dbnCadastro->refresh = [this] {
        if (!m_cds || m_cds->state() != DataSetState::Browse || m_cds->isEmpty())
            return;
        try {
            dmA->provedor(*m_cds).refreshRow(*m_cds);
        } catch (...) {
            // the row stays as it was
        }
    };

    const auto mostrarErro = [](const QString &m) { messages().error(QStringLiteral("Velto"), m); };
    connect(dbnCadastro, &DataSetNavigator::errorOccurred, this, mostrarErro);

    connect(pcCadastro, &QTabWidget::currentChanged, this,
            [this] { pInferior->setVisible(pcCadastro->currentWidget() != tsPesquisa); });
    pcCadastro->setCurrentWidget(tsFormulario);
    LigarFormKeyDown();
}

TfCadastro::~TfCadastro() = default;

void TfCadastro::montarPesquisa()
{
    auto *grade = new QGridLayout(tsPesquisa);
    const auto radio = [this](const char *nome, const QString &texto) {
        auto *r = new QRadioButton(texto, tsPesquisa);
        r->setObjectName(QLatin1String(nome));
        return r;
    };
    const auto rotulo = [this](const char *nome, const QString &texto, QWidget *buddy) {
        auto *l = new QLabel(texto, tsPesquisa);
        l->setObjectName(QLatin1String(nome));
        l->setBuddy(buddy);
        return l;
    };
    const auto edit = [this](const char *nome, int tamanho) {
        auto *e = new QLineEdit(tsPesquisa);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(tamanho);
        return e;
    };

    rbFiltro = radio("rbFiltro", QStringLiteral("Filtr&o"));
    eCodigoDe = edit("eCodigoDe", 10);
    eCodigoAte = edit("eCodigoAte", 10);
    eNome = edit("eNome", 30);
    lPesquisaCodigo = rotulo("lPesquisaCodigo", QStringLiteral("&Código"), eCodigoDe);
    lCodigoAte = rotulo("lCodigoAte", QStringLiteral("até"), eCodigoAte);
    lPesquisaNome = rotulo("lPesquisaNome", QStringLiteral("&Nome"), eNome);
    LigarFormKeyPress(eCodigoDe);
    LigarFormKeyPress(eCodigoAte);

    rbPersonalizada = radio("rbPersonalizada", QStringLiteral("Personali&zada"));
    auto *combo = new ComboPersonalizada(tsPesquisa);
    combo->setObjectName(QStringLiteral("cbPersonalizada"));
    combo->setMaxVisibleItems(20);
    combo->aoAbrir = [this] {
        if (cbPersonalizada->count() == 0)
            carregarPersonalizadas();
    };
    cbPersonalizada = combo;
    sbtPesquisa = new QToolButton(tsPesquisa);
    sbtPesquisa->setObjectName(QStringLiteral("sbtPesquisa"));
    sbtPesquisa->setAutoRaise(true);

    rbTodos = radio("rbTodos", QStringLiteral("&Todos"));
    bContar = new QPushButton(tsPesquisa);
    bContar->setObjectName(QStringLiteral("bContar"));
    bPesquisar = new QPushButton(tsPesquisa);
    bPesquisar->setObjectName(QStringLiteral("bPesquisar"));

    grade->addWidget(rbFiltro, 0, 0, 1, 5);
    grade->addWidget(lPesquisaCodigo, 1, 0);
    grade->addWidget(eCodigoDe, 1, 1);
    grade->addWidget(lCodigoAte, 1, 2);
    grade->addWidget(eCodigoAte, 1, 3);
    grade->addWidget(lPesquisaNome, 2, 0);
    grade->addWidget(eNome, 2, 1, 1, 3);
    m_areaFiltros = new QGridLayout;
    grade->addLayout(m_areaFiltros, 3, 0, 1, 5);
    grade->addWidget(rbPersonalizada, 4, 0, 1, 5);
    grade->addWidget(cbPersonalizada, 5, 1, 1, 3);
    grade->addWidget(sbtPesquisa, 5, 4);
    grade->addWidget(rbTodos, 6, 0, 1, 2);
    grade->addWidget(bContar, 6, 3);
    grade->setRowStretch(7, 1);
    grade->addWidget(bPesquisar, 8, 3);

    adicionarFiltro(filtroInteiro(eCodigoDe, QStringLiteral("CODIGO >= :CODIGO_DE "), QStringLiteral("CODIGO_DE")));
    adicionarFiltro(filtroInteiro(eCodigoAte, QStringLiteral("CODIGO <= :CODIGO_ATE "), QStringLiteral("CODIGO_ATE")));
    adicionarFiltro(filtroNome(eNome, QStringLiteral("NOME LIKE :NOME "), QStringLiteral("NOME")));

    // Entering a mode's control selects the mode; selecting a mode empties the filters.
    for (QWidget *w : {static_cast<QWidget *>(cbPersonalizada), static_cast<QWidget *>(bContar)})
        w->installEventFilter(this);
    for (QRadioButton *r : {rbFiltro, rbPersonalizada, rbTodos})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                limparFiltros();
        });
}

void TfCadastro::montarAcoes()
{
    const auto acao = [this](const char *nome, const QString &texto, int imagem, void (TfCadastro::*h)()) {
        QAction *a = novaAcao(QLatin1String(nome), texto, {}, [this, h] { (this->*h)(); });
        if (imagem >= 0)
            a->setIcon(ilVelto(imagem));
        return a;
    };
    aClonar = acao("aClonar", QStringLiteral("Clonar"), 2, &TfCadastro::aClonarExecute);
    aImportar = acao("aImportar", QStringLiteral("Importar..."), 0, &TfCadastro::aImportarExecute);
    aExportar = acao("aExportar", QStringLiteral("Exportar..."), 1, &TfCadastro::aExportarExecute);
    aRelatorio = acao("aRelatorio", QStringLiteral("Relatório..."), 29, &TfCadastro::aRelatorioExecute);
    aAplicar = acao("aAplicar", QStringLiteral("&Aplicar"), -1, &TfCadastro::aAplicarExecute);
    aCancelar = acao("aCancelar", QStringLiteral("Cancela&r"), -1, &TfCadastro::aCancelarExecute);
    aDeletarTodos = acao("aDeletarTodos", QStringLiteral("Deletar Todos..."), 32, &TfCadastro::aDeletarTodosExecute);
    aPesquisar = acao("aPesquisar", QStringLiteral("Pe&squisar"), -1, &TfCadastro::aPesquisarExecute);
    aContar = acao("aContar", QStringLiteral("Conta&r"), -1, &TfCadastro::aContarExecute);
    aPesquisa = acao("aPesquisa", QStringLiteral("F9"), -1, &TfCadastro::aPesquisaExecute);
    aPesquisa->setToolTip(QStringLiteral("Pesquisa"));
    aPesquisa->setShortcut(QKeySequence(Qt::Key_F9));
    addAction(aPesquisa);

    const auto botao = [](QAbstractButton *b, QAction *a) {
        b->setText(a->text());
        b->setToolTip(a->toolTip());
        QObject::connect(b, &QAbstractButton::clicked, a, &QAction::trigger);
        QObject::connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
        b->setEnabled(a->isEnabled());
    };
    botao(bPesquisar, aPesquisar);
    botao(bAplicar, aAplicar);
    botao(bCancelar, aCancelar);
    botao(bContar, aContar);
    botao(sbtPesquisa, aPesquisa);

    pmBase->addAction(aClonar);
    pmBase->addSeparator();
    pmBase->addAction(aImportar);
    pmBase->addAction(aExportar);
    pmBase->addSeparator();
    pmBase->addAction(aDeletarTodos);
    pmBase->addSeparator();
    pmBase->addAction(aRelatorio);

    const auto comLinhas = [this] { return m_cds && m_cds->isActive() && !m_cds->isEmpty(); };
    onUpdate(aRelatorio, comLinhas);
    onUpdate(aExportar, comLinhas);
    onUpdate(aRota, comLinhas);
    // Commands that would make a change the user is denied stay off.
    onUpdate(aClonar, [this, comLinhas] { return comLinhas() && m_cds->canInsert(); });
    onUpdate(aDeletarTodos, [this, comLinhas] { return comLinhas() && m_cds->canDelete(); });
    onUpdate(aImportar, [this] { return !m_cds || m_cds->canInsert(); });
    onUpdate(aAplicar, [this] { return AlteracoesPendentes(); });
    onUpdate(aCancelar, [this] { return AlteracoesPendentes(); });
    onUpdate(aPesquisar, [this] { return aPesquisarUpdate(); });
    onUpdate(aPesquisa, [] { return bool(FabricaPesquisa()); });
}

std::function<TfCadastro *()> &TfCadastro::FabricaPesquisa()
{
    static std::function<TfCadastro *()> fabrica;
    return fabrica;
}

void TfCadastro::setDataSet(DataSet &cds)
{
    m_cds = &cds;
    dbgCadastro->setDataSet(&cds);
    dbnCadastro->setDataSet(&cds);
    delete m_binder;
    m_binder = new FieldBinder(&cds, this);
    // rows come in the query's order
    cds.setIndexName(QString());
    cds.setIndexFieldNames(QString());
    connect(m_binder, &FieldBinder::errorOccurred, this,
            [](const QString &m) { messages().error(QStringLiteral("Velto"), m); });
}

QLineEdit *TfCadastro::adicionarCampo(const QString &nome, const QString &rotulo, const QString &campo)
{
    auto *e = new QLineEdit(tsFormulario);
    e->setObjectName(nome);
    auto *l = new QLabel(rotulo, tsFormulario);
    l->setBuddy(e);
    m_formulario->addRow(l, e);
    m_binder->bind(e, campo);
    return e;
}

void TfCadastro::adicionarFiltro(FiltroCadastro filtro)
{
    if (filtro.controle)
        filtro.controle->installEventFilter(this);
    m_filtros << std::move(filtro);
}

FiltroCadastro TfCadastro::filtroInteiro(QLineEdit *edit, const QString &condicao, const QString &parametro)
{
    return {edit, condicao, parametro, [edit] { return !edit->text().isEmpty(); },
            [edit] { return QVariant(inteiro(edit->text())); }, [edit] { edit->clear(); }};
}

FiltroCadastro TfCadastro::filtroNome(QLineEdit *edit, const QString &condicao, const QString &parametro)
{
    return {edit, condicao, parametro, [edit] { return !edit->text().isEmpty(); },
            [edit] { return QVariant(QLatin1Char('%') + edit->text().left(28) + QLatin1Char('%')); },
            [edit] { edit->clear(); }};
}

void TfCadastro::limparFiltros()
{
    for (const FiltroCadastro &f : std::as_const(m_filtros))
        if (f.limpar)
            f.limpar();
}

bool TfCadastro::filtroEmFoco(QObject *watched) const
{
    for (const FiltroCadastro &f : m_filtros)
        if (f.controle == watched)
            return true;
    return false;
}

bool TfCadastro::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == cbPersonalizada)
            rbPersonalizada->setChecked(true);
        else if (watched == bContar)
            rbTodos->setChecked(true);
        else if (filtroEmFoco(watched))
            rbFiltro->setChecked(true);
    } else if (event->type() == QEvent::FocusOut && watched == eCodigoDe) {
        // one code typed searches exactly that code
        eCodigoAte->setText(eCodigoDe->text());
    }
    return TfBase::eventFilter(watched, event);
}

// ---- state ----

bool TfCadastro::AlteracoesPendentes() const
{
    return m_cds && m_cds->isActive() && (m_cds->isEditing() || m_cds->changeCount() > 0);
}

bool TfCadastro::Aplicar()
{
    try {
        aAplicarExecute();
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

bool TfCadastro::PerguntarAplicar()
{
    if (!AlteracoesPendentes())
        return true;
    switch (messages().show(Messages::Icon::Question, QStringLiteral("Aplicar"), QStringLiteral("Aplicar?"),
                            Messages::Yes | Messages::No | Messages::Cancel)) {
    case Messages::Yes:
        return Aplicar();
    case Messages::No:
        aCancelarExecute();
        return true;
    default:
        return false;
    }
}

// ---- showing and closing ----

void TfCadastro::FormShow()
{
    std::exception_ptr falha;
    try {
        TfBase::FormShow();
    } catch (...) {
        falha = std::current_exception();
    }
    if (m_cds)
        RestringirDataSet(*m_cds);
    rbFiltro->setChecked(true);
    limparFiltros();
    if (m_cds) {
        // A preset code reloads the dataset, but never over changes the user did not settle.
        if (Codigo > 0 && PerguntarAplicar()) {
            m_cds->close();
            abrir(SelectPesquisa, {{QStringLiteral("CODIGO"), Codigo}});
        } else if (!m_cds->isActive()) {
            abrir(SelectNenhum, {});
        }
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TfCadastro::closeEvent(QCloseEvent *event)
{
    // Cancel, or an apply that failed, keeps the window open with every change.
    if (!PerguntarAplicar()) {
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

void TfCadastro::Consultar(TfCadastro *janela, int codigo)
{
    std::unique_ptr<TfCadastro> dono(janela);
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->Codigo = codigo;
    janela->ShowModal();
}

// ---- search ----

bool TfCadastro::aPesquisarUpdate() const
{
    if (rbTodos->isChecked())
        return true;
    if (rbPersonalizada->isChecked())
        return cbPersonalizada->currentIndex() >= 0;
    if (rbFiltro->isChecked())
        for (const FiltroCadastro &f : m_filtros)
            if (f.preenchido && f.preenchido())
                return true;
    return false;
}

QString TfCadastro::ComandoPersonalizado(const QString &sql) const
{
    return personalizedCommand(SelectTodos, sql);
}

QString TfCadastro::MontarComando(QVariantMap &parametros) const
{
    if (rbPersonalizada->isChecked()) {
        const QVariant id = cbPersonalizada->currentData();
        const auto r = dmA->Pesquisar(QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID"), {id});
        // a saved search deleted meanwhile lists every row
        const QString sql = r->isEmpty() ? QString() : r->field(0).asString();
        return ComandoPersonalizado(sql);
    }
    if (rbFiltro->isChecked()) {
        QString condicao;
        for (const FiltroCadastro &f : m_filtros) {
            const bool usar = f.preenchido && f.preenchido();
            AdicionarCondicao(usar, condicao, f.condicao);
            if (usar && !f.parametro.isEmpty())
                parametros.insert(f.parametro, f.valor());
        }
        return SelectTodos + condicao;
    }
    return SelectTodos;
}

void TfCadastro::abrir(const QString &sql, const QVariantMap &parametros)
{
    Provider &dsp = dmA->provedor(*m_cds);
    dsp.clearParams();
    dsp.setSql(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        dsp.setParam(it.key(), it.value());
    // a search only reads, whatever a saved search's text asks for
    dmA->Abrir(*m_cds, fb::Transaction::Access::ReadOnly);
}

void TfCadastro::aPesquisarExecute()
{
    if (!m_cds)
        return;
    // The common start: unsorted rows, and the user settles pending changes first.
    m_cds->setIndexName(QString());
    m_cds->setIndexFieldNames(QString());
    dbgCadastro->clearSortMarks();
    if (!PerguntarAplicar())
        return;

    const auto espera = esperar();
    m_cds->close();   // a filter that fails to convert leaves no rows of the previous search
    QVariantMap parametros;
    const QString sql = MontarComando(parametros);
    abrir(sql, parametros);
    pcCadastro->setCurrentWidget(tsLista);
}

void TfCadastro::aContarExecute()
{
    rbTodos->setChecked(true);
    dmA->Contar(QStringLiteral("SELECT COUNT(ID) FROM ") + Tabela);
}

void TfCadastro::carregarPersonalizadas()
{
    QList<PesquisaSalva> lista;
    for (int i = 0; i < cbPersonalizada->count(); ++i)
        lista << PesquisaSalva{cbPersonalizada->itemText(i), cbPersonalizada->itemData(i).toInt()};
    dmA->Pesquisa(Janela, lista);
    cbPersonalizada->clear();
    for (const PesquisaSalva &p : std::as_const(lista))
        cbPersonalizada->addItem(p.nome, p.id);
}

void TfCadastro::aPesquisaExecute()
{
    if (!FabricaPesquisa())
        return;
    std::unique_ptr<TfCadastro> janela(FabricaPesquisa()());
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    if (cbPersonalizada->currentIndex() >= 0) {
        const auto r = dmA->Pesquisar(QStringLiteral("SELECT CODIGO FROM PESQUISA WHERE ID = :ID"),
                                      {cbPersonalizada->currentData()});
        if (!r->isEmpty())
            janela->Codigo = int(r->field(0).asInteger());
    }
    janela->ShowModal();
    carregarPersonalizadas();
    const int escolhida = cbPersonalizada->findText(dmA->NomePesquisa);
    cbPersonalizada->setCurrentIndex(escolhida >= 0 ? escolhida : (cbPersonalizada->count() ? 0 : -1));
}

// ---- editing ----

void TfCadastro::aAplicarExecute()
{
    if (!m_cds)
        return;
    const auto espera = esperar();
    if (m_cds->isEditing())
        m_cds->post();
    dmA->Aplicar(*m_cds);
    // the code and the other values the database filled show at once
    if (!m_cds->isEmpty() && m_cds->recNo() >= 0)
        dmA->provedor(*m_cds).refreshRow(*m_cds);
}

void TfCadastro::aCancelarExecute()
{
    if (!m_cds || !m_cds->isActive())
        return;
    if (m_cds->isEditing())
        m_cds->cancel();
    m_cds->cancelUpdates();
}

void TfCadastro::aClonarExecute()
{
    if (!m_cds || m_cds->isEmpty())
        return;
    m_cds->checkBrowseMode();
    // what the new row takes: plain data the user typed, not what the database gives
    QList<std::pair<int, QVariant>> copia;
    for (int i = 0; i < m_cds->fieldCount(); ++i) {
        const Field &f = m_cds->field(i);
        if (!f.isUserData())
            continue;
        copia.append({i, f.value()});
    }
    m_cds->insert();
    for (const auto &[campo, valor] : std::as_const(copia))
        m_cds->field(campo).setValue(valor);
}

void TfCadastro::aDeletarTodosExecute()
{
    if (!m_cds || m_cds->isEmpty())
        return;
    if (!messages().confirm(QStringLiteral("Deletar"), QStringLiteral("Deletar todos?")))
        return;
    m_cds->checkBrowseMode();
    m_cds->disableControls();
    const auto reativar = qScopeGuard([this] { m_cds->enableControls(); });
    m_cds->first();
    while (!m_cds->isEmpty())
        m_cds->deleteRecord();
}

void TfCadastro::aRelatorioExecute()
{
    if (m_cds)
        TfRelatorio::Executar(*m_cds, windowTitle());
}
