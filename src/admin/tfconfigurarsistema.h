#pragma once

#include "framework/tfdialogo.h"

#include <functional>

class QComboBox;
class QLineEdit;

// "Configurar Sistema": the shop's settings row (CONFIGURAR, ID 1). The controls are filled
// from the database at every show, after the saved control states, so the database wins. OK
// writes only what changed, in one UPDATE with every value a parameter; only when that
// succeeded are the values copied into TdmA and the dialog closed.
class TfConfigurarSistema : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfConfigurarSistema(QWidget *parent = nullptr);

    QLineEdit *eNomeBanca, *eContato, *eEndereco, *eNumero, *eComplemento, *eBairro, *eCidade;
    QComboBox *cbUF;
    QLineEdit *meCEP, *meFone1, *meFone2, *meFone3, *meCNPJ, *eIE, *eEmail, *eSite;
    QLineEdit *eServidorSMTP, *eLogin, *eSenha, *ePorta;
    QComboBox *cbSSL;
    QLineEdit *eMensagem1, *eMensagem2, *eMensagem3, *eMensagem4;
    QLineEdit *ePastaBackup, *ePastaNota, *ePastaCE, *ePastaDocumentos, *ePastaCapa;

    QAction *aCNPJ;
    QAction *aFecharNota, *aFecharCE, *aDicas, *aExpurgo;
    QAction *aPastaBackup, *aPastaNota, *aPastaCE, *aPastaDocumentos, *aPastaCapa;

    // The folder chooser of the pickers: the folder picked, empty when cancelled. Tests
    // replace it.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &title, const QString &start)>;
    static FolderChooser &folderChooser();

    // Entering and leaving the phone and document edits (bound to their focus).
    void meFone1Enter(QLineEdit *edit);
    void meFone1Exit(QLineEdit *edit);
    void meCNPJEnter();
    void meCNPJExit();   // throws velto::Error for a wrong CPF or CNPJ

    // The text of a masked edit without the mask's literals.
    static QString semMascara(const QLineEdit *edit);

protected:
    void FormShow() override;
    void aOKExecute() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Coluna;
    QList<Coluna> colunas() const;

    void FormCreate();   // loads the row into the controls
    void aCEPExecute();
    void aCNPJExecute();
    void aRotaExecute();
    void escolherPasta(QLineEdit *edit, const QString &title);
    void selecionarUF(const QString &uf);
    static void mascarar(QLineEdit *edit, QStringView mask, const QString &value);

    bool m_carregando = false;
    bool MudouUF = false;
    bool MudouFecharNota = false;
    bool MudouFecharCE = false;
    bool MudouDicas = false;
    bool MudouExpurgo = false;
    bool MudouSSL = false;
};
