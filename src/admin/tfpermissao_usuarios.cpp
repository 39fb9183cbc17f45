// The rights window's commands on the server's users: insert, password, delete, synchronise
// and clone. Server users go through the security service only; passwords never leave the
// dialog except in the service request.
#include "admin/arvorepermissao.h"
#include "admin/nomeusuario.h"
#include "admin/tfpermissao.h"
#include "admin/tfusuario.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

using namespace velto;

namespace {

const QString Sysdba = QString::fromLatin1(rights::Administrator);
const QString TituloInserir = QStringLiteral("Inserir Usuário");

struct Credencial
{
    QString usuario;
    QString senha;
};

// The name and password asked with TfUsuario; a given name is shown and cannot be changed.
std::optional<Credencial> pedirUsuario(const QString &titulo, const QString &nomeDado = {})
{
    TfUsuario d;
    d.setWindowTitle(titulo);
    if (!nomeDado.isEmpty()) {
        d.eUsuario->setText(nomeDado);
        d.eUsuario->setEnabled(false);
    }
    if (d.ShowModal() != TfBase::mrOk)
        return std::nullopt;
    return Credencial{nomeDado.isEmpty() ? d.Usuario() : nomeDado, d.eSenha->text()};
}

QString nomeInvalido(const QString &nome)
{
    return QStringLiteral("Nome de usuário inválido: %1").arg(nome);
}

} // namespace

void TfPermissao::criarAcoesUsuario(QMenu *mUsuario)
{
    aUsuarioInserir = newAction(QStringLiteral("aUsuarioInserir"), QStringLiteral("Inserir..."), {},
                               [this] { aUsuarioInserirExecute(); });
    aUsuarioAlterarSenha = newAction(QStringLiteral("aUsuarioAlterarSenha"), QStringLiteral("Alterar Senha..."), {},
                                    [this] { aUsuarioAlterarSenhaExecute(); });
    aUsuarioDeletar = newAction(QStringLiteral("aUsuarioDeletar"), QStringLiteral("Deletar..."), {},
                               [this] { aUsuarioDeletarExecute(); });
    aUsuarioSincronizar = newAction(QStringLiteral("aUsuarioSincronizar"), QStringLiteral("Sincronizar"), {},
                                   [this] { aUsuarioSincronizarExecute(); });
    for (QAction *a : {aUsuarioInserir, aUsuarioAlterarSenha, aUsuarioDeletar, aUsuarioSincronizar})
        mUsuario->addAction(a);

    // aUsuarioInserirUpdate, aUsuarioDeletarUpdate; the server refuses what the others may not do
    onUpdate(aUsuarioInserir, [] { return dmA && dmA->Usuario == Sysdba; });
    onUpdate(aUsuarioAlterarSenha, [this] { return !cbUsuario->currentText().isEmpty(); });
    onUpdate(aUsuarioDeletar, [this] {
        const QString nome = cbUsuario->currentText();
        return dmA && dmA->Usuario == Sysdba && !nome.isEmpty() && nome != Sysdba;
    });
}

void TfPermissao::recarregar(const QString &selecionar)
{
    preencherUsuarios(selecionar);
    if (cbUsuario->currentIndex() < 0 && cbUsuario->count() > 0)
        cbUsuario->setCurrentIndex(0);
    Carregar();
}

void TfPermissao::ComandoUsuario(const std::function<std::optional<QString>()> &comando)
{
    std::optional<QString> selecionar;
    try {
        selecionar = comando();
    } catch (...) {
        // What the server did before the failure shows in the list; boxes changed and not
        // yet applied stay as they are.
        try {
            if (m_pendente)
                preencherUsuarios(m_usuarioLista);
            else
                recarregar(m_usuarioLista);
        } catch (...) {
        }
        throw;
    }
    if (selecionar)
        recarregar(*selecionar);
}

void TfPermissao::CriarUsuario(const QString &usuario, const QString &senha, const QString &permite)
{
    if (!rights::isValidUserName(usuario))
        throw Error(nomeInvalido(usuario));
    // Checked before the server user exists, so none is left without his rights row.
    if (!dmA->Pesquisar(QStringLiteral("SELECT ID FROM PERMISSAO WHERE USUARIO = :USUARIO"), {usuario})->isEmpty())
        throw Error(QStringLiteral("Permissão já cadastrada"));
    dmA->UsuarioInserir(usuario, senha);
    try {
        InserirPermissao(usuario, permite);
    } catch (...) {
        try {
            dmA->UsuarioDeletar(usuario);
        } catch (...) {
        }
        throw;
    }
}

void TfPermissao::aUsuarioInserirExecute()
{
    if (!dmA || dmA->Usuario != Sysdba)
        return;
    const auto novo = pedirUsuario(TituloInserir);
    if (!novo || !askToApply())
        return;
    ComandoUsuario([&]() -> std::optional<QString> {
        CriarUsuario(novo->usuario, novo->senha, QString(rights::PermissionLength, u'N'));
        return novo->usuario;
    });
}

void TfPermissao::aUsuarioAlterarSenhaExecute()
{
    const QString nome = cbUsuario->currentText();
    if (nome.isEmpty())
        return;
    const auto novo = pedirUsuario(QStringLiteral("Alterar Senha Usuário"), nome);
    if (!novo)
        return;
    dmA->UsuarioAlterarSenha(nome, novo->senha);
    // the rights shown, and any box not yet applied, stay as they are
    preencherUsuarios(nome);
}

void TfPermissao::aUsuarioDeletarExecute()
{
    const QString nome = cbUsuario->currentText();
    if (!dmA || dmA->Usuario != Sysdba || nome.isEmpty() || nome == Sysdba)
        return;
    if (!messages().confirm(QStringLiteral("Deletar"),
                            QStringLiteral("Usuário: ") + nome + QStringLiteral("\n\nDeletar usuário?")))
        return;
    ComandoUsuario([&]() -> std::optional<QString> {
        // privileges and rights row first: a failure never leaves them to a later namesake
        DeletarPermissao();
        dmA->UsuarioDeletar(nome);
        return QString();
    });
}

void TfPermissao::aUsuarioSincronizarExecute()
{
    if (!askToApply())
        return;
    ComandoUsuario([]() -> std::optional<QString> {
        QStringList servidor;
        dmA->PesquisarUsuario(servidor);
        QStringList faltam;
        const auto linhas = dmA->Pesquisar(QStringLiteral("SELECT DISTINCT USUARIO FROM PERMISSAO"));
        for (linhas->first(); !linhas->eof(); linhas->next()) {
            const QString nome = linhas->field(0).asString().trimmed();
            if (!nome.isEmpty() && !servidor.contains(nome, Qt::CaseInsensitive))
                faltam.append(nome);
        }
        // The administrator types each initial password; none is made up from the name.
        for (const QString &nome : faltam) {
            if (!rights::isValidUserName(nome))
                throw Error(nomeInvalido(nome));
            const auto novo = pedirUsuario(TituloInserir, nome);
            if (!novo)
                break;
            dmA->UsuarioInserir(nome, novo->senha);
        }
        return QString();
    });
}

void TfPermissao::aClonarExecute()
{
    if (m_usuario.isEmpty() || cbUsuario->currentText() == Sysdba)
        return;
    // The rights as shown, with the changes not yet applied.
    DataSet &cds = dmA->cdsPermissao;
    if (cds.isActive() && cds.isEditing())
        cds.post();
    QString permite = cds.fieldByName(QStringLiteral("PERMITE")).asString();
    if (permite.size() < rights::PermissionLength)
        permite += QString(rights::PermissionLength - permite.size(), u'S');
    QList<int> marcados;
    const QList<QTreeWidgetItem *> nos = Nos();
    for (int i = 0; i < nos.size(); ++i)
        if (Estado(nos.at(i)) == CaixaMarcada)
            marcados.append(i);

    const auto novo = pedirUsuario(TituloInserir);
    if (!novo)
        return;
    ComandoUsuario([&]() -> std::optional<QString> {
        CriarUsuario(novo->usuario, novo->senha, permite);
        return novo->usuario;
    });
    if (m_usuario != novo->usuario)
        return;
    // The same tree: the source's ticked boxes by position, granted to the new user.
    const QList<QTreeWidgetItem *> novos = Nos();
    for (int i : marcados)
        definirEstado(novos.at(i), CaixaMarcada);
    m_pendente = true;
    habilitarAplicar(true);
    aAplicarExecute();
}
