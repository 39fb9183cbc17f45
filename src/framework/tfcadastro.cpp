#include "framework/tfcadastro.h"

#include "common/error.h"
#include "common/log.h"
#include "common/messages.h"
#include "common/routines_text.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/transaction.h"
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

#include <algorithm>

using namespace velto;

namespace {

// The SQL-wait cursor while a search or apply runs; the normal one returns also on failure.
auto waitCursor()
{
    cursorEspera(true);
    return qScopeGuard([] { cursorEspera(false); });
}

} // namespace

TfCadastro::TfCadastro(QWidget *parent, RegisterDefinition definition)
    : TfBase(parent), m_definition(std::move(definition))
{
    resize(640, 460);
    setWindowTitle(m_definition.caption);
    setWindowIcon(ilVelto(m_definition.icon));
    auto *raiz = new QVBoxLayout(this);

    pcCadastro = new QTabWidget(this);
    pcCadastro->setObjectName(QStringLiteral("pcCadastro"));
    tsPesquisa = new QWidget;
    tsPesquisa->setObjectName(QStringLiteral("tsPesquisa"));
    tsFormulario = new QWidget;
    tsFormulario->setObjectName(QStringLiteral("tsFormulario"));
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    pcCadastro->addTab(tsPesquisa, ilVelto(Image::SearchPage), QStringLiteral("&Pesquisa"));
    pcCadastro->addTab(tsFormulario, ilVelto(Image::FormPage), QStringLiteral("&Formulário"));
    pcCadastro->addTab(tsLista, ilVelto(Image::ListPage), QStringLiteral("&Lista"));
    raiz->addWidget(pcCadastro, 1);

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

    buildSearchPage();
    buildActions();
    buildFileDialogs();

    // The navigator's delete asks like the grid's; its refresh reloads the current row only.
    dbnCadastro->confirmDelete = [] {
        return messages().confirm(QStringLiteral("Confirmação"), QStringLiteral("Excluir registro?"));
    };
    dbnCadastro->refresh = [this] {
        if (!m_cds || m_cds->state() != DataSetState::Browse || m_cds->isEmpty())
            return;
        try {
            dmA->provedor(*m_cds).refreshRow(*m_cds);
        } catch (const std::exception &e) {
            // the row stays as it was
            qCWarning(lcHandled) << "row not refreshed:" << e.what();
        }
    };

    const auto mostrarErro = [](const QString &m) { messages().error(QStringLiteral("Velto"), m); };
    connect(dbnCadastro, &DataSetNavigator::errorOccurred, this, mostrarErro);
    connect(dbnCadastro, &DataSetNavigator::inserted, this, &TfCadastro::focusNewRow);

    connect(pcCadastro, &QTabWidget::currentChanged, this,
            [this] { pInferior->setVisible(pcCadastro->currentWidget() != tsPesquisa); });
    pcCadastro->setCurrentWidget(tsFormulario);
    bindFormKeyDown();

    if (m_definition.dataSet)
        setDataSet(*m_definition.dataSet);
    buildLookups();
    buildForm();
    if (!m_definition.columns.isEmpty())
        dbgCadastro->setColumns(m_definition.columns);
    // speed buttons run the actions of the definition, which exist only now
    for (const auto &[button, action] : std::as_const(m_buttons))
        if (auto *b = control<QToolButton>(button))
            if (auto *a = findChild<QAction *>(action))
                b->setDefaultAction(a);
    if (QWidget *w = control(m_definition.activeControl))
        setFocusProxy(w);
}

TfCadastro::~TfCadastro() = default;

QColor TfCadastro::infoColor()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QAction *TfCadastro::declaredAction(const ActionDefinition &action)
{
    QAction *a = newAction(action.name, action.caption, action.shortcut);
    a->setToolTip(action.hint.isEmpty() ? action.caption : action.hint);
    if (action.image >= 0)
        a->setIcon(ilVelto(action.image));
    return a;
}

void TfCadastro::buildActions()
{
    const auto acao = [this](const char *nome, const QString &texto, int imagem, void (TfCadastro::*h)()) {
        QAction *a = newAction(QLatin1String(nome), texto, {}, [this, h] { (this->*h)(); });
        if (imagem >= 0)
            a->setIcon(ilVelto(imagem));
        return a;
    };
    aClonar = acao("aClonar", QStringLiteral("Clonar"), int(Image::Clone), &TfCadastro::aClonarExecute);
    aImportar = acao("aImportar", QStringLiteral("Importar..."), int(Image::Import), &TfCadastro::aImportarExecute);
    aExportar = acao("aExportar", QStringLiteral("Exportar..."), int(Image::Export), &TfCadastro::aExportarExecute);
    aRelatorio = acao("aRelatorio", QStringLiteral("Relatório..."), int(Image::Report), &TfCadastro::aRelatorioExecute);
    aAplicar = acao("aAplicar", QStringLiteral("&Aplicar"), -1, &TfCadastro::aAplicarExecute);
    aCancelar = acao("aCancelar", QStringLiteral("Cancela&r"), -1, &TfCadastro::aCancelarExecute);
    aDeletarTodos = acao("aDeletarTodos", QStringLiteral("Deletar Todos..."), int(Image::DeleteAll),
                         &TfCadastro::aDeletarTodosExecute);
    aPesquisar = acao("aPesquisar", QStringLiteral("Pe&squisar"), -1, &TfCadastro::aPesquisarExecute);
    aContar = acao("aContar", QStringLiteral("Conta&r"), -1, &TfCadastro::aContarExecute);
    aPesquisa = acao("aPesquisa", QStringLiteral("F9"), -1, &TfCadastro::aPesquisaExecute);
    aPesquisa->setToolTip(QStringLiteral("Pesquisa"));
    aPesquisa->setShortcut(QKeySequence(Qt::Key_F9));
    addAction(aPesquisa);
    // the register's own commands; the window binds their handlers
    for (const ActionDefinition &action : std::as_const(m_definition.actions))
        declaredAction(action);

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
    // Commands that would make a change the user is denied stay off.
    onUpdate(aClonar, [this, comLinhas] { return comLinhas() && m_cds->canInsert(); });
    onUpdate(aDeletarTodos, [this, comLinhas] { return comLinhas() && m_cds->canDelete(); });
    onUpdate(aImportar, [this] { return !m_cds || m_cds->canInsert(); });
    onUpdate(aAplicar, [this] { return hasPendingChanges(); });
    onUpdate(aCancelar, [this] { return hasPendingChanges(); });
    onUpdate(aPesquisar, [this] { return aPesquisarUpdate(); });
    onUpdate(aPesquisa, [] { return bool(savedSearchFactory()); });
}

void TfCadastro::serveCommand(QAction *action, std::function<void()> handler, bool needsRows)
{
    if (!handler) {
        // nothing serves it yet: off, and no update turns it on
        action->setEnabled(false);
        return;
    }
    onExecute(action, std::move(handler));
    if (needsRows)
        onUpdate(action, [this] { return m_cds && m_cds->isActive() && !m_cds->isEmpty(); });
}

std::function<TfCadastro *()> &TfCadastro::savedSearchFactory()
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

// ---- state ----

QWidget *TfCadastro::firstField() const
{
    const auto typedInto = [](QWidget *w) {
        if (!w || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            return false;
        const auto *e = qobject_cast<QLineEdit *>(w);
        return !e || !e->isReadOnly();
    };
    if (QWidget *w = control(m_definition.activeControl); typedInto(w))
        return w;
    for (const FormField &f : m_definition.fields)
        if (QWidget *w = control(f.name); typedInto(w))
            return w;
    return nullptr;
}

// What the clerk types next goes into the new row, not to the button that made it.
void TfCadastro::focusNewRow()
{
    if (pcCadastro->currentWidget() == tsLista) {
        dbgCadastro->setFocus(Qt::OtherFocusReason);
        return;
    }
    pcCadastro->setCurrentWidget(tsFormulario);
    // as when tabbing into it: what the new row took from the one before is selected, so
    // typing replaces it and Enter keeps it
    if (QWidget *w = firstField())
        w->setFocus(Qt::TabFocusReason);
}

bool TfCadastro::hasPendingChanges() const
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

bool TfCadastro::askToApply()
{
    if (!hasPendingChanges())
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
        restrictDataSet(*m_cds);
    rbFiltro->setChecked(true);
    clearFilters();
    if (m_cds) {
        // A preset code reloads the dataset, but never over changes the user did not settle.
        if (Codigo > 0 && askToApply()) {
            m_cds->close();
            open(m_definition.SelectPesquisa, {{QStringLiteral("CODIGO"), Codigo}});
        } else if (!m_cds->isActive()) {
            open(m_definition.SelectNenhum, {});
        } else if (isPick() && pcCadastro->currentWidget() == tsLista && !hasPendingChanges()) {
            rereadRows();
        }
    }
    // A window shown modally (a pick) is activated before its controls can take the focus:
    // without this nothing the clerk types would land anywhere. On the list page the keys go
    // to the list's current row, not to a field of the hidden form.
    const QWidget *focus = focusWidget();
    if (pcCadastro->currentWidget() == tsLista && (!focus || !focus->isVisible()))
        dbgCadastro->setFocus(Qt::OtherFocusReason);
    else if (!focus)
        if (QWidget *w = control(m_definition.activeControl) ? control(m_definition.activeControl) : firstField())
            w->setFocus(Qt::OtherFocusReason);
    if (falha)
        std::rethrow_exception(falha);
}

void TfCadastro::closeEvent(QCloseEvent *event)
{
    // Cancel, or an apply that failed, keeps the window open with every change.
    if (!askToApply()) {
        event->ignore();
        return;
    }
    // the rows read so far stay with the dataset; the read of the rest ends with the window
    if (m_cds)
        m_cds->stopLoading();
    TfBase::closeEvent(event);
}

void TfCadastro::showAsLookup(TfCadastro *window, int code)
{
    std::unique_ptr<TfCadastro> owner(window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Codigo = code;
    // the pick has no owner, so nothing hands the keyboard back to the window that asked
    const QPointer<QWidget> caller = QApplication::activeWindow();
    window->ShowModal();
    owner.reset();
    if (caller && caller->isVisible())
        caller->activateWindow();
}

// ---- search ----

bool TfCadastro::aPesquisarUpdate() const
{
    if (rbTodos->isChecked())
        return true;
    if (rbPersonalizada->isChecked())
        return cbPersonalizada->currentIndex() >= 0;
    if (rbFiltro->isChecked())
        for (const ActiveFilter &f : m_filters)
            if (f.filled && f.filled())
                return true;
    return false;
}

QString TfCadastro::savedSearchCommand(const QString &sql) const
{
    return personalizedCommand(m_definition.SelectTodos, sql);
}

QString TfCadastro::buildCommand(QVariantMap &parameters) const
{
    if (rbPersonalizada->isChecked()) {
        const QVariant id = cbPersonalizada->currentData();
        const QString texto = QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID");
        const auto r = m_searchTransaction ? dmA->Pesquisar(texto, {id}, *m_searchTransaction) : dmA->Pesquisar(texto, {id});
        // a saved search deleted meanwhile lists every row
        const QString sql = r->isEmpty() ? QString() : r->field(0).asString();
        return savedSearchCommand(sql);
    }
    if (rbFiltro->isChecked()) {
        // a table only some conditions read is joined, once, only when one of them is used
        QString juncoes;
        for (const ActiveFilter &f : m_filters)
            if (!f.join.isEmpty() && f.filled && f.filled() && !juncoes.contains(f.join))
                juncoes += f.join;
        QString condicao;
        for (const ActiveFilter *f : filtersInConditionOrder()) {
            const bool usar = f->filled && f->filled();
            AdicionarCondicao(usar, condicao, f->condition);
            if (usar && !f->parameter.isEmpty())
                parameters.insert(f->parameter, f->value());
            if (usar && f->single && f->single())
                AdicionarCondicao(true, condicao, f->equality);
        }
        return selectWith(juncoes) + condicao;
    }
    return m_definition.SelectTodos;
}

QString TfCadastro::selectWith(const QString &joins) const
{
    // the register the filters in use lead to; with two, the server is left to choose
    const QStringList *leads = nullptr;
    for (const ActiveFilter &f : m_filters) {
        if (f.leads.isEmpty() || !f.filled || !f.filled())
            continue;
        if (leads && *leads != f.leads)
            return m_definition.SelectTodos + joins;
        leads = &f.leads;
    }
    if (!leads)
        return m_definition.SelectTodos + joins;
    // the same lead is searched again and again: its text is rewritten once
    if (!m_ledSelect || m_ledSelect->leads != *leads) {
        QString select = m_definition.SelectTodos;
        QString front;
        for (const QString &join : *leads) {
            Q_ASSERT(select.contains(join + u' '));
            select.remove(join + u' ');
            // "+ 0" leaves the key's index out of the join from the rows before; an outer join to
            // the register is an inner one, as its conditions refuse rows without it
            QString led = join;
            led.replace(QLatin1String(" = "), QLatin1String(" + 0 = "));
            if (led.startsWith(QLatin1String("LEFT ")))
                led.remove(0, 5);
            front += led + u' ';
        }
        // right after the main table: the server cannot start a search across an outer join
        qsizetype at = select.indexOf(QLatin1String("JOIN "), select.indexOf(QLatin1String("FROM ")));
        if (at < 0)
            at = select.size();
        else if (select.mid(at - 5, 5) == QLatin1String("LEFT "))
            at -= 5;
        select.insert(at, front);
        m_ledSelect = LedSelect{*leads, select, at + front.size()};
    }
    QString select = m_ledSelect->select;
    return select.insert(m_ledSelect->joinsAt, joins);
}

QList<const TfCadastro::ActiveFilter *> TfCadastro::filtersInConditionOrder() const
{
    QList<const ActiveFilter *> ordered;
    for (const ActiveFilter &f : m_filters)
        ordered << &f;
    const QStringList &order = m_definition.conditionOrder;
    if (order.isEmpty())
        return ordered;
    const auto rank = [&order](const ActiveFilter *f) {
        const qsizetype i = f->control ? order.indexOf(f->control->objectName()) : -1;
        return i < 0 ? order.size() : i;
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&rank](const ActiveFilter *a, const ActiveFilter *b) { return rank(a) < rank(b); });
    return ordered;
}

void TfCadastro::open(const QString &sql, const QVariantMap &parameters, Reading reading,
                      std::unique_ptr<fb::Transaction> transaction)
{
    Provider &dsp = dmA->provedor(*m_cds);
    dsp.clearParams();
    dsp.setSql(sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        dsp.setParam(it.key(), it.value());
    // a search only reads, whatever a saved search's text asks for
    if (reading == Reading::InSlices)
        dmA->abrirEmPartes(*m_cds, std::move(transaction));
    else
        dmA->Abrir(*m_cds, fb::Transaction::Access::ReadOnly);
}

void TfCadastro::aPesquisarExecute()
{
    if (!m_cds)
        return;
    // The common start: unsorted rows, and the user settles pending changes first. The row
    // being edited is settled as by any move. Rows the search goes on to read anew lose their
    // sort as the dataset closes; only a search stopped here sorts them back.
    m_cds->checkBrowseMode();
    const bool ordenado = !m_cds->isNaturalOrder() || !m_cds->indexName().isEmpty();
    dbgCadastro->clearSortMarks();
    if (!askToApply()) {
        if (ordenado)
            m_cds->setIndexName(QString());
        return;
    }

    const auto espera = waitCursor();
    {
        // the grid and the form hear of the search once, when its first rows are there (or
        // the search failed and the dataset stays closed)
        m_cds->disableControls();
        const auto ouvir = qScopeGuard([this] { m_cds->enableControls(); });
        m_cds->close();   // a filter that fails to convert leaves no rows of the previous search
        m_cds->setIndexName(QString());
        QVariantMap parametros;
        // a saved search's text and its rows are read in one read-only transaction
        std::unique_ptr<fb::Transaction> leitura;
        if (rbPersonalizada->isChecked())
            leitura = std::make_unique<fb::Transaction>(dmA->sqlcPrincipal, fb::Transaction::Access::ReadOnly);
        m_searchTransaction = leitura.get();
        const auto esquecer = qScopeGuard([this] { m_searchTransaction = nullptr; });
        const QString sql = buildCommand(parametros);
        open(sql, parametros, Reading::InSlices, std::move(leitura));
    }
    pcCadastro->setCurrentWidget(tsLista);
}

void TfCadastro::aContarExecute()
{
    rbTodos->setChecked(true);
    dmA->Contar(QStringLiteral("SELECT COUNT(ID) FROM ") + m_definition.table);
}

void TfCadastro::loadSavedSearches()
{
    QList<PesquisaSalva> lista;
    for (int i = 0; i < cbPersonalizada->count(); ++i)
        lista << PesquisaSalva{cbPersonalizada->itemText(i), cbPersonalizada->itemData(i).toInt()};
    dmA->Pesquisa(m_definition.windowName(), lista);
    cbPersonalizada->clear();
    for (const PesquisaSalva &p : std::as_const(lista))
        cbPersonalizada->addItem(p.nome, p.id);
}

void TfCadastro::aPesquisaExecute()
{
    if (!savedSearchFactory())
        return;
    std::unique_ptr<TfCadastro> janela(savedSearchFactory()());
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    if (cbPersonalizada->currentIndex() >= 0) {
        const auto r = dmA->Pesquisar(QStringLiteral("SELECT CODIGO FROM PESQUISA WHERE ID = :ID"),
                                      {cbPersonalizada->currentData()});
        if (!r->isEmpty())
            janela->Codigo = int(r->field(0).asInteger());
    }
    janela->ShowModal();
    loadSavedSearches();
    const int escolhida = cbPersonalizada->findText(dmA->NomePesquisa);
    cbPersonalizada->setCurrentIndex(escolhida >= 0 ? escolhida : (cbPersonalizada->count() ? 0 : -1));
}

// ---- editing ----

void TfCadastro::aAplicarExecute()
{
    if (!m_cds)
        return;
    const auto espera = waitCursor();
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
