/*
 * A database-maintenance window with tabs for backup, restore, repair and tool commands, plus a
 * monitor tab that shows the log of whatever the server runs. FormShow lets only SYSDBA in, reads
 * the backup folder, and fills each pair of paths with the current database and a proposed backup
 * name. Backup and restore turn the form into a maintenance request and pass it to
 * executarNoServidor. That method frames the run's lines with timing, runs the request through
 * m_trabalho and then restores the busy cursor and the actions' states. Restore also detaches the
 * program's main connection around the run and reattaches it whatever the outcome.
 */
#include "admin/tfbancodados.h"

#include "admin/backupfbk.h"
#include "admin/maintenance.h"
#include "admin/monitorlog.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/dataset.h"
#include "data/firebird/error.h"
#include "data/tdma/tdma.h"
#include "framework/ilvelto.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace velto;
using Services = velto::fb::Services;

namespace {

// escolherArquivo picks one of these two filters by its banco flag; each dialog use offers exactly
// one of them.
const QString kFiltroBanco = QStringLiteral("Firebird Database (*.fdb)");
const QString kFiltroBackup = QStringLiteral("Firebird Backup (*.fbk)");

// The box is created with `page` as parent, but grupoOpcoes later moves it into its group box; the
// object name lets code find the box by name.
QCheckBox *caixa(QWidget *parent, const char *name, const char *caption)
{
    auto *cb = new QCheckBox(QString::fromUtf8(caption), parent);
    cb->setObjectName(QString::fromLatin1(name));
    return cb;
}

// Ten option boxes in two columns under "&Configuração Avançada".
QGroupBox *grupoOpcoes(QWidget *parent, const QList<QCheckBox *> &caixas)
{
    auto *grupo = new QGroupBox(QStringLiteral("&Configuração Avançada"), parent);
    auto *grade = new QGridLayout(grupo);
    // The first column gets the extra box when the count is odd. With 10 boxes, metade is 5: boxes
    // 0–4 fill rows 0–4 of column 0 and boxes 5–9 fill column 1. With the 5 repair boxes, metade
    // is 3, so column 0 holds three boxes and column 1 holds two.
    const int metade = int(caixas.size() + 1) / 2;
    for (int i = 0; i < caixas.size(); ++i) {
        caixas[i]->setParent(grupo);
        grade->addWidget(caixas[i], i % metade, i / metade);
    }
    return grupo;
}

// Leading and trailing blanks are ignored. On failure the message quotes the text as typed,
// untrimmed, and the Error ends the calling action before anything reaches the server.
int inteiro(const QString &texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return valor;
}

// The server allocates the whole cache when it opens the database: more pages than it can
// hold end its process, or leave a database no attachment can open. 131072 pages are 1 GiB
// at 8 KB pages.
constexpr int kMenorPageBuffers = 50;
constexpr int kMaiorPageBuffers = 131072;

} // namespace

// Takes the main data module's connection parameters with the database cleared; each request then
// fills its own database and file paths from the form.
fb::ConnectionParams TfBancoDados::servidor()
{
    fb::ConnectionParams p = dmA->parametrosConexao();
    p.database.clear();
    return p;
}

TfBancoDados::TfBancoDados(QWidget *parent)
    : TfBase(parent)
{
    setObjectName(QStringLiteral("fBancoDados"));
    setWindowTitle(QStringLiteral("Banco Dados"));

    // The flags are (edit, banco, salvar): the backup reads a database and writes a backup file,
    // and the restore reads a backup file and writes a database.
    aBackupOrigem = newAction(QStringLiteral("aBackupOrigem"), QStringLiteral("..."), {},
                             [this] { escolherArquivo(eBackupOrigem, true, false); });
    aBackupDestino = newAction(QStringLiteral("aBackupDestino"), QStringLiteral("..."), {},
                              [this] { escolherArquivo(eBackupDestino, false, true); });
    aRestaurarOrigem = newAction(QStringLiteral("aRestaurarOrigem"), QStringLiteral("..."), {},
                                [this] { escolherArquivo(eRestaurarOrigem, false, false); });
    aRestaurarDestino = newAction(QStringLiteral("aRestaurarDestino"), QStringLiteral("..."), {},
                                 [this] { escolherArquivo(eRestaurarDestino, true, true); });
    aBackup = newAction(QStringLiteral("aBackup"), QStringLiteral("&Backup"), {}, [this] { aBackupExecute(); });
    aRestaurar = newAction(QStringLiteral("aRestaurar"), QStringLiteral("&Restaurar"), {},
                          [this] { aRestaurarExecute(); });
    // The request is also written to the monitor at once, as a line inside the running operation's
    // log.
    aCancelar = newAction(QStringLiteral("aCancelar"), QStringLiteral("Cancelar"), {}, [this] {
        m_trabalho.cancel();
        Progress(QStringLiteral("Cancelamento pedido."));
    });
    // The button starts disabled until the first update, which enables it only while executando()
    // is true.
    aCancelar->setEnabled(false);
    // Nothing else starts while a server operation runs; only its cancelling is offered.
    for (QAction *a : {aBackupOrigem, aBackupDestino, aRestaurarOrigem, aRestaurarDestino, aBackup, aRestaurar})
        onUpdate(a, [this] { return !executando(); });
    onUpdate(aCancelar, [this] { return executando(); });

    // A single dialog serves all four pickers; escolherArquivo resets its title, filter, suffix
    // and modes before each use, so these initial settings are overwritten.
    odBancoDados = new QFileDialog(this);
    odBancoDados->setObjectName(QStringLiteral("odBancoDados"));
    odBancoDados->setOption(QFileDialog::DontUseNativeDialog);
    odBancoDados->setWindowTitle(QStringLiteral("Arquivo de Backup"));
    odBancoDados->setDefaultSuffix(QStringLiteral("fbk"));

    pcBancoDados = new QTabWidget(this);
    pcBancoDados->setObjectName(QStringLiteral("pcBancoDados"));
    tsBackup = montarBackup();
    tsRestaurar = montarRestaurar();
    // This must run before montarReparar and montarFerramentas: those pages build buttons with
    // botaoDaAcao, which reads aReparar, aClose and the other tool actions.
    criarAcoesFerramentas();
    tsReparar = montarReparar();
    tsFerramentas = montarFerramentas();
    tsMonitor = montarMonitor();
    pcBancoDados->addTab(tsBackup, ilVelto(49), QStringLiteral("&Backup"));
    pcBancoDados->addTab(tsRestaurar, ilVelto(50), QStringLiteral("&Restaurar"));
    pcBancoDados->addTab(tsReparar, ilVelto(22), QStringLiteral("R&eparar"));
    pcBancoDados->addTab(tsFerramentas, ilVelto(51), QStringLiteral("&Ferramentas"));
    pcBancoDados->addTab(tsMonitor, ilVelto(52), QStringLiteral("&Monitor"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcBancoDados);
    resize(640, 420);
    // Opens on the Backup tab with the focus on the origin database path.
    FormCreate();
}

namespace {

// The first line of a server's failure, above the server's own text.
QString falhaNoServidor(const QString &titulo)
{
    // The titles match the ones passed by aBackupExecute and aRestaurarExecute; any other title
    // gets the generic sentence that names it.
    if (titulo == u"Backup")
        return QStringLiteral("Não foi possível fazer o backup.");
    if (titulo == u"Restaurar")
        return QStringLiteral("Não foi possível restaurar o banco de dados.");
    return QStringLiteral("Não foi possível concluir \"%1\" no servidor.").arg(titulo);
}

// An edit with its caption and its picker button, on one row of `grade`.
QLineEdit *linhaArquivo(QGridLayout *grade, int row, const char *name, const QString &caption, QAction *picker)
{
    // The label, edit and button have no parent here. They are reparented to the page when the
    // caller adds `grade` to the page's layout.
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    auto *label = new QLabel(caption);
    label->setBuddy(edit);
    auto *botao = new QToolButton;
    // The button's name is derived from the action's name: "aBackupOrigem" becomes
    // "sbtBackupOrigem".
    botao->setObjectName(QStringLiteral("sbt") + picker->objectName().mid(1));
    botao->setDefaultAction(picker);
    grade->addWidget(label, row, 0);
    grade->addWidget(edit, row, 1);
    grade->addWidget(botao, row, 2);
    return edit;
}

QPushButton *botaoDaAcao(QAction *acao, const char *name)
{
    auto *b = new QPushButton(acao->text());
    b->setObjectName(QString::fromLatin1(name));
    // The button mirrors its action: a click triggers it, and each change to the action copies its
    // enabled state to the button.
    QObject::connect(b, &QPushButton::clicked, acao, &QAction::trigger);
    QObject::connect(acao, &QAction::changed, b, [b, acao] { b->setEnabled(acao->isEnabled()); });
    // changed only reports later changes, so the current state is copied once here.
    b->setEnabled(acao->isEnabled());
    return b;
}

} // namespace

QWidget *TfBancoDados::montarBackup()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsBackup"));
    // This grid is parentless until the page layout takes it in, which happens after the file rows
    // are built.
    auto *grade = new QGridLayout;
    eBackupOrigem = linhaArquivo(grade, 0, "eBackupOrigem", QStringLiteral("&Origem"), aBackupOrigem);
    eBackupDestino = linhaArquivo(grade, 1, "eBackupDestino", QStringLiteral("&Destino"), aBackupDestino);

    cbIgnoreChecksums = caixa(page, "cbIgnoreChecksums", "Ignore Checksum");
    cbIgnoreLimbo = caixa(page, "cbIgnoreLimbo", "Ignore Limbo");
    cbMetadataOnly = caixa(page, "cbMetadataOnly", "Metadata Only");
    cbNoGarbageCollect = caixa(page, "cbNoGarbageCollect", "No Garbage Collect");
    cbOldDescriptions = caixa(page, "cbOldDescriptions", "Old  Descriptions");
    cbNonTransportable = caixa(page, "cbNonTransportable", "Non Transportable");
    cbConvert = caixa(page, "cbConvert", "Convert");
    cbExpand = caixa(page, "cbExpand", "Expand");
    cbNoTriggers = caixa(page, "cbNoTriggers", "No Triggers");
    cbZip = caixa(page, "cbZip", "Zip");

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grade);
    layout->addWidget(grupoOpcoes(page, {cbIgnoreChecksums, cbIgnoreLimbo, cbMetadataOnly, cbNoGarbageCollect,
                                         cbOldDescriptions, cbNonTransportable, cbConvert, cbExpand, cbNoTriggers,
                                         cbZip}));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoDaAcao(aBackup, "bBackup"));
    layout->addLayout(botoes);
    layout->addStretch();
    return page;
}

QWidget *TfBancoDados::montarRestaurar()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsRestaurar"));
    auto *grade = new QGridLayout;
    eRestaurarOrigem = linhaArquivo(grade, 0, "eRestaurarOrigem", QStringLiteral("&Origem"), aRestaurarOrigem);
    eRestaurarDestino = linhaArquivo(grade, 1, "eRestaurarDestino", QStringLiteral("&Destino"), aRestaurarDestino);

    cbPageSize = new QComboBox;
    cbPageSize->setObjectName(QStringLiteral("cbPageSize"));
    cbPageSize->addItems({QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                          QStringLiteral("8192"), QStringLiteral("16384")});
    // Index 3 is "8192", so a restore defaults to 8 KB pages unless another size is chosen.
    cbPageSize->setCurrentIndex(3);
    eRestaurarPageBufers = new QLineEdit(QStringLiteral("10000"));
    eRestaurarPageBufers->setObjectName(QStringLiteral("eRestaurarPageBufers"));
    // Only the length is limited here; the value and its range are checked by pageBuffersDigitados
    // when the restore starts.
    eRestaurarPageBufers->setMaxLength(10);
    bindFormKeyPress(eRestaurarPageBufers);
    auto *tamanho = new QLabel(QStringLiteral("&Page Size"));
    tamanho->setBuddy(cbPageSize);
    auto *buffers = new QLabel(QStringLiteral("Page B&uffers"));
    buffers->setBuddy(eRestaurarPageBufers);
    auto *paginas = new QHBoxLayout;
    paginas->addWidget(tamanho);
    paginas->addWidget(cbPageSize);
    paginas->addSpacing(16);
    paginas->addWidget(buffers);
    paginas->addWidget(eRestaurarPageBufers);
    paginas->addStretch();

    cbDeactivateIdx = caixa(page, "cbDeactivateIdx", "Deactivate Idx");
    cbNoShadow = caixa(page, "cbNoShadow", "No Shadow");
    cbNoValidity = caixa(page, "cbNoValidity", "No Validity");
    cbOneAtATime = caixa(page, "cbOneAtATime", "One At A Time");
    cbReplace = caixa(page, "cbReplace", "Replace");
    cbUseAllSpace = caixa(page, "cbUseAllSpace", "Use All Space");
    cbValidate = caixa(page, "cbValidate", "Validate");
    cbFixFSSData = caixa(page, "cbFixFSSData", "Fix FSS Data");
    cbFixFSSMetadata = caixa(page, "cbFixFSSMetadata", "Fix FSS Metadata");
    cbMetadataOnlyRestaurar = caixa(page, "cbMetadataOnlyRestaurar", "Metadata Only");

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grade);
    layout->addLayout(paginas);
    layout->addWidget(grupoOpcoes(page, {cbDeactivateIdx, cbNoShadow, cbNoValidity, cbOneAtATime, cbReplace,
                                         cbUseAllSpace, cbValidate, cbFixFSSData, cbFixFSSMetadata,
                                         cbMetadataOnlyRestaurar}));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoDaAcao(aRestaurar, "bRestaurar"));
    layout->addLayout(botoes);
    layout->addStretch();
    return page;
}

QWidget *TfBancoDados::montarMonitor()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsMonitor"));
    // A read-only, unwrapped monitor in a fixed-width font keeps the server's lines in their own
    // columns; the scroll bar is always visible.
    mMonitor = new QPlainTextEdit;
    mMonitor->setObjectName(QStringLiteral("mMonitor"));
    mMonitor->setReadOnly(true);
    mMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setPixelSize(11);
    mMonitor->setFont(fonte);
    bCancelar = botaoDaAcao(aCancelar, "bCancelar");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(mMonitor);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bCancelar);
    layout->addLayout(botoes);
    return page;
}

QWidget *TfBancoDados::montarReparar()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsReparar"));
    cbValidateFull = caixa(page, "cbValidateFull", "Validate Full");
    cbValidatePages = caixa(page, "cbValidatePages", "Validate Pages");
    cbMendRecords = caixa(page, "cbMendRecords", "Mend Records");
    cbIgnoreChecksum = caixa(page, "cbIgnoreChecksum", "Ignore Checksum");
    cbKillShadows = caixa(page, "cbKillShadows", "Kill Shadows");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grupoOpcoes(page, {cbValidateFull, cbValidatePages, cbMendRecords, cbIgnoreChecksum, cbKillShadows}));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    QPushButton *reparar = botaoDaAcao(aReparar, "bReparar");
    // Enter on this page presses Reparar.
    reparar->setDefault(true);
    botoes->addWidget(reparar);
    layout->addLayout(botoes);
    layout->addStretch();
    return page;
}

QWidget *TfBancoDados::montarFerramentas()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsFerramentas"));
    // Builds a ten-character numeric field with an initial value; the value is checked only when
    // its action runs.
    const auto numero = [this](const char *name, const char *inicial) {
        auto *e = new QLineEdit(QString::fromLatin1(inicial));
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        bindFormKeyPress(e);
        return e;
    };
    ePageBuffers = numero("ePageBuffers", "10000");
    eSweep = numero("eSweep", "20000");

    auto *esquerda = new QGridLayout;
    esquerda->addWidget(botaoDaAcao(aClose, "bClose"), 0, 0);
    esquerda->addWidget(botaoDaAcao(aShutdown, "bShutdown"), 0, 1);
    esquerda->addWidget(botaoDaAcao(aOpen, "bOpen"), 1, 0);
    esquerda->addWidget(botaoDaAcao(aStart, "bStart"), 1, 1);
    esquerda->addWidget(ePageBuffers, 2, 0);
    esquerda->addWidget(botaoDaAcao(aPageBuffers, "bPageBuffers"), 2, 1);
    esquerda->addWidget(eSweep, 3, 0);
    esquerda->addWidget(botaoDaAcao(aSweep, "bSweep"), 3, 1);
    esquerda->addWidget(botaoDaAcao(aBufferWrite, "bBufferWrite"), 4, 0);
    esquerda->addWidget(botaoDaAcao(aForceWrite, "bForceWrite"), 4, 1);
    // The empty sixth row takes the spare height, so the buttons stay together at the top.
    esquerda->setRowStretch(5, 1);

    auto *direita = new QVBoxLayout;
    const QList<std::pair<QAction *, const char *>> botoes = {
        {aCompactar, "bCompactar"}, {aAtivarIndice, "bAtivarIndice"}, {aAtivarTrigger, "bAtivarTrigger"},
        {aGenerator, "bGenerator"}, {aDesconectar, "bDesconectar"}, {aPropriedades, "bPropriedades"},
    };
    for (const auto &[acao, nome] : botoes) {
        QPushButton *b = botaoDaAcao(acao, nome);
        // An action without a "hint" property gets an empty tooltip, because an invalid QVariant
        // converts to an empty string.
        b->setToolTip(acao->property("hint").toString());
        direita->addWidget(b);
    }
    direita->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(esquerda);
    layout->addSpacing(24);
    layout->addLayout(direita);
    layout->addStretch();
    return page;
}

void TfBancoDados::FormCreate()
{
    pcBancoDados->setCurrentWidget(tsBackup);
    setWindowIcon(ilVelto(27));
    // Focus given to the window goes to the backup origin field.
    setFocusProxy(eBackupOrigem);
    eBackupOrigem->setFocus();
}

void TfBancoDados::FormShow()
{
    TfBase::FormShow();
    // The server refuses nearly all of this window to other users; it is not offered to them.
    if (dmA->Usuario != QLatin1String("SYSDBA")) {
        // The close is queued, so it runs after the exception has ended FormShow; the Error
        // carries the reason to the user.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        throw Error(QStringLiteral("Somente o usuário SYSDBA pode fazer a manutenção do banco de dados."));
    }
    // The CONFIGURAR row with ID 1 must exist; a missing row closes the window, while an empty
    // folder falls back to the database's folder below.
    const auto configurar = dmA->Pesquisar(QStringLiteral("SELECT PASTA_BACKUP FROM CONFIGURAR WHERE ID = 1"));
    if (configurar->isEmpty()) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        throw Error(QStringLiteral("Não encontrou Pasta Backup em configurar"));
    }
    PastaBackup = configurar->field(0).asString();
    // Without a folder in the settings a backup goes beside the database on the server (the
    // server's working folder is no place to keep it); the server names the database's file.
    if (PastaBackup.trimmed().isEmpty())
        PastaBackup = serverFolderOf(
            dmA->Pesquisar(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"))->field(0).asString().trimmed());

    // The instant is kept so aBackupExecute can propose again with the same time. The lambda lets
    // BackupFbk ask whether a candidate name already exists as a file.
    m_quandoProposta = QDateTime::currentDateTime();
    m_proposta = BackupFbk(PastaBackup, dmA->BancoDados, m_quandoProposta,
                           [](const QString &nome) { return QFileInfo::exists(nome); });
    // By default the backup goes from the open database to the proposed file, and the restore goes
    // the other way, from that file back to the open database.
    eBackupOrigem->setText(dmA->BancoDados);
    eBackupDestino->setText(m_proposta);
    eRestaurarOrigem->setText(m_proposta);
    eRestaurarDestino->setText(dmA->BancoDados);
    // Replace is cleared on each show, so overwriting a database has to be chosen again every time
    // the window is shown.
    cbReplace->setChecked(false);
    marcarReparo();
    bClear = true;
}

void TfBancoDados::FormClose()
{
    TfBase::FormClose();
    // The monitor's whole log is copied to the clipboard on close, replacing whatever was there.
    QApplication::clipboard()->setText(mMonitor->toPlainText());
    // Reattaches the main connection if a restore left it detached; an attached connection is left
    // as it is.
    if (!dmA->sqlcPrincipal.isAttached())
        dmA->sqlcPrincipal.attach();
}

void TfBancoDados::closeEvent(QCloseEvent *event)
{
    // The window cannot go while the server works for it: the run is asked to stop first.
    if (executando()) {
        // The close is refused and only cancellation is requested; a later close goes through once
        // executando() is false.
        m_trabalho.cancel();
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

void TfBancoDados::Progress(const QString &AMessage)
{
    mMonitor->appendPlainText(AMessage);
}

void TfBancoDados::executarNoServidor(const QString &titulo, bool limpar, const ServerWork::Work &work)
{
    // When limpar is set, the monitor drops earlier logs, so it holds only this run's log.
    if (limpar)
        mMonitor->clear();
    pcBancoDados->setCurrentWidget(tsMonitor);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // On every exit, including the rethrows below, this restores the busy cursor and recomputes
    // which actions are enabled.
    const auto fim = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        updateActions();
    });
    const QDateTime inicio = QDateTime::currentDateTime();
    for (const QString &l : monitor::abertura(titulo, inicio))
        Progress(l);
    try {
        // Each line from the work goes to the monitor through Progress; the last callback lets the
        // run refresh the actions' enabled states while it runs.
        m_trabalho.run(work, [this](const QString &l) { Progress(l); }, [this] { updateActions(); });
    } catch (const Services::Cancelled &) {
        throw;
    } catch (const velto::fb::Error &e) {
        // the server speaks English: the clerk reads first what did not happen
        throw Error(falhaNoServidor(titulo) + QStringLiteral("\n\n") + e.message());
    }
    // The closing frame is written only on success; a failure or cancellation leaves before
    // reaching it.
    for (const QString &l : monitor::fechamento(inicio, QDateTime::currentDateTime()))
        Progress(l);
}

// The rules differ by caller. For the tools, "" gives 10000. For a restore, "" has no digits, so
// inteiro("") throws its conversion error, and "0" returns 0. In both cases " 60 " gives 60, while
// "49" or "200000" fall outside 50..131072 and raise the range error.
int TfBancoDados::pageBuffersDigitados(QLineEdit *edit, bool restauracao)
{
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty() && !restauracao)
        return 10000;
    const bool digitos = !texto.isEmpty()
                         && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // A signed value such as "-5" passes inteiro and then fails the range test below.
    if (restauracao && !digitos)
        inteiro(texto);   // no number at all: the conversion's own error
    bool numero = false;
    const qlonglong valor = texto.toLongLong(&numero);
    if (numero && ((restauracao && valor == 0) || (valor >= kMenorPageBuffers && valor <= kMaiorPageBuffers)))
        return int(valor);
    // Climbs from the edit up to the tab page that holds it and shows that page, so the user sees
    // the field that was refused.
    for (QWidget *w = edit; w; w = w->parentWidget())
        if (pcBancoDados->indexOf(w) >= 0)
            pcBancoDados->setCurrentWidget(w);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    throw Error(QStringLiteral("Page Buffers deve estar entre %1 e %2.").arg(kMenorPageBuffers).arg(kMaiorPageBuffers));
}

void TfBancoDados::escolherArquivo(QLineEdit *edit, bool banco, bool salvar)
{
    odBancoDados->setWindowTitle(banco ? QStringLiteral("Banco de Dados") : QStringLiteral("Arquivo de Backup"));
    odBancoDados->setNameFilters({banco ? kFiltroBanco : kFiltroBackup});
    odBancoDados->setDefaultSuffix(banco ? QStringLiteral("fdb") : QStringLiteral("fbk"));
    // The destinations may name a new file; the origins must exist.
    odBancoDados->setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    odBancoDados->setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog opens in the backup folder when one is known; otherwise it keeps its last folder.
    if (!PastaBackup.isEmpty())
        odBancoDados->setDirectory(PastaBackup);
    // The current path is preselected, so the dialog starts from what is already typed.
    odBancoDados->selectFile(edit->text());
    // Cancelling the dialog, or accepting it with nothing selected, leaves the edit unchanged.
    if (odBancoDados->exec() != QDialog::Accepted || odBancoDados->selectedFiles().isEmpty())
        return;
    edit->setText(odBancoDados->selectedFiles().first());
}

void TfBancoDados::aBackupExecute()
{
    maintenance::Backup pedido;
    pedido.server = servidor();
    pedido.database = eBackupOrigem->text();
    // The proposed name never overwrites a backup made meanwhile in the same minute.
    if (eBackupDestino->text() == m_proposta && QFileInfo::exists(m_proposta)) {
        // The same m_quandoProposta is used, so the new proposal differs only where the existence
        // test rejected the earlier name.
        m_proposta = BackupFbk(PastaBackup, dmA->BancoDados, m_quandoProposta,
                               [](const QString &nome) { return QFileInfo::exists(nome); });
        eBackupDestino->setText(m_proposta);
    }
    pedido.file = eBackupDestino->text();
    const QList<std::pair<QCheckBox *, Services::BackupOption>> opcoes = {
        {cbIgnoreChecksums, Services::BackupOption::IgnoreChecksums},
        {cbIgnoreLimbo, Services::BackupOption::IgnoreLimbo},
        {cbMetadataOnly, Services::BackupOption::MetadataOnly},
        {cbNoGarbageCollect, Services::BackupOption::NoGarbageCollect},
        {cbOldDescriptions, Services::BackupOption::OldDescriptions},
        {cbNonTransportable, Services::BackupOption::NonTransportable},
        {cbConvert, Services::BackupOption::Convert},
        {cbExpand, Services::BackupOption::Expand},
        {cbNoTriggers, Services::BackupOption::NoTriggers},
        {cbZip, Services::BackupOption::Zip},
    };
    // The request starts with no options; each checked box ORs in its own flag.
    for (const auto &[cb, opcao] : opcoes)
        if (cb->isChecked())
            pedido.options |= opcao;

    // Success is the service's completion status; a failure arrives as its error.
    executarNoServidor(QStringLiteral("Backup"), true, [pedido](const ServerWork::Line &linha, const std::atomic_bool *cancelar) {
        maintenance::backup(pedido, linha, cancelar);
    });
}

void TfBancoDados::aRestaurarExecute()
{
    if (!messages().confirm(QStringLiteral("Restaurar"),
                            QStringLiteral("Antes de restaurar é recomendado fazer um backup, pois ao\n"
                                           "restaurar vai sobrescrever e perder o banco de dados atual.\n\n"
                                           "Solicitar aos usuários sairem do Velto.\n\nContinuar?")))
        return;
    // What was typed is checked before anything reaches the server.
    maintenance::Restore pedido;
    // The combo box holds only the five sizes added in montarRestaurar, so this conversion
    // succeeds.
    pedido.settings.pageSize = inteiro(cbPageSize->currentText());
    // Zero is accepted here, unlike in the tools.
    pedido.settings.pageBuffers = pageBuffersDigitados(eRestaurarPageBufers, true);
    // this session's refresh is no other user: it waits meanwhile
    const auto pausa = dmA->indexStatistics().pause();
    // The count includes this session, so 1 lets the restore go on and 2 means another user is
    // still connected.
    const int conectados = dmA->ConexaoAtiva();
    if (conectados > 1)
        throw Error(QStringLiteral("Total de usuários conectados ao banco de dados: %1\n\n"
                                   "Todos os usuários devem sair do Velto").arg(conectados));

    pedido.server = servidor();
    pedido.file = eRestaurarOrigem->text();
    pedido.database = eRestaurarDestino->text();
    const QList<std::pair<QCheckBox *, Services::RestoreOption>> opcoes = {
        {cbDeactivateIdx, Services::RestoreOption::DeactivateIndexes},
        {cbNoShadow, Services::RestoreOption::NoShadow},
        {cbNoValidity, Services::RestoreOption::NoValidity},
        {cbOneAtATime, Services::RestoreOption::OneAtATime},
        {cbReplace, Services::RestoreOption::Replace},
        {cbUseAllSpace, Services::RestoreOption::UseAllSpace},
        {cbMetadataOnlyRestaurar, Services::RestoreOption::MetadataOnly},
    };
    // Validate and the two FSS fixes are not flags of this list; they are set separately below.
    for (const auto &[cb, opcao] : opcoes)
        if (cb->isChecked())
            pedido.settings.options |= opcao;
    // Badly stored text is taken as the database's own character set.
    if (cbFixFSSData->isChecked())
        pedido.settings.fixFssDataCharset = QStringLiteral("WIN1252");
    if (cbFixFSSMetadata->isChecked())
        pedido.settings.fixFssMetadataCharset = QStringLiteral("WIN1252");
    // Validation is a field of the request, not one of the restore's option flags.
    pedido.validate = cbValidate->isChecked();

    // The main connection is detached before the restore, so the program's own attachment is not
    // one of those on the database being written.
    dmA->sqlcPrincipal.detach();
    std::exception_ptr falha;
    try {
        executarNoServidor(QStringLiteral("Restaurar"), true,
                           [pedido](const ServerWork::Line &linha, const std::atomic_bool *cancelar) {
                               maintenance::restore(pedido, linha, cancelar);
                           });
    } catch (...) {
        // The failure is stored rather than rethrown, so the reattachment below always runs first.
        falha = std::current_exception();
    }
    // The program's connection comes back in every case; the restore's failure is the one told.
    try {
        dmA->sqlcPrincipal.attach();
    } catch (...) {
        // If only the attach fails, its error is thrown. If the restore also failed, the attach
        // error is dropped and the restore's failure is rethrown.
        if (!falha)
            throw;
    }
    if (falha)
        std::rethrow_exception(falha);
}
