#include "admin/tfpermissao.h"

#include "admin/arvorepermissao.h"
#include "admin/nomeusuario.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/sqlquerytext.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/errorguard.h"
#include "framework/ilvelto.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace velto;

// Null again once the window it points to is destroyed, as QPointer guarantees.
QPointer<TfPermissao> fPermissao;

namespace {

// Each node's code: above 0 it is a 1-based position in PERMITE, 0 marks the roots and the
// relation nodes, and CodigoPrivilegio or CodigoColuna mark the table rights. Only codes below 0
// ever become GRANT or REVOKE statements.
constexpr int CodigoRole = Qt::UserRole;
// The relation name, set on privilege and column nodes so they need not look at their parents.
constexpr int RelacaoRole = Qt::UserRole + 1;
// Length of a full PERMITE text: the size of a new row and the width gravarPermite pads to.
constexpr int PermiteLength = rights::PermissionLength;

// Shared by Carregar and InserirPermissao; the user is always a bound parameter.
const QString SelectPermissao = QStringLiteral("SELECT ID, USUARIO, PERMITE FROM PERMISSAO WHERE USUARIO = :USUARIO");
// The administrator's name, compared with cbUsuario's text. Carregar loads no rights row for him,
// and the Permissão menu is off while he is chosen.
const QString Sysdba = QString::fromLatin1(rights::Administrator);

// The delegate's own view of an item, to find where it draws the box.
class Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

// The privilege letters of the server's table by node caption, in the tree's order.
struct Privilegio
{
    const char *legenda;
    const char *letra;    // RDB$PRIVILEGE
    const char *sql;      // GRANT/REVOKE keyword
};
// These captions must equal the ones MontarArvore gives the privilege nodes, since privilegio
// finds an entry by caption; Alterar pairs letter U with UPDATE.
constexpr Privilegio Privilegios[] = {
    {"Consultar", "S", "SELECT"},
    {"Inserir", "I", "INSERT"},
    {"Alterar", "U", "UPDATE"},
    {"Deletar", "D", "DELETE"},
};

// Linear search over the four entries; null for any other caption, such as a column's name.
const Privilegio *privilegio(const QString &legenda)
{
    for (const Privilegio &p : Privilegios)
        if (legenda == QLatin1StringView(p.legenda))
            return &p;
    return nullptr;
}

QString legendaDaLetra(QChar letra)
{
    switch (letra.unicode()) {
    case 'C': return QStringLiteral("Consultar");
    case 'I': return QStringLiteral("Inserir");
    case 'A': return QStringLiteral("Alterar");
    default: return {};
    }
}

} // namespace

// ---- the tree ----

PermissionTree::PermissionTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvPermissao"));
    setHeaderHidden(true);
    setIndentation(20);
    // Captions cannot be edited; the nodes are only read and checked.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The subclass above, so boxRect can reach its initStyleOption.
    setItemDelegate(new Delegate(this));
}

QRect PermissionTree::boxRect(QTreeWidgetItem *item) const
{
    // Boxless items get an empty rectangle, which contains no point, so a press on them never
    // counts as on a box.
    if (!item || !item->data(0, Qt::CheckStateRole).isValid())
        return {};
    const QModelIndex index = indexFromItem(item);
    // Rebuilds the option the delegate paints with: the view's defaults, the item's visual rect,
    // then the item's own data. The style then gives the check indicator's place inside it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<Delegate *>(itemDelegate())->initStyleOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void PermissionTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(pos);
    // Emitted before the base handles the press, so ClicouStateIcon is set before the click that
    // follows the release.
    emit pressed(item && boxRect(item).contains(pos));
    QTreeWidget::mousePressEvent(event);
}

void PermissionTree::keyPressEvent(QKeyEvent *event)
{
    // Boxes change with the mouse only.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        // Ignored instead of handled, so the view's own Space handling never runs and the key goes
        // on to the parent.
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- the window ----

TfPermissao::TfPermissao(QWidget *parent)
    : TfBase(parent)
{
    setObjectName(QStringLiteral("fPermissao"));
    setWindowTitle(QStringLiteral("Permissão"));
    resize(520, 600);

    tvPermissao = new PermissionTree(this);
    tvPermissao->setContextMenuPolicy(Qt::NoContextMenu);   // the window's menu shows through

    auto *pInferior = new QWidget(this);
    pInferior->setObjectName(QStringLiteral("pInferior"));
    // With cbUsuario as buddy, Alt+U moves the focus to the user list.
    lUsuario = new QLabel(QStringLiteral("&Usuário"), pInferior);
    lUsuario->setObjectName(QStringLiteral("lUsuario"));
    cbUsuario = new QComboBox(pInferior);
    cbUsuario->setObjectName(QStringLiteral("cbUsuario"));
    // Only names from the server's list can be chosen.
    cbUsuario->setEditable(false);
    cbUsuario->setMaxVisibleItems(30);
    cbUsuario->setMinimumContentsLength(20);
    lUsuario->setBuddy(cbUsuario);
    bAplicar = new QPushButton(QStringLiteral("&Aplicar"), pInferior);
    bAplicar->setObjectName(QStringLiteral("bAplicar"));
    bCancelar = new QPushButton(QStringLiteral("Cancela&r"), pInferior);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));

    auto *bottom = new QHBoxLayout(pInferior);
    bottom->addWidget(lUsuario);
    bottom->addWidget(cbUsuario, 1);
    bottom->addWidget(bAplicar);
    bottom->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvPermissao, 1);
    layout->addWidget(pInferior);

    // The actions come first, since criarAcoes wires the buttons to them.
    criarAcoes();
    montarMenu();

    // The press records whether it hit a box; the clicked signal after it reads and clears that,
    // so only a click starting on a box toggles.
    connect(tvPermissao, &PermissionTree::pressed, this, [this](bool onBox) { ClicouStateIcon = onBox; });
    // guard catches anything the toggle throws.
    connect(tvPermissao, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { guard([&] { tvPermissaoClick(index); }); });
    // activated fires for user choices only, not for setCurrentIndex, so the index changes made
    // inside cbUsuarioSelect do not re-enter it.
    connect(cbUsuario, &QComboBox::activated, this, [this] { guard([this] { cbUsuarioSelect(); }); });

    // The user list and the tree are built once, here; showing the window again only reloads
    // rights.
    FormCreate();
}

TfPermissao::~TfPermissao()
{
    // The dataset is closed only while dmA is still set.
    if (dmA)
        dmA->cdsPermissao.close();
}

void TfPermissao::criarAcoes()
{
    aAplicar = newAction(QStringLiteral("aAplicar"), QStringLiteral("&Aplicar"), {}, [this] { aAplicarExecute(); });
    aCancelar = newAction(QStringLiteral("aCancelar"), QStringLiteral("Cancela&r"), {}, [this] { aCancelarExecute(); });
    // Ties a button to an action: clicking triggers the action, and the button's enabled state
    // follows the action's from then on.
    const auto segue = [](QPushButton *botao, QAction *acao) {
        connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
        connect(acao, &QAction::changed, botao, [botao, acao] { botao->setEnabled(acao->isEnabled()); });
        botao->setEnabled(acao->isEnabled());
    };
    segue(bAplicar, aAplicar);
    segue(bCancelar, aCancelar);
}

void TfPermissao::montarMenu()
{
    QMenu *mUsuario = pmBase->addMenu(QStringLiteral("Usuário"));
    // The submenu's own action gets the object name.
    aUsuario = mUsuario->menuAction();
    aUsuario->setObjectName(QStringLiteral("aUsuario"));
    criarAcoesUsuario(mUsuario);

    QMenu *mPermissao = pmBase->addMenu(QStringLiteral("Permissão"));
    aPermissao = mPermissao->menuAction();
    aPermissao->setObjectName(QStringLiteral("aPermissao"));
    aPermissaoInserir = newAction(QStringLiteral("aPermissaoInserir"), QStringLiteral("Inserir..."), {},
                                 [this] { aPermissaoInserirExecute(); });
    aPermissaoDeletar = newAction(QStringLiteral("aPermissaoDeletar"), QStringLiteral("Deletar..."), {},
                                 [this] { aPermissaoDeletarExecute(); });
    mPermissao->addAction(aPermissaoInserir);
    mPermissao->addAction(aPermissaoDeletar);
    mPermissao->addSeparator();

    // Presets and "Todos" need the user's rights row.
    const auto comLinha = [this] { return !m_usuario.isEmpty(); };
    // Each preset action is named by its key and captioned from the preset that rights::preset
    // returns for that key; it is enabled only while a rights row is loaded.
    const auto acaoPreset = [&](QMenu *menu, const char *acao) {
        const rights::Preset *p = rights::preset(QString::fromLatin1(acao));
        QAction *a = newAction(QString::fromLatin1(acao), QString::fromUtf8(p->caption), {},
                              [this, p] { aPresetExecute(*p); });
        onUpdate(a, comLinha);
        menu->addAction(a);
    };
    // A named submenu of Permissão holding the given presets in order.
    const auto submenu = [&](const char *legenda, const char *acao, std::initializer_list<const char *> presets) {
        QMenu *m = mPermissao->addMenu(QString::fromUtf8(legenda));
        m->menuAction()->setObjectName(QString::fromLatin1(acao));
        for (const char *p : presets)
            acaoPreset(m, p);
    };
    acaoPreset(mPermissao, "aPermissaoNecessaria");
    submenu("Nota", "aPermissaoMenuNota", {"aPermissaoNota", "aPermissaoNotaItem"});
    submenu("Encalhe", "aPermissaoMenuEncalhe", {"aPermissaoCE", "aPermissaoCEItem"});
    submenu("Cadastro", "aPermissaoMenuCadastro",
            {"aPermissaoAssunto", "aPermissaoAutor", "aPermissaoCliente", "aPermissaoFornecedor", "aPermissaoEdicao",
             "aPermissaoEditora", "aPermissaoEncomenda", "aPermissaoGenerico", "aPermissaoGrupo",
             "aPermissaoHistorico", "aPermissaoMovimento", "aPermissaoPesquisa", "aPermissaoProduto",
             "aPermissaoVenda", "aPermissaoVendedor"});
    submenu("Relatório", "aPermissaoMenuRelatorio",
            {"aPermissaoRelatorioCE", "aPermissaoRelatorioExtratoCliente", "aPermissaoRelatorioExtratoEdicao",
             "aPermissaoRelatorioTotalMovimento"});
    aPermissaoTodos = newAction(QStringLiteral("aPermissaoTodos"), QStringLiteral("Todos"), {},
                               [this] { aPermissaoTodosExecute(); });
    onUpdate(aPermissaoTodos, comLinha);
    mPermissao->addAction(aPermissaoTodos);

    aClonar = newAction(QStringLiteral("aClonar"), QStringLiteral("Clonar"), {}, [this] { aClonarExecute(); });
    aClonar->setIcon(ilVelto(1));
    // the source is the rights row shown, never SYSDBA's (who has none)
    onUpdate(aClonar, [this] { return cbUsuario->currentText() != Sysdba && !m_usuario.isEmpty(); });
    pmBase->addAction(aClonar);

    // aPermissaoUpdate
    onUpdate(aPermissao, [this] { return cbUsuario->currentText() != Sysdba; });
}

void TfPermissao::FormCreate()
{
    setWindowIcon(ilVelto(25));
    // An empty name asks for no particular selection.
    preencherUsuarios(QString());
    MontarArvore();
}

void TfPermissao::preencherUsuarios(const QString &selecionar)
{
    // The server's user names, sorted.
    QStringList usuarios;
    dmA->PesquisarUsuario(usuarios);
    usuarios.sort();
    // Refilling the box emits no signals, so no load starts.
    const QSignalBlocker quiet(cbUsuario);
    cbUsuario->clear();
    cbUsuario->addItems(usuarios);
    // A name no longer listed gives -1, clearing the selection.
    if (!selecionar.isEmpty())
        cbUsuario->setCurrentIndex(cbUsuario->findText(selecionar));
}

void TfPermissao::MontarArvore()
{
    // Wait cursor and frozen painting during the build; the guard undoes both and disables Aplicar
    // on every way out.
    cursorEspera(true);
    tvPermissao->setUpdatesEnabled(false);
    const auto fim = qScopeGuard([this] {
        tvPermissao->setUpdatesEnabled(true);
        cursorEspera(false);
        habilitarAplicar(false);
    });
    tvPermissao->clear();
    // Recorded states would point to deleted items.
    m_carregado.clear();

    // Adds a node with its code. The user-checkable flag is taken off so Qt never toggles the box
    // itself; only tvPermissaoClick does. SemCaixa leaves no check state, which Estado reads back
    // as SemCaixa.
    const auto no = [](QTreeWidgetItem *pai, const QString &legenda, int codigo, int estado,
                       const QString &relacao = {}) {
        auto *n = new QTreeWidgetItem(pai, {legenda});
        n->setData(0, CodigoRole, codigo);
        n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
        if (estado != SemCaixa)
            n->setCheckState(0, estado == CaixaMarcada ? Qt::Checked : Qt::Unchecked);
        if (!relacao.isEmpty())
            n->setData(0, RelacaoRole, relacao);
        return n;
    };

    // Root of the menu rights, with code 0 so it is never stored.
    m_menu = new QTreeWidgetItem(tvPermissao, {QStringLiteral("Menu")});
    m_menu->setData(0, CodigoRole, 0);
    QList<QTreeWidgetItem *> pais{m_menu};
    // pais holds the latest node at each depth: a node of depth d goes under pais[d-1] and
    // replaces everything deeper. Depths 1, 2, 2, 1 put both 2s under the first 1 and the last 1
    // under Menu.
    for (const rights::MenuNode &m : rights::menuNodes()) {
        pais.resize(m.depth);
        pais.append(no(pais.at(m.depth - 1), QString::fromUtf8(m.caption), m.code, CaixaVazia));
    }

    // Root of the table rights, with code 0.
    m_tabela = new QTreeWidgetItem(tvPermissao, {QStringLiteral("Tabela")});
    m_tabela->setData(0, CodigoRole, 0);
    const auto relacoes = dmA->Pesquisar(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$SYSTEM_FLAG "
                                                        "FROM RDB$RELATIONS "
                                                        "ORDER BY RDB$RELATION_NAME"));
    // Relations come in name order, and each gets a boxless node.
    for (relacoes->first(); !relacoes->eof(); relacoes->next()) {
        const QString relacao = relacoes->field(0).asString().trimmed();
        // isInternalRelation decides from the name and the system flag which relations are left
        // out.
        if (rights::isInternalRelation(relacao, relacoes->field(1).value()))
            continue;
        auto *r = no(m_tabela, relacao, 0, SemCaixa);
        no(r, QStringLiteral("Consultar"), CodigoPrivilegio, CaixaVazia, relacao);
        no(r, QStringLiteral("Inserir"), CodigoPrivilegio, CaixaVazia, relacao);
        auto *alterar = no(r, QStringLiteral("Alterar"), CodigoPrivilegio, CaixaVazia, relacao);
        // One query per relation for its columns, in position order, each column becoming a box
        // under Alterar.
        const auto colunas = dmA->Pesquisar(QStringLiteral("SELECT RDB$FIELD_NAME "
                                                          "FROM RDB$RELATION_FIELDS "
                                                          "WHERE RDB$RELATION_NAME = :TABELA "
                                                          "ORDER BY RDB$FIELD_POSITION"),
                                            {relacao});
        for (colunas->first(); !colunas->eof(); colunas->next())
            no(alterar, colunas->field(0).asString().trimmed(), CodigoColuna, CaixaVazia, relacao);
        // Deletar is added after the columns, keeping the order Consultar, Inserir, Alterar,
        // Deletar among the relation's children.
        no(r, QStringLiteral("Deletar"), CodigoPrivilegio, CaixaVazia, relacao);
    }
}

// ---- nodes ----

int TfPermissao::Codigo(const QTreeWidgetItem *node)
{
    // An item without a code gives 0, the value of an empty variant.
    return node->data(0, CodigoRole).toInt();
}

int TfPermissao::Estado(const QTreeWidgetItem *node)
{
    const QVariant v = node->data(0, Qt::CheckStateRole);
    // No check state at all means the node has no box.
    if (!v.isValid())
        return SemCaixa;
    // Anything but Checked, partially checked included, reads as an empty box.
    return v.toInt() == Qt::Checked ? CaixaMarcada : CaixaVazia;
}

QString TfPermissao::Relacao(const QTreeWidgetItem *node)
{
    return node->data(0, RelacaoRole).toString();
}

QList<QTreeWidgetItem *> TfPermissao::Nos() const
{
    QList<QTreeWidgetItem *> nos;
    // Pre-order walk over both branches, Menu first.
    for (QTreeWidgetItemIterator it(tvPermissao); *it; ++it)
        nos.append(*it);
    return nos;
}

QTreeWidgetItem *TfPermissao::NoMenu(int codigo) const
{
    // The iterator continues past m_menu's subtree into the following top-level items, so the walk
    // stops at m_tabela. Returns null when no menu node has the code.
    for (QTreeWidgetItemIterator it(m_menu); *it; ++it) {
        if (*it == m_tabela)
            break;
        if (Codigo(*it) == codigo)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *TfPermissao::NoTabela(const QString &relacao, const QString &legenda) const
{
    // Looks only at direct children of relation nodes, so column nodes under Alterar never match;
    // null when none does.
    for (int i = 0; i < m_tabela->childCount(); ++i) {
        QTreeWidgetItem *r = m_tabela->child(i);
        if (r->text(0) != relacao)
            continue;
        for (int j = 0; j < r->childCount(); ++j)
            if (r->child(j)->text(0) == legenda)
                return r->child(j);
    }
    return nullptr;
}

void TfPermissao::definirEstado(QTreeWidgetItem *node, int estado)
{
    // A boxless node is left as is, so a box is never added.
    if (Estado(node) != SemCaixa)
        node->setCheckState(0, estado == CaixaMarcada ? Qt::Checked : Qt::Unchecked);
}

// ---- showing, loading ----

void TfPermissao::FormShow()
{
    // An exception from the base is held until the first user is selected and loaded, then
    // rethrown.
    std::exception_ptr falha;
    try {
        TfBase::FormShow();
    } catch (...) {
        falha = std::current_exception();
    }
    // Only while no user has been loaded yet, as on the first show; later shows keep the current
    // user.
    if (cbUsuario->count() > 0 && m_usuarioLista.isEmpty()) {
        cbUsuario->setCurrentIndex(0);
        cbUsuarioSelect();
    }
    if (falha)
        std::rethrow_exception(falha);
}

bool TfPermissao::hasPendingChanges() const
{
    const DataSet &cds = dmA->cdsPermissao;
    // Pending when a click or mark set the flag, or when the cached row is open with an edit or
    // unapplied changes.
    return m_pendente || (cds.isActive() && (cds.isEditing() || cds.changeCount() > 0));
}

bool TfPermissao::askToApply()
{
    if (!hasPendingChanges())
        return true;
    // Yes applies and returns whether that succeeded. No drops the changes by closing the dataset.
    // Cancel, or closing the box, refuses.
    switch (messages().show(Messages::Icon::Question, QStringLiteral("Aplicar"), QStringLiteral("Aplicar?"),
                            Messages::Yes | Messages::No | Messages::Cancel)) {
    case Messages::Yes:
        return guard([this] { aAplicarExecute(); });
    case Messages::No:
        m_pendente = false;
        dmA->cdsPermissao.close();
        return true;
    default:
        return false;
    }
}

void TfPermissao::cbUsuarioSelect()
{
    const QString escolhido = cbUsuario->currentText();
    // activated has already changed the box's text to the new choice.
    if (!askToApply()) {
        // The previous user's rights stay shown, and so does his name.
        cbUsuario->setCurrentIndex(cbUsuario->findText(m_usuarioLista));
        return;
    }
    // Carregar reads the name from the box, so the choice is put back before loading.
    cbUsuario->setCurrentIndex(cbUsuario->findText(escolhido));
    Carregar();
}

void TfPermissao::esvaziar()
{
    // Every box is emptied and the tree collapsed and disabled, so nothing can be toggled.
    for (QTreeWidgetItem *n : Nos())
        definirEstado(n, CaixaVazia);
    tvPermissao->collapseAll();
    tvPermissao->setEnabled(false);
}

void TfPermissao::Carregar()
{
    const QString nome = cbUsuario->currentText();
    DataSet &cds = dmA->cdsPermissao;
    // The listed name is kept even for the administrator or for no name, so a refused switch can
    // return to it; m_usuario is set only once a rights row is found.
    m_usuarioLista = nome;
    m_usuario.clear();
    m_pendente = false;
    m_carregado.clear();
    habilitarAplicar(false);
    // The previous user's cached row is closed before anything is read.
    cds.close();
    if (nome.isEmpty() || nome == Sysdba) {
        // the administrator is never restricted
        esvaziar();
        updateActions();
        return;
    }

    // Painting stays frozen until the guard restores it and refreshes the actions' enabled states,
    // on every way out.
    tvPermissao->setUpdatesEnabled(false);
    const auto fim = qScopeGuard([this] {
        tvPermissao->setUpdatesEnabled(true);
        updateActions();
    });
    Provider &dsp = dmA->provedor(cds);
    dsp.setSql(SelectPermissao);
    dsp.clearParams();
    dsp.setParam(QStringLiteral("USUARIO"), nome);
    dmA->Abrir(cds);
    if (cds.isEmpty()) {
        esvaziar();
        return;
    }
    m_usuario = nome;
    tvPermissao->setEnabled(true);
    const QString permite = cds.fieldByName(QStringLiteral("PERMITE")).asString();

    // Each grant becomes "letter|relation|field" with trimmed parts. A grant on a whole table has
    // an empty field, so "S|T|" stands for SELECT on T and "U|T|C" for UPDATE of column C.
    QSet<QString> concedidos;
    const auto privilegios = dmA->Pesquisar(
        QStringLiteral("SELECT RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$USER_PRIVILEGES "
                       "WHERE RDB$USER = :USUARIO"),
        {nome});
    for (privilegios->first(); !privilegios->eof(); privilegios->next())
        concedidos.insert(privilegios->field(0).asString().trimmed() + u'|' + privilegios->field(1).asString().trimmed()
                          + u'|' + privilegios->field(2).asString().trimmed());

    for (QTreeWidgetItem *n : Nos()) {
        if (Estado(n) == SemCaixa)
            continue;
        const int codigo = Codigo(n);
        bool marcado = false;
        // With PERMITE "SN", code 1 is checked, code 2 unchecked, and code 5 checked because it
        // lies past the text.
        if (codigo > 0) {
            // a code beyond a short text is not denied
            marcado = codigo > permite.size() || permite.at(codigo - 1) == u'S';
        } else if (codigo == CodigoPrivilegio) {
            const Privilegio *p = privilegio(n->text(0));
            // Only a grant on the whole relation checks a privilege node; a column grant alone
            // leaves Alterar empty.
            marcado = p && concedidos.contains(QLatin1StringView(p->letra) + u'|' + Relacao(n) + u'|');
        } else if (codigo == CodigoColuna) {
            marcado = concedidos.contains(QStringLiteral("U|") + Relacao(n) + u'|' + n->text(0));
        }
        definirEstado(n, marcado ? CaixaMarcada : CaixaVazia);
        // The loaded state of each box, which aAplicarExecute compares against.
        m_carregado.insert(n, Estado(n));
    }
}

// ---- toggling, marking ----

void TfPermissao::tvPermissaoClick(const QModelIndex &index)
{
    // Only a click whose press landed on a box toggles; the flag is consumed at once.
    if (!ClicouStateIcon)
        return;
    ClicouStateIcon = false;
    QTreeWidgetItem *n = tvPermissao->itemFromIndex(index);
    // Boxless nodes and users without a rights row are ignored.
    if (!n || Estado(n) == SemCaixa || m_usuario.isEmpty())
        return;
    habilitarAplicar(true);
    m_pendente = true;
    const int estado = Estado(n) == CaixaMarcada ? CaixaVazia : CaixaMarcada;
    definirEstado(n, estado);
    // A menu node writes its letter into the cached row at once; table nodes are compared with
    // m_carregado only on apply.
    if (Codigo(n) > 0)
        gravarPermite(Codigo(n), estado == CaixaMarcada ? u'S' : u'N');
}

void TfPermissao::gravarPermite(int codigo, QChar valor)
{
    DataSet &cds = dmA->cdsPermissao;
    Field &f = cds.fieldByName(QStringLiteral("PERMITE"));
    QString permite = f.asString();
    // A short text is padded with S to the full length, so the positions Carregar showed as
    // checked stay allowed: "NN" at length 5 becomes "NNSSS".
    if (permite.size() < PermiteLength)
        permite += QString(PermiteLength - permite.size(), u'S');
    if (codigo > 0)
        permite[codigo - 1] = valor;
    // The change goes into the cached dataset only; aAplicarExecute writes it.
    if (!cds.isEditing())
        cds.edit();
    f.setValue(permite);
    cds.post();
}

bool TfPermissao::podeMarcarEmLote(const QTreeWidgetItem *node) const
{
    // Only reading the rights rows: whoever may write them may rewrite his own rights.
    if (Relacao(node) != QLatin1StringView(rights::RightsRelation))
        return true;
    // Within the rights relation, only its Consultar box is marked in bulk.
    return Codigo(node) == CodigoPrivilegio && node->text(0) == QStringLiteral("Consultar");
}

void TfPermissao::MarcarPermissao(QTreeWidgetItem *node)
{
    // Marking only checks and never unchecks; null, boxless and excluded nodes are skipped.
    if (!node || Estado(node) == SemCaixa || !podeMarcarEmLote(node))
        return;
    // The node becomes current as it is marked.
    tvPermissao->setCurrentItem(node);
    definirEstado(node, CaixaMarcada);
    if (Codigo(node) > 0)
        gravarPermite(Codigo(node), u'S');
    m_pendente = true;
    habilitarAplicar(true);
}

void TfPermissao::aPresetExecute(const rights::Preset &preset)
{
    if (m_usuario.isEmpty())
        return;
    // Menu codes are marked first, then each relation's letters, and the result is applied at
    // once; boxes already checked stay so.
    for (int codigo : preset.codes)
        MarcarPermissao(NoMenu(codigo));
    for (const rights::PresetGrant &g : preset.grants)
        for (QChar letra : QString::fromLatin1(g.privileges))
            MarcarPermissao(NoTabela(QString::fromLatin1(g.relation), legendaDaLetra(letra)));
    aAplicarExecute();
}

void TfPermissao::aPermissaoTodosExecute()
{
    if (m_usuario.isEmpty())
        return;
    // Every allowed box is checked, in tree order.
    for (QTreeWidgetItem *n : Nos())
        if (Estado(n) != SemCaixa && podeMarcarEmLote(n)) {
            tvPermissao->setCurrentItem(n);
            definirEstado(n, CaixaMarcada);
        }
    // also the codes no node carries
    DataSet &cds = dmA->cdsPermissao;
    if (!cds.isEditing())
        cds.edit();
    // Every position gets S, codes without a node included.
    cds.fieldByName(QStringLiteral("PERMITE")).setValue(QString(PermiteLength, u'S'));
    cds.post();
    m_pendente = true;
    habilitarAplicar(true);
    // Applied at once, like a preset.
    aAplicarExecute();
}

void TfPermissao::habilitarAplicar(bool ligado)
{
    // Aplicar and Cancelar are enabled together, and their buttons follow.
    aAplicar->setEnabled(ligado);
    aCancelar->setEnabled(ligado);
}

// ---- applying ----

namespace {

// The user's name, once the server lists it and it is a plain name, quoted for a statement.
QString usuarioParaComando(const QString &nome)
{
    // The name must pass isValidUserName and be among the server's users before it is quoted into
    // any statement; either failure throws before anything runs.
    if (!rights::isValidUserName(nome))
        throw Error(QStringLiteral("Nome de usuário inválido: %1").arg(nome));
    QStringList usuarios;
    dmA->PesquisarUsuario(usuarios);
    if (!usuarios.contains(nome))
        throw Error(QStringLiteral("Usuário não cadastrado no servidor: %1").arg(nome));
    return quoteIdentifier(nome);
}

} // namespace

void TfPermissao::aAplicarExecute()
{
    DataSet &cds = dmA->cdsPermissao;
    // A pending edit of the cached row is posted first so its changes count.
    if (cds.isActive() && cds.isEditing())
        cds.post();
    // Without a rights row there is nothing to write, so the pending state is dropped.
    if (m_usuario.isEmpty()) {
        m_pendente = false;
        habilitarAplicar(false);
        return;
    }
    // Checked before any statement is built, so a bad name runs nothing.
    const QString usuario = usuarioParaComando(m_usuario);

    // Only the boxes changed since the load.
    QStringList comandos;
    for (QTreeWidgetItem *n : Nos()) {
        const int estado = Estado(n);
        const int codigo = Codigo(n);
        // Skipped: boxless nodes, menu nodes (their changes live in PERMITE) and boxes still as
        // loaded. A node without a recorded state gets its own state as the default, so it is
        // skipped too.
        if (estado == SemCaixa || codigo >= 0 || m_carregado.value(n, estado) == estado)
            continue;
        const bool conceder = estado == CaixaMarcada;
        const QString relacao = quoteIdentifier(Relacao(n));
        QString direito;
        if (codigo == CodigoColuna) {
            // A column node grants or revokes UPDATE of that one column only.
            direito = QStringLiteral("UPDATE (%1)").arg(quoteIdentifier(n->text(0)));
        } else if (const Privilegio *p = privilegio(n->text(0))) {
            direito = QString::fromLatin1(p->sql);
        } else {
            // Any other caption produces no statement.
            continue;
        }
        // Inserir newly checked on relation T gives a GRANT INSERT ON T TO USER statement; newly
        // emptied, it gives the matching REVOKE ... FROM USER form.
        comandos.append(conceder ? QStringLiteral("GRANT %1 ON %2 TO USER %3").arg(direito, relacao, usuario)
                                 : QStringLiteral("REVOKE %1 ON %2 FROM USER %3").arg(direito, relacao, usuario));
    }

    // Wait cursor until the end, exceptions included.
    cursorEspera(true);
    const auto fim = qScopeGuard([] { cursorEspera(false); });
    // The rights row and the privileges: all or nothing.
    fb::runUnitOfWork(dmA->sqlcPrincipal, [&](fb::Transaction &transacao) {
        for (const QString &sql : comandos)
            fb::Statement(dmA->sqlcPrincipal, sql).execute(transacao);
        // The row is rewritten only when it has changes. Exactly one row must be hit; otherwise
        // the throw rolls back the statements too.
        if (cds.isActive() && cds.changeCount() > 0 && !cds.isEmpty()) {
            fb::Statement gravar(dmA->sqlcPrincipal,
                                 QStringLiteral("UPDATE PERMISSAO SET PERMITE = :PERMITE WHERE ID = :ID"));
            gravar.setValues({cds.fieldByName(QStringLiteral("PERMITE")).asString(),
                              cds.fieldByName(QStringLiteral("ID")).value()});
            gravar.execute(transacao);
            if (gravar.rowsAffected() != 1)
                throw Error(QStringLiteral("Permissão não cadastrada"));
        }
    });
    // After the commit, the cached row's changes are accepted, so hasPendingChanges no longer sees
    // them. If the unit of work threw, this is never reached and the changes stay pending.
    cds.mergeChangeLog();
    m_pendente = false;
    habilitarAplicar(false);
    // The states just written become the baseline for the next apply.
    for (QTreeWidgetItem *n : Nos())
        if (Estado(n) != SemCaixa)
            m_carregado.insert(n, Estado(n));
}

void TfPermissao::aCancelarExecute()
{
    // Changes are dropped by closing the cached row and loading the last listed user again.
    m_pendente = false;
    dmA->cdsPermissao.close();
    cbUsuario->setCurrentIndex(cbUsuario->findText(m_usuarioLista));
    Carregar();
}

// ---- the rights row ----

void TfPermissao::InserirPermissao(const QString &usuario, const QString &permite)
{
    DataSet &cds = dmA->cdsPermissao;
    // Closes any other user's cached row first.
    cds.close();
    m_pendente = false;
    Provider &dsp = dmA->provedor(cds);
    dsp.setSql(SelectPermissao);
    dsp.clearParams();
    dsp.setParam(QStringLiteral("USUARIO"), usuario);
    dmA->Abrir(cds);
    // A second row for the same user is refused.
    if (!cds.isEmpty())
        throw Error(QStringLiteral("Permissão já cadastrada"));
    cds.insert();
    cds.fieldByName(QStringLiteral("USUARIO")).setValue(usuario);
    cds.fieldByName(QStringLiteral("PERMITE")).setValue(permite);
    cds.post();
    // The new row goes to the database here.
    dmA->Aplicar(cds);
}

void TfPermissao::aPermissaoInserirExecute()
{
    const QString nome = cbUsuario->currentText();
    if (nome.isEmpty() || nome == Sysdba)
        return;
    if (!messages().confirm(QStringLiteral("Permissão"),
                            QStringLiteral("Usuário: ") + nome + QStringLiteral("\n\nInserir permissão?")))
        return;
    // A new row denies everything: PermiteLength letters N.
    InserirPermissao(nome, QString(PermiteLength, u'N'));
    // The list is refilled with the user kept selected, and his new row is loaded.
    preencherUsuarios(nome);
    Carregar();
}

void TfPermissao::DeletarPermissao()
{
    const QString nome = cbUsuario->currentText();
    // The name is checked before anything is deleted.
    const QString usuario = usuarioParaComando(nome);
    fb::Connection &c = dmA->sqlcPrincipal;
    m_pendente = false;
    dmA->cdsPermissao.close();
    // The rights row goes first. Then each statement runs on its own on the connection: REVOKE ALL
    // on every non-internal relation, then REVOKE EXECUTE on every procedure without the system
    // flag.
    c.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :USUARIO"), {nome});
    const auto relacoes = dmA->Pesquisar(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$SYSTEM_FLAG FROM RDB$RELATIONS"));
    for (relacoes->first(); !relacoes->eof(); relacoes->next()) {
        const QString relacao = relacoes->field(0).asString().trimmed();
        if (!rights::isInternalRelation(relacao, relacoes->field(1).value()))
            c.execute(QStringLiteral("REVOKE ALL ON %1 FROM USER %2").arg(quoteIdentifier(relacao), usuario));
    }
    const auto procedimentos = dmA->Pesquisar(QStringLiteral(
        "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0"));
    for (procedimentos->first(); !procedimentos->eof(); procedimentos->next())
        c.execute(QStringLiteral("REVOKE EXECUTE ON PROCEDURE %1 FROM USER %2")
                      .arg(quoteIdentifier(procedimentos->field(0).asString().trimmed()), usuario));
}

void TfPermissao::aPermissaoDeletarExecute()
{
    const QString nome = cbUsuario->currentText();
    if (nome.isEmpty() || nome == Sysdba)
        return;
    if (!messages().confirm(QStringLiteral("Permissão"),
                            QStringLiteral("Usuário: ") + nome + QStringLiteral("\n\nDeletar permissão?")))
        return;
    DeletarPermissao();
    // The same user stays selected and is reloaded, now without a row.
    preencherUsuarios(nome);
    Carregar();
}

// ---- closing ----

void TfPermissao::closeEvent(QCloseEvent *event)
{
    // Cancel at the prompt, or a failed apply, keeps the window open.
    if (!askToApply()) {
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

void TfPermissao::FormClose()
{
    TfBase::FormClose();
    // The cached row is closed after the base's closing.
    dmA->cdsPermissao.close();
}
