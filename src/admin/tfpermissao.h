#pragma once

#include "framework/tfbase.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <QTreeWidget>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace velto::rights {
struct Preset;
}

// The rights tree: a box before each right, toggled only by a click that began on the box.
class PermissionTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit PermissionTree(QWidget *parent = nullptr);

    // Where the box of `item` is drawn, in viewport coordinates (empty without a box).
    QRect boxRect(QTreeWidgetItem *item) const;

signals:
    // A mouse press, and whether it fell on a node's box.
    void pressed(bool onBox);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The action rights and SQL privileges of one server user at a time.
class TfPermissao : public TfBase
{
    Q_OBJECT

public:
    // Node codes besides the action codes.
    enum { CodigoPrivilegio = -2, CodigoColuna = -3 };
    // Box states.
    enum { SemCaixa = 0, CaixaVazia = 1, CaixaMarcada = 2 };

    explicit TfPermissao(QWidget *parent = nullptr);
    ~TfPermissao() override;

    PermissionTree *tvPermissao;
    QLabel *lUsuario;
    QComboBox *cbUsuario;
    QPushButton *bAplicar;
    QPushButton *bCancelar;

    QAction *aAplicar;
    QAction *aCancelar;
    QAction *aUsuario;
    QAction *aUsuarioInserir;
    QAction *aUsuarioAlterarSenha;
    QAction *aUsuarioDeletar;
    QAction *aUsuarioSincronizar;
    QAction *aPermissao;
    QAction *aPermissaoInserir;
    QAction *aPermissaoDeletar;
    QAction *aPermissaoTodos;
    QAction *aClonar;

    // Node data.
    static int Codigo(const QTreeWidgetItem *node);
    static int Estado(const QTreeWidgetItem *node);
    static QString Relacao(const QTreeWidgetItem *node);
    QTreeWidgetItem *NoMenu(int codigo) const;
    QTreeWidgetItem *NoTabela(const QString &relacao, const QString &legenda) const;
    // Every node of the tree in tree order.
    QList<QTreeWidgetItem *> Nos() const;

    // The user whose rights are shown ("" when none is loaded).
    QString UsuarioCarregado() const { return m_usuario; }
    bool hasPendingChanges() const;

    void cbUsuarioSelect();
    void aAplicarExecute();
    void aCancelarExecute();
    void aPermissaoInserirExecute();
    void aPermissaoDeletarExecute();
    void aPermissaoTodosExecute();
    void aPresetExecute(const velto::rights::Preset &preset);

    // The server's users (tfpermissao_usuarios.cpp).
    void aUsuarioInserirExecute();
    void aUsuarioAlterarSenhaExecute();
    void aUsuarioDeletarExecute();
    void aUsuarioSincronizarExecute();
    void aClonarExecute();

    // The rights row of a user (with "Permissão já cadastrada" when there is one), and the
    // removal of the selected user's row and privileges; the users window uses both too.
    void InserirPermissao(const QString &usuario, const QString &permite);
    void DeletarPermissao();

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void MontarArvore();
    void montarMenu();
    void criarAcoes();
    void criarAcoesUsuario(QMenu *mUsuario);
    // Creates the server user and his rights row; no server user is left without one.
    void CriarUsuario(const QString &usuario, const QString &senha, const QString &permite);
    // Runs a user command and then loads the user list again, also when the command failed:
    // the command returns the user to select ("" the first), or nothing when it was given up.
    void ComandoUsuario(const std::function<std::optional<QString>()> &comando);
    void recarregar(const QString &selecionar);
    void preencherUsuarios(const QString &selecionar);
    void Carregar();                 // steps after the question: the rights of cbUsuario's user
    void esvaziar();                 // every box empty, tree collapsed and disabled
    void tvPermissaoClick(const QModelIndex &index);
    void definirEstado(QTreeWidgetItem *node, int estado);
    void MarcarPermissao(QTreeWidgetItem *node);
    void gravarPermite(int codigo, QChar valor);
    void habilitarAplicar(bool ligado);
    bool askToApply();         // false: the user cancelled, or the apply failed
    bool podeMarcarEmLote(const QTreeWidgetItem *node) const;

    QTreeWidgetItem *m_menu = nullptr;
    QTreeWidgetItem *m_tabela = nullptr;
    QHash<QTreeWidgetItem *, int> m_carregado;   // box states as loaded
    QString m_usuario;
    QString m_usuarioLista;   // the name the list showed when the rights were loaded
    bool m_pendente = false;
    bool ClicouStateIcon = false;
};

// The one open instance; reset when it is freed.
extern QPointer<TfPermissao> fPermissao;
