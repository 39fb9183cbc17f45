/*
 * Edits the CONFIGURAR row with ID 1 through line edits, two combo boxes and four checkable menu
 * switches. The constructor builds and wires the controls. At each FormShow the base restores
 * control states, then FormCreate reads the row in with m_carregando set, so loading counts as no
 * change. The phone and CNPJ edits drop their masks on focus and get one back on leaving, chosen
 * by character count. On OK, colunas pairs each name in Colunas with a changed flag and a value;
 * only changed columns go into one UPDATE, and only after it succeeds are they copied into the
 * TdmA object and the folders checked.
 */
#include "admin/tfconfigurarsistema.h"

#include "common/documents.h"
#include "common/error.h"
#include "common/masks.h"
#include "common/messages.h"
#include "common/secret.h"
#include "common/system.h"
#include "data/tdma/tdma.h"
#include "framework/dicas.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"
#include "framework/speedbutton.h"
#include "framework/weblookupflow.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace velto;

namespace {

// The 27 two-letter codes listed in cbUF, in this order. selecionarUF finds a code by its position
// here, so a stored code absent from the list leaves the box with no selection.
const QStringList Estados{"AC", "AM", "AL", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Every column the dialog edits, in the table's order: the only names an UPDATE is built from.
const QStringList Colunas{
    "NOME_BANCA", "CONTATO", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF", "CEP",
    "FONE1", "FONE2", "FONE3", "CNPJ", "IE", "EMAIL", "SITE", "SERVIDOR_SMTP", "LOGIN", "SENHA",
    "PORTA", "SSL", "MENSAGEM1", "MENSAGEM2", "MENSAGEM3", "MENSAGEM4", "PASTA_BACKUP", "PASTA_NOTA",
    "PASTA_CE", "PASTA_DOCUMENTOS", "PASTA_CAPA", "FECHAR_NOTA", "FECHAR_CE", "DICAS", "EXPURGO"};

// Tooltip shared by the four message edits, given to each by the constructor's loop.
const QString DicaMensagem = QStringLiteral(
    "Esta mensagem será apresentada para todos os pontos\nno relatório nota, chamada encalhe, extrato conta corrente\n"
    "e extrato estoque se o campo mensagem estiver marcado.");

// A folder as typed, in the Linux form or the Windows one ("...\").
bool pastaExiste(const QString &pasta)
{
    const QString caminho = pasta.trimmed().replace(u'\\', u'/');
    // A blank entry counts as missing without asking the file system.
    return !caminho.isEmpty() && QFileInfo(caminho).isDir();
}

void avisarPasta(const QString &pasta, const QString &titulo)
{
    // Only a warning: the caller has already stored the value, and Ok merely dismisses the box.
    if (!pastaExiste(pasta))
        messages().show(Messages::Icon::Warning, titulo, pasta + QStringLiteral("\nPasta não existe."), Messages::Ok);
}

// The stored SENHA opened with this workstation's key; empty when it cannot be.
QString senhaGuardada(const QString &guardada, const QString &arquivoChave)
{
    // A value not in the encrypted form never touches the key file and goes to readStoredPassword
    // with an empty key.
    if (!secret::isEncrypted(guardada))
        return secret::readStoredPassword(guardada, {});
    try {
        // No key file means no key, and then an empty password rather than the stored encrypted
        // text in the edit.
        const std::optional<QByteArray> chave = secret::readKeyFile(arquivoChave);
        // A failed decryption gives an empty optional, which value_or turns into an empty
        // password.
        return chave ? secret::decrypt(guardada, *chave).value_or(QString()) : QString();
    } catch (const Error &) {
        // An Error from reading the key or decrypting also yields an empty password, so FormCreate
        // still fills the rest of the dialog.
        return {};
    }
}

// Text stored in the switch columns. FormCreate checks a switch only for an exact "S", so anything
// else stored, empty included, shows unchecked.
QString simNao(const QAction *a) { return a->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }

} // namespace

// One entry per column of Colunas, built by colunas() on OK: the column name, whether its control
// changed since FormCreate, and the text to write.
struct TfConfigurarSistema::Coluna
{
    QString nome;
    // Only entries with this set reach the UPDATE and the copy into TdmA.
    bool mudou;
    QString valor;
};

TfConfigurarSistema::FolderChooser &TfConfigurarSistema::folderChooser()
{
    // A function-local static, so every call returns the same object; assigning through the
    // returned reference changes what each later escolherPasta opens. The default uses
    // QFileDialog's folder chooser, whose result is empty when cancelled.
    static FolderChooser chooser = [](QWidget *parent, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, title, start);
    };
    return chooser;
}

TfConfigurarSistema::TfConfigurarSistema(QWidget *parent)
    : TfDialogo(parent)
{
    setObjectName(QStringLiteral("fConfigurarSistema"));
    setWindowTitle(QStringLiteral("Configurar Sistema"));

    // Main grid of six columns: labels in column 0 and edits spanning columns 1 to 5; linha
    // advances only on the widget that ends a row.
    auto *grid = new QGridLayout;
    int linha = 0;
    // Creates the edit, stores it through the member reference and returns it, so one call fills
    // the member and can feed rotulo directly. The limit is also what sizes the edit's width
    // further down.
    const auto edit = [this](QLineEdit *&e, const char *name, int limite, const QString &dica = {}) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->setMaxLength(limite);
        if (!dica.isEmpty())
            e->setToolTip(dica);
        return e;
    };
    // The buddy takes the focus when the label's & mnemonic is pressed, e.g. Alt+N for "&Nome
    // Banca".
    const auto rotulo = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };
    // the lookups and folder pickers beside the edits: clicked, never a stop of Tab
    const auto botao = [this](QAction *a) { return speedButton(this, QStringLiteral("sbt") + a->objectName().mid(1), a); };

    grid->addWidget(rotulo(QStringLiteral("&Nome Banca"), edit(eNomeBanca, "eNomeBanca", 40)), linha, 0);
    grid->addWidget(eNomeBanca, linha++, 1, 1, 5);
    grid->addWidget(rotulo(QStringLiteral("Con&tato"), edit(eContato, "eContato", 30)), linha, 0);
    grid->addWidget(eContato, linha++, 1, 1, 5);
    grid->addWidget(rotulo(QStringLiteral("Ende&reço"), edit(eEndereco, "eEndereco", 40)), linha, 0);
    grid->addWidget(eEndereco, linha, 1, 1, 3);
    grid->addWidget(edit(eNumero, "eNumero", 5), linha, 4, Qt::AlignLeft);
    // Address row: eEndereco over columns 1 to 3, eNumero left-aligned in 4 and eComplemento in 5.
    // Only this last call moves to the next row.
    grid->addWidget(edit(eComplemento, "eComplemento", 30), linha++, 5);
    grid->addWidget(rotulo(QStringLiteral("&Bairro"), edit(eBairro, "eBairro", 20)), linha, 0);
    grid->addWidget(eBairro, linha++, 1, 1, 5);
    grid->addWidget(rotulo(QStringLiteral("Ci&dade"), edit(eCidade, "eCidade", 30)), linha, 0);
    grid->addWidget(eCidade, linha, 1, 1, 2);
    cbUF = new QComboBox(this);
    cbUF->setObjectName(QStringLiteral("cbUF"));
    cbUF->addItems(Estados);
    cbUF->setMaxVisibleItems(int(Estados.size()));
    // Starts with no state selected. The change signal is connected only further down, so nothing
    // here counts as an edit.
    cbUF->setCurrentIndex(-1);
    grid->addWidget(cbUF, linha, 3);
    // Eight characters is the CEP without its mask; FormCreate then puts the mask on.
    grid->addWidget(edit(meCEP, "meCEP", 8), linha, 4, Qt::AlignLeft);
    aCEP->setToolTip(QStringLiteral("Pesquisa CEP"));
    grid->addWidget(botao(aCEP), linha++, 5, Qt::AlignLeft);

    auto *fones = new QHBoxLayout;
    // Each phone edit takes up to 11 raw characters and is watched by eventFilter, which strips
    // its mask on focus and restores it on leaving.
    for (auto [e, name, caption] : {std::tuple{&meFone1, "meFone1", "&Fone 1"}, std::tuple{&meFone2, "meFone2", "F&one 2"},
                                    std::tuple{&meFone3, "meFone3", "Fon&e 3"}}) {
        fones->addWidget(rotulo(QString::fromUtf8(caption), edit(*e, name, 11)));
        fones->addWidget(*e);
        bindFormKeyPress(*e);
        (*e)->installEventFilter(this);
    }
    fones->addStretch(1);
    grid->addLayout(fones, linha++, 0, 1, 6);

    grid->addWidget(rotulo(QStringLiteral("CNP&J"), edit(meCNPJ, "meCNPJ", 14, QStringLiteral("Digite somente os números do cnpj ou cpf"))), linha, 0);
    meCNPJ->installEventFilter(this);
    // While meCNPJ has no mask (meCNPJEnter removes it), typed letters become upper case and the
    // cursor stays in place. setText clears the modified flag, so it is set again or OK would not
    // save the change.
    connect(meCNPJ, &QLineEdit::textEdited, this, [this](const QString &t) {
        // textEdited fires only for typing, so the setText below does not re-enter this handler.
        if (meCNPJ->inputMask().isEmpty() && t != t.toUpper()) {
            const int pos = meCNPJ->cursorPosition();
            meCNPJ->setText(t.toUpper());
            meCNPJ->setModified(true);
            meCNPJ->setCursorPosition(pos);
        }
    });
    // The "..." lookup beside meCNPJ, run through aCNPJExecute.
    aCNPJ = newAction(QStringLiteral("aCNPJ"), QStringLiteral("..."), {}, [this] { aCNPJExecute(); });
    aCNPJ->setToolTip(QStringLiteral("Pesquisar CNPJ"));
    auto *documento = new QHBoxLayout;   // the lookup right beside the number
    documento->addWidget(meCNPJ);
    documento->addWidget(botao(aCNPJ));
    documento->addStretch(1);
    grid->addLayout(documento, linha, 1, 1, 3);
    grid->addWidget(rotulo(QStringLiteral("&IE"), edit(eIE, "eIE", 14)), linha, 4);
    bindFormKeyPress(eIE);
    grid->addWidget(eIE, linha++, 5, Qt::AlignLeft);

    grid->addWidget(rotulo(QStringLiteral("E&mail"), edit(eEmail, "eEmail", 100,
        QStringLiteral("Este email deve ser do mesmo provedor do servidor \nSMTP, pois quando enviar um email, este será o email \n"
                       "do remetente da mensagem, por exemplo, se o servidor \nSMTP for smtp.provedor.com.br, o email "
                       "deve ser\nbanca@provedor.com.br"))), linha, 0);
    grid->addWidget(eEmail, linha++, 1, 1, 5);
    grid->addWidget(rotulo(QStringLiteral("&Site"), edit(eSite, "eSite", 100)), linha, 0);
    grid->addWidget(eSite, linha++, 1, 1, 5);
    // Addresses of the four members, so each loop pass fills its member through a reference.
    QLineEdit **mensagens[] = {&eMensagem1, &eMensagem2, &eMensagem3, &eMensagem4};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *&e = *mensagens[i];
        // The name's temporary bytes live until the end of this statement, which is long enough
        // because the name is copied into the object's name; i = 0 gives "eMensagem1".
        edit(e, QStringLiteral("eMensagem%1").arg(i + 1).toLatin1().constData(), 100, DicaMensagem);
        // The digit after & is the mnemonic, so Alt+1 to Alt+4 reach the four messages.
        grid->addWidget(rotulo(QStringLiteral("Mensagem &%1").arg(i + 1), e), linha, 0);
        grid->addWidget(e, linha++, 1, 1, 5);
    }
    corpo()->addLayout(grid);

    auto *smtp = new QGroupBox(QStringLiteral("Servidor SMTP"), this);
    auto *gs = new QGridLayout(smtp);
    gs->addWidget(rotulo(QStringLiteral("Ser&vidor"), edit(eServidorSMTP, "eServidorSMTP", 50,
        QStringLiteral("O seu provedor vai fornecedor o nome do servidor SMTP.\nO campo email acima deve ser configurado "
                       "com um email deste servidor.\nExemplo:\nsmtp.gmail.com\nsmtp.office365.com\nsmtp.mail.yahoo.com\n"
                       "smtp.uol.com.br\nsmtp.terra.com.br\nsmtp.bol.com.br\nsmtp.provedor.com.br"))), 0, 0);
    gs->addWidget(eServidorSMTP, 0, 1);
    gs->addWidget(rotulo(QStringLiteral("Lo&gin"), edit(eLogin, "eLogin", 50, QStringLiteral("banca@provedor.com.br\nbanca"))), 1, 0);
    gs->addWidget(eLogin, 1, 1);
    gs->addWidget(rotulo(QStringLiteral("Sen&ha"), edit(eSenha, "eSenha", 50)), 2, 0);
    // Hidden as typed. FormCreate puts the decrypted stored value here, and OK encrypts it again
    // before writing.
    eSenha->setEchoMode(QLineEdit::Password);
    gs->addWidget(eSenha, 2, 1);
    gs->addWidget(rotulo(QStringLiteral("&Porta"), edit(ePorta, "ePorta", 10, QStringLiteral("25\n587"))), 3, 0);
    bindFormKeyPress(ePorta);
    gs->addWidget(ePorta, 3, 1);
    cbSSL = new QComboBox(this);
    cbSSL->setObjectName(QStringLiteral("cbSSL"));
    // Editable, so the box can hold nothing or a typed digit. What is saved is the edit text, at
    // most one character, not the chosen item.
    cbSSL->setEditable(true);
    cbSSL->addItems({"0", "1", "2", "3"});
    cbSSL->lineEdit()->setMaxLength(1);
    cbSSL->setToolTip(QStringLiteral("Conexão segura\nNão preencher se não requer conexão segura\n0 sslvSSLv2\n"
                                     "1 sslvSSLv23\n2 sslvSSLv3\n3 sslvTLSv1"));
    bindFormKeyPress(cbSSL->lineEdit());
    gs->addWidget(rotulo(QStringLiteral("SSL"), cbSSL), 4, 0);
    gs->addWidget(cbSSL, 4, 1);

    auto *pastas = new QGroupBox(QStringLiteral("Pasta"), this);
    auto *gp = new QGridLayout(pastas);
    // Builds one row of the Pasta group: the edit, its label, and a "..." action whose button
    // opens escolherPasta on that edit.
    const auto pasta = [&](QLineEdit *&e, QAction *&a, const char *name, const char *action, const QString &caption,
                           const QString &dica, int row) {
        // For action "aPastaNota", mid(6) drops "aPasta" and the title becomes "Pasta Nota".
        edit(e, name, 100, dica);
        // titled as the warning about that folder is
        const QString title = QStringLiteral("Pasta ") + QLatin1StringView(action).mid(6);
        // e refers to the member pointer itself, so the handler reaches the edit through the
        // member at click time.
        a = newAction(QLatin1StringView(action), QStringLiteral("..."), {}, [this, &e, title] { escolherPasta(e, title); });
        gp->addWidget(rotulo(caption, e), row, 0);
        gp->addWidget(e, row, 1);
        gp->addWidget(botao(a), row, 2);
    };
    pasta(ePastaBackup, aPastaBackup, "ePastaBackup", "aPastaBackup", QStringLiteral("Bac&kup"),
          QStringLiteral("Pasta para salvar o arquivo de backup.\n/home/banca/Velto/Backup/"), 0);
    pasta(ePastaNota, aPastaNota, "ePastaNota", "aPastaNota", QStringLiteral("Nota"),
          QStringLiteral("Pasta para salvar nota:\n/home/banca/Velto/Nota/"), 1);
    pasta(ePastaCE, aPastaCE, "ePastaCE", "aPastaCE", QStringLiteral("CE"),
          QStringLiteral("Pasta para salvar CE:\n/home/banca/Velto/CE/"), 2);
    pasta(ePastaDocumentos, aPastaDocumentos, "ePastaDocumentos", "aPastaDocumentos", QStringLiteral("Doc&umentos"),
          QStringLiteral("Pasta para salvar documentos:\n/home/banca/Velto/Documentos/\nSe não preencher, vai salvar na pasta:\n"
                         "Meus Documentos\\Velto"), 3);
    pasta(ePastaCapa, aPastaCapa, "ePastaCapa", "aPastaCapa", QStringLiteral("C&apa"),
          QStringLiteral("Pasta para salvar arquivo *.jpg da capa.\nPode ser uma pasta local ou da rede.\n"
                         "/home/banca/Velto/Capa/\n/mnt/servidor/Velto/Capa/"), 4);

    auto *grupos = new QHBoxLayout;
    grupos->addWidget(smtp);
    grupos->addWidget(pastas);
    corpo()->addLayout(grupos);

    // Each edit as wide as what it holds: its length, or the digits of a masked number.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->parent() == this || e->parent() == smtp || e->parent() == pastas)
            fitEdit(e, {std::min(e->maxLength(), MaxEditChars), false});
    // The masked edits are refit with fixed widths after the loop above sized them from their raw
    // limits of 8 and 11.
    for (auto [e, digitos] : {std::pair{meCEP, 9}, std::pair{meFone1, 15}, std::pair{meFone2, 15},
                              std::pair{meFone3, 15}})
        fitEdit(e, {digitos, true});
    fitEdit(meCNPJ, {18, false});   // a CNPJ with its punctuation

    // The pop-up menu: the route and the four switches.
    onExecute(aRota, [this] { aRotaExecute(); });
    onExecute(aCEP, [this] { aCEPExecute(); });
    // Each switch sets its own Mudou flag when the user triggers it. setChecked in FormCreate does
    // not trigger the action, and FormCreate clears the flags anyway.
    const auto chave = [this](QAction *&a, const char *name, const QString &caption, bool &mudou) {
        a = newAction(QLatin1StringView(name), caption, {}, [&mudou] { mudou = true; });
        a->setCheckable(true);
    };
    chave(aFecharNota, "aFecharNota", QStringLiteral("Fechar Nota"), MudouFecharNota);
    chave(aFecharCE, "aFecharCE", QStringLiteral("Fechar Chamada Encalhe"), MudouFecharCE);
    chave(aDicas, "aDicas", QStringLiteral("Dicas"), MudouDicas);
    chave(aExpurgo, "aExpurgo", QStringLiteral("Expurgo"), MudouExpurgo);
    // The route comes first, then, after a separator, the four switches in the order they are
    // written.
    pmBase->addAction(aRota);
    pmBase->addSeparator();
    pmBase->addActions({aFecharNota, aFecharCE, aDicas, aExpurgo});

    // Changes made while FormCreate runs are ignored through m_carregando. Once set, the flag
    // stays set until FormCreate clears it, so choosing the old state back still counts.
    connect(cbUF, &QComboBox::currentIndexChanged, this, [this] { MudouUF = MudouUF || !m_carregando; });
    connect(cbSSL, &QComboBox::editTextChanged, this, [this] { MudouSSL = MudouSSL || !m_carregando; });

    // Explicit Tab order over 32 controls, ending at the OK and Cancel buttons; the loop links
    // each to the next, 31 links in all, and the picker buttons take no part.
    QWidget *const ordem[] = {eNomeBanca, eContato, eEndereco, eNumero, eComplemento, eBairro, eCidade, cbUF,
                              meCEP, meFone1, meFone2, meFone3, meCNPJ, eIE, eEmail, eSite, eMensagem1,
                              eMensagem2, eMensagem3, eMensagem4, eServidorSMTP, eLogin, eSenha, ePorta, cbSSL,
                              ePastaBackup, ePastaNota, ePastaCE, ePastaDocumentos, ePastaCapa, bOK, bCancelar};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TfConfigurarSistema::FormShow()
{
    // The saved control states come first; the database then decides what the controls hold.
    TfDialogo::FormShow();
    FormCreate();
    // The first field takes the focus once the row is loaded.
    eNomeBanca->setFocus();
}

void TfConfigurarSistema::FormCreate()
{
    // Marks the load so the UF and SSL handlers ignore the changes it makes.
    m_carregando = true;
    // The guard's destructor clears the mark on every way out, an exception from the query
    // included, so the handlers are never left muted.
    struct Fim { bool &b; ~Fim() { b = false; } } fim{m_carregando};

    // One query for all 34 columns, built from Colunas so reading and writing use the same names.
    const auto cds = dmA->Pesquisar(QStringLiteral("SELECT ") + Colunas.join(QStringLiteral(", "))
                                    + QStringLiteral(" FROM CONFIGURAR WHERE ID = 1"));
    // Without the row, every control gets empty text and the warning at the end is shown; OK would
    // then find no row to update.
    const bool linha = !cds->isEmpty();
    const auto texto = [&](const char *coluna) {
        return linha ? cds->fieldByName(QLatin1StringView(coluna)).asString() : QString();
    };
    // The plain text columns. The masked, combo, password and switch columns are set one by one
    // below.
    const std::pair<QLineEdit *, const char *> edits[] = {
        {eNomeBanca, "NOME_BANCA"}, {eContato, "CONTATO"}, {eEndereco, "ENDERECO"}, {eNumero, "NUMERO"},
        {eComplemento, "COMPLEMENTO"}, {eBairro, "BAIRRO"}, {eCidade, "CIDADE"}, {eIE, "IE"},
        {eEmail, "EMAIL"}, {eSite, "SITE"}, {eServidorSMTP, "SERVIDOR_SMTP"}, {eLogin, "LOGIN"},
        {ePorta, "PORTA"}, {eMensagem1, "MENSAGEM1"}, {eMensagem2, "MENSAGEM2"}, {eMensagem3, "MENSAGEM3"},
        {eMensagem4, "MENSAGEM4"}, {ePastaBackup, "PASTA_BACKUP"}, {ePastaNota, "PASTA_NOTA"},
        {ePastaCE, "PASTA_CE"}, {ePastaDocumentos, "PASTA_DOCUMENTOS"}, {ePastaCapa, "PASTA_CAPA"}};
    for (const auto &[e, coluna] : edits)
        e->setText(texto(coluna));
    // An empty or unknown code leaves the box unselected.
    selecionarUF(texto("UF"));
    mascarar(meCEP, masks::Cep, texto("CEP"));
    for (auto [e, coluna] : {std::pair{meFone1, "FONE1"}, std::pair{meFone2, "FONE2"}, std::pair{meFone3, "FONE3"}}) {
        const QString fone = texto(coluna);
        // Ten characters get Phone10, eleven get Phone11, and any other length gets no mask, so a
        // stored "12345678" is shown raw.
        mascarar(e, fone.size() == 10 ? masks::Phone10 : fone.size() == 11 ? masks::Phone11 : QStringView(), fone);
    }
    const QString documento = texto("CNPJ");
    // Eleven characters take the CPF mask and fourteen the CNPJ mask; other lengths are shown raw.
    mascarar(meCNPJ, documento.size() == 11 ? masks::Cpf : documento.size() == 14 ? masks::Cnpj : QStringView(),
             documento);
    // The SSL text is shown as stored, even if it is not one of the items.
    cbSSL->setEditText(texto("SSL"));
    // The stored password is opened with the workstation's key file, and is empty when it cannot
    // be.
    eSenha->setText(senhaGuardada(texto("SENHA"), dmA->ArquivoChave));
    aFecharNota->setChecked(texto("FECHAR_NOTA") == u"S");
    aFecharCE->setChecked(texto("FECHAR_CE") == u"S");
    aDicas->setChecked(texto("DICAS") == u"S");
    aExpurgo->setChecked(texto("EXPURGO") == u"S");
    // setText has already left every line edit unmodified. These flags are the counterparts for
    // the combos and switches, clearing whatever an earlier showing left.
    MudouUF = MudouFecharNota = MudouFecharCE = MudouDicas = MudouExpurgo = MudouSSL = false;
    if (!linha)
        messages().show(Messages::Icon::Warning, QStringLiteral("Configurar Sistema"),
                        QStringLiteral("A configuração do sistema não foi encontrada no banco de dados."), Messages::Ok);
}

// Keeps letters and digits only: mask literals, punctuation and blanks go, so "12.345-678" gives
// "12345678". Letters stay, as meCNPJ accepts them.
QString TfConfigurarSistema::semMascara(const QLineEdit *edit)
{
    QString out;
    for (QChar c : edit->text())
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

// The mask goes on before the text, so the value is laid into the new mask; an empty mask removes
// any. setText also clears the modified flag, which callers restore where needed.
void TfConfigurarSistema::mascarar(QLineEdit *edit, QStringView mask, const QString &value)
{
    edit->setInputMask(mask.isEmpty() ? QString() : masks::toInputMask(mask));
    edit->setText(value);
}

void TfConfigurarSistema::selecionarUF(const QString &uf)
{
    // indexOf gives -1 for a missing code, which clears the selection.
    cbUF->setCurrentIndex(int(Estados.indexOf(uf)));
}

bool TfConfigurarSistema::eventFilter(QObject *watched, QEvent *event)
{
    // meFone1, meFone2 and meFone3 share one enter handler and one exit handler.
    const bool fone = watched == meFone1 || watched == meFone2 || watched == meFone3;
    if ((fone || watched == meCNPJ) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A box or menu taking the focus for a moment is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Entering strips the mask; leaving masks a phone again and validates meCNPJ. When
            // meCNPJExit throws, guard returns false and the focus is sent back to meCNPJ on the
            // next pass of the event loop, after the current focus change has finished.
            if (event->type() == QEvent::FocusIn)
                fone ? meFone1Enter(edit) : meCNPJEnter();
            else if (fone)
                meFone1Exit(edit);
            else if (!guard([this] { meCNPJExit(); }))
                QTimer::singleShot(0, meCNPJ, [this] { meCNPJ->setFocus(); });
        }
    }
    // The filter never consumes an event; every one also goes to the base.
    return TfDialogo::eventFilter(watched, event);
}

void TfConfigurarSistema::meFone1Enter(QLineEdit *edit)
{
    // setText inside mascarar clears the modified flag, so it is saved here and put back; merely
    // entering an edit does not mark it changed.
    const bool mudou = edit->isModified();
    mascarar(edit, {}, semMascara(edit));
    // The unmasked edit holds up to 11 characters, the longest phone.
    edit->setMaxLength(11);
    edit->setModified(mudou);
}

void TfConfigurarSistema::meFone1Exit(QLineEdit *edit)
{
    // Nine characters stay unmasked, ten take Phone10, and eleven take Phone11.
    const QString fone = semMascara(edit);
    mascarar(edit, fone.size() == 10 ? masks::Phone10 : fone.size() == 11 ? masks::Phone11 : QStringView(), fone);
    // Marked modified on every exit, so a phone edit that had the focus is written on OK even with
    // the same digits.
    edit->setModified(true);
}

void TfConfigurarSistema::meCNPJEnter()
{
    // Entering must not mark the document changed, so the flag survives the unmasking.
    const bool mudou = meCNPJ->isModified();
    mascarar(meCNPJ, {}, semMascara(meCNPJ));
    // Fourteen characters, the CNPJ length; eleven suffice for a CPF.
    meCNPJ->setMaxLength(14);
    meCNPJ->setModified(mudou);
}

void TfConfigurarSistema::meCNPJExit()
{
    // The mask goes on before the check, so an invalid number stays in the edit, formatted, when
    // the error is thrown. Twelve characters, say, stay raw and fail, while a blank edit passes.
    const QString documento = semMascara(meCNPJ).toUpper();
    if (documento.size() == 11) {
        mascarar(meCNPJ, masks::Cpf, documento);
        if (!ValidarCPF(documento))
            throw Error(QStringLiteral("CPF inválido"));
    } else if (documento.size() == 14) {
        mascarar(meCNPJ, masks::Cnpj, documento);
        if (!ValidarCNPJ(documento))
            throw Error(QStringLiteral("CNPJ inválido"));
    } else {
        mascarar(meCNPJ, {}, documento);
        if (!documento.isEmpty())
            throw Error(QStringLiteral("Digite 11 dígitos para CPF ou 14 para CNPJ"));
    }
    // Reached only for a valid CPF or CNPJ, or for a blank edit.
    meCNPJ->setModified(true);
}

void TfConfigurarSistema::escolherPasta(QLineEdit *edit, const QString &title)
{
    // Only an existing folder is offered as the start; a typed path that does not exist opens the
    // chooser at its default.
    const QString atual = edit->text().trimmed().replace(u'\\', u'/');
    QString pasta = folderChooser()(this, title, pastaExiste(atual) ? atual : QString());
    // Cancelled: the edit keeps its text and stays unmodified.
    if (pasta.isEmpty())
        return;
    // Saved folders end in a slash: picking "/home/banca/Velto/Nota" stores
    // "/home/banca/Velto/Nota/".
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    edit->setText(pasta);
    edit->setModified(true);
}

void TfConfigurarSistema::aRotaExecute()
{
    // An unselected state goes as empty text, and the CEP as digits only.
    AbrirMapa(eEndereco->text(), eNumero->text(), eCidade->text(), cbUF->currentIndex() < 0 ? QString() : cbUF->currentText(),
              semMascara(meCEP));
}

void TfConfigurarSistema::aCEPExecute()
{
    // The lookup takes the CEP digits; an empty result changes nothing.
    const auto achado = confirmPostalCode(semMascara(meCEP), this);
    if (!achado)
        return;
    for (auto [e, valor] : {std::pair{eEndereco, achado->street}, std::pair{eBairro, achado->district},
                            std::pair{eCidade, achado->city}}) {
        // Only non-empty values overwrite, so a result without a street leaves eEndereco as typed.
        if (!valor.isEmpty()) {
            e->setText(valor);
            e->setModified(true);
        }
    }
    if (!achado->state.isEmpty()) {
        selecionarUF(achado->state);
        // Set directly, since selecting the state already shown emits no index change.
        MudouUF = true;
    }
}

void TfConfigurarSistema::aCNPJExecute()
{
    const auto achado = confirmCompany(semMascara(meCNPJ).trimmed(), CompanyCuts::Settings, this);
    if (!achado)
        return;
    for (auto [e, valor] : {std::pair{eEndereco, achado->street}, std::pair{eNumero, achado->number},
                            std::pair{eComplemento, achado->complement}, std::pair{eBairro, achado->district},
                            std::pair{eCidade, achado->city}}) {
        if (!valor.isEmpty()) {
            // Each value is cut to its edit's limit: a 45-character street keeps its first 40 in
            // eEndereco.
            e->setText(valor.left(e->maxLength()));
            e->setModified(true);
        }
    }
    if (!achado->state.isEmpty()) {
        selecionarUF(achado->state);
        MudouUF = true;
    }
    if (!achado->postalCode.isEmpty()) {
        // The CEP is masked the way FormCreate masks it and marked for saving.
        mascarar(meCEP, masks::Cep, achado->postalCode);
        meCEP->setModified(true);
    }
}

// Builds one Coluna per name in Colunas, pairing by position with valores, so both lists must keep
// the same order; the static_assert checks only that there are 34 values.
QList<TfConfigurarSistema::Coluna> TfConfigurarSistema::colunas() const
{
    // A line edit's entry pairs its modified flag with the value to write.
    const auto e = [](const QLineEdit *edit, QString valor) { return std::pair{edit->isModified(), std::move(valor)}; };
    const auto texto = [&](const QLineEdit *edit) { return e(edit, edit->text()); };
    // Masked edits are saved as letters and digits only.
    const auto digitos = [&](const QLineEdit *edit) { return e(edit, semMascara(edit)); };
    // Folder paths are saved without surrounding blanks.
    const auto aparado = [&](const QLineEdit *edit) { return e(edit, edit->text().trimmed()); };
    const std::pair<bool, QString> valores[] = {
        texto(eNomeBanca), texto(eContato), texto(eEndereco), texto(eNumero), texto(eComplemento),
        texto(eBairro), texto(eCidade), {MudouUF, cbUF->currentIndex() < 0 ? QString() : cbUF->currentText()},
        digitos(meCEP), digitos(meFone1), digitos(meFone2), digitos(meFone3), digitos(meCNPJ), texto(eIE),
        texto(eEmail), texto(eSite), texto(eServidorSMTP), texto(eLogin), texto(eSenha), texto(ePorta),
        {MudouSSL, cbSSL->currentText()}, texto(eMensagem1), texto(eMensagem2), texto(eMensagem3),
        texto(eMensagem4), texto(ePastaBackup), aparado(ePastaNota), aparado(ePastaCE), aparado(ePastaDocumentos),
        aparado(ePastaCapa), {MudouFecharNota, simNao(aFecharNota)}, {MudouFecharCE, simNao(aFecharCE)},
        {MudouDicas, simNao(aDicas)}, {MudouExpurgo, simNao(aExpurgo)}};
    static_assert(std::size(valores) == 34);
    QList<Coluna> out;
    for (int i = 0; i < Colunas.size(); ++i)
        out.append({Colunas.at(i), valores[i].first, valores[i].second});
    return out;
}

void TfConfigurarSistema::aOKExecute()
{
    // The base's OK handling runs first; if it throws, nothing below runs and nothing is written.
    TfDialogo::aOKExecute();
    // Keeping expurgo needs an explicit Yes. Any other answer unchecks it and marks it changed, so
    // "N" is written.
    if (aExpurgo->isChecked()
        && messages().show(Messages::Icon::Question, QStringLiteral("Expurgo Ativado"),
                           QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada encalhe e "
                                          "movimento.\n\nManter expurgo ativado?"),
                           Messages::Yes | Messages::No)
               != Messages::Yes) {
        aExpurgo->setChecked(false);
        MudouExpurgo = true;
    }

    // Only names of the fixed list go into the statement; every value is a parameter.
    QList<Coluna> mudadas;
    // Only changed columns go on, in the order of Colunas.
    for (Coluna &c : colunas())
        if (c.mudou)
            mudadas.append(c);
    QStringList sets;
    QVariantList valores;
    for (const Coluna &c : std::as_const(mudadas)) {
        // Each assignment names the column and binds a parameter of the same name, e.g. "EMAIL =
        // :EMAIL".
        sets << c.nome + QStringLiteral(" = :") + c.nome;
        // The password is encrypted before binding; every other value goes as the controls give
        // it.
        valores << (c.nome == u"SENHA" ? dmA->CifrarSenhaSMTP(c.valor) : c.valor);
    }
    // With nothing changed no statement runs, yet the dicas and expurgo settings below are still
    // applied and the dialog closes.
    if (!sets.isEmpty()) {
        const qint64 gravadas = dmA->sqlcPrincipal.execute(
            QStringLiteral("UPDATE CONFIGURAR SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = 1"),
            valores);
        // Zero rows means the row is missing. The throw keeps the dialog open and leaves TdmA
        // untouched.
        if (gravadas == 0)
            throw Error(QStringLiteral("Não salvou a configuração: a configuração do sistema não foi encontrada no banco de dados."));
    }

    // Stored: this workstation takes the values at once.
    TdmA &dm = *dmA;
    // Only changed columns are copied; columns without a case here live in the table only.
    for (const Coluna &c : std::as_const(mudadas)) {
        const QString &n = c.nome;
        if (n == u"NOME_BANCA") dm.NomeBanca = c.valor;
        else if (n == u"EMAIL") dm.Email = c.valor;
        else if (n == u"SERVIDOR_SMTP") dm.ServidorSMTP = c.valor;
        else if (n == u"LOGIN") dm.ServidorSMTPLogin = c.valor;
        else if (n == u"SENHA") dm.SenhaSMTPGravada(c.valor);
        else if (n == u"PORTA") dm.Porta = c.valor;
        else if (n == u"SSL") dm.SSL = c.valor;
        else if (n == u"PASTA_NOTA") dm.PastaNota = c.valor;
        else if (n == u"PASTA_CE") dm.PastaCE = c.valor;
        else if (n == u"PASTA_DOCUMENTOS")
            dm.PastaDocumentos = c.valor.isEmpty() ? defaultDocumentsFolder() : c.valor;
        else if (n == u"PASTA_CAPA") dm.PastaCapa = c.valor;
        else if (n == u"FECHAR_NOTA") dm.FecharNota = aFecharNota->isChecked();
        else if (n == u"FECHAR_CE") dm.FecharCE = aFecharCE->isChecked();
    }
    // Applied whether or not they changed.
    setDicas(aDicas->isChecked());
    dm.Expurgo = aExpurgo->isChecked();

    // A missing folder is only a warning: the settings are kept.
    for (const Coluna &c : std::as_const(mudadas)) {
        // Warnings come after storing, one per changed folder column. The backup folder is tested
        // as typed and the others as held in TdmA, so a blank documents entry tests the default
        // folder.
        const QString &n = c.nome;
        if (n == u"PASTA_BACKUP") avisarPasta(c.valor, QStringLiteral("Pasta Backup"));
        else if (n == u"PASTA_NOTA") avisarPasta(dm.PastaNota, QStringLiteral("Pasta Nota"));
        else if (n == u"PASTA_CE") avisarPasta(dm.PastaCE, QStringLiteral("Pasta CE"));
        else if (n == u"PASTA_DOCUMENTOS") {
            makeDefaultDocumentsFolder(dm.PastaDocumentos);   // the default is made; a named one tested
            avisarPasta(dm.PastaDocumentos, QStringLiteral("Pasta Documentos"));
        }
        else if (n == u"PASTA_CAPA") avisarPasta(dm.PastaCapa, QStringLiteral("Pasta Capa"));
    }
    // Reached only when nothing above threw.
    setModalResultQuietly(mrOk);
}
