/*
 * Runs the customer statement: a customer picker, a period and option boxes, then the statement on
 * paper or on the receipt printer. aOKExecute hands startRun the lookup and AbrirRelatorio, which
 * loads the customer's movements into the shared cdsRelatorio and reads SaldoAtual and
 * m_saldoAnterior inside one snapshot transaction. Both printing paths walk cdsRelatorio from its
 * first row and rebuild the running balance from m_saldoAnterior with StatementBalance, so they
 * depend on AbrirRelatorio having run first. preencherCliente also sets SaldoAtual and Email, and
 * a run that finds rows replaces SaldoAtual.
 */
#include "reports/tfrelatorioextratocliente.h"
#include "reports/reportfields.h"

#include "common/error.h"
#include "common/formats.h"
#include "common/routines_text.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/fields/datepicker.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportrows.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"
#include "reports/customerstatement.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

using namespace velto;
using namespace velto::reportfields;

namespace {

// A row counts as an edition when EDICAO_CODIGO is not null; produto and ImprimirBobina then read
// PRODUTO_NOME and TITULO_CAPA, otherwise HISTORICO_NOME and COMPLEMENTO.
bool hasEdition(const DataSet &rows)
{
    return !rows.fieldByName(QStringLiteral("EDICAO_CODIGO")).isNull();
}

} // namespace

TfRelatorioExtratoCliente::TfRelatorioExtratoCliente(QWidget *parent)
    : ReportDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatório Extrato Cliente"));

    // The lookup query selects exactly the four columns preencherCliente reads; the first callback
    // takes a found row and the second opens the register through aClienteExecute.
    const RegisterPicker cliente = addRegisterPicker(
        QStringLiteral("Cliente"), Qt::Key_F3, QStringLiteral("SELECT CODIGO, NOME, SALDO, EMAIL FROM CLIENTE "),
        [this](const DataSet &found) { preencherCliente(found); }, [this] { aClienteExecute(); });
    eClienteCodigo = cliente.codigo;
    eClienteNome = cliente.nome;
    aCliente = cliente.action;
    sbtCliente = cliente.button;
    m_cliente = cliente.lookup;
    onExecute(aColar, [this] { aColarExecute(); });
    // OK stays disabled while the code field is empty; whether the text is a valid integer is only
    // checked later, in AbrirRelatorio.
    onUpdate(aOK, [this] { return !eClienteCodigo->text().isEmpty(); });

    dtpInicio = new DatePicker(this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setToolTip(QStringLiteral("Início Período"));
    // The default period ends today and starts 30 days earlier; FormShow sets both dates again
    // each time the dialog is shown.
    dtpInicio->setDate(QDate::currentDate().addDays(-30));
    dtpFim = new DatePicker(this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setToolTip(QStringLiteral("Fim Período"));
    dtpFim->setDate(QDate::currentDate());

    // Each box gets a UTF-8 caption, where the ampersand marks its mnemonic, and a Latin-1 object
    // name, and the dialog is its parent.
    const auto check = [this](const char *name, const char *caption) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    cbTituloCapa = check("cbTituloCapa", "&Título Capa");
    cbMensagem = check("cbMensagem", "&Mensagem");
    cbRecibo = check("cbRecibo", "&Recibo");
    cbBobina = check("cbBobina", "&Bobina");
    cbEmail = check("cbEmail", "&Email");

    auto *grid = new QGridLayout;
    // The label goes in column 0, and its buddy receives focus when the label's mnemonic is
    // pressed.
    const auto label = [&](const QString &caption, QWidget *buddy, int row) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    cliente.place(grid, 0);
    label(QStringLiteral("&Início"), dtpInicio, 1);
    grid->addWidget(dtpInicio, 1, 1);
    label(QStringLiteral("&Fim"), dtpFim, 2);
    grid->addWidget(dtpFim, 2, 1);
    // The five boxes stack in column 1, one per row from 3 to 7, in list order.
    int row = 3;
    for (QCheckBox *box : {cbTituloCapa, cbMensagem, cbRecibo, cbBobina, cbEmail})
        grid->addWidget(box, row++, 1);
    // Only column 2 stretches, so the fields in columns 0 and 1 keep their natural width when the
    // dialog widens.
    grid->setColumnStretch(2, 1);
    corpo()->addLayout(grid);

    // Chains the tab order pairwise in the order the fields appear on screen, starting from the
    // code field.
    QWidget *previous = eClienteCodigo;
    for (QWidget *next : std::initializer_list<QWidget *>{eClienteNome, dtpInicio, dtpFim, cbTituloCapa, cbMensagem,
                                                          cbRecibo, cbBobina, cbEmail}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

TfRelatorioExtratoCliente::~TfRelatorioExtratoCliente() = default;

void TfRelatorioExtratoCliente::Executar()
{
    // The dialog lives on the stack only while ShowModal runs and is destroyed when it returns.
    TfRelatorioExtratoCliente dialog;
    dialog.ShowModal();
}

void TfRelatorioExtratoCliente::Executar(const DataSet &cliente)
{
    TfRelatorioExtratoCliente dialog;
    // The customer is filled in before showing, so OK is already enabled; FormShow still resets
    // the dates.
    dialog.preencherCliente(cliente);
    dialog.ShowModal();
}

void TfRelatorioExtratoCliente::FormShow()
{
    ReportDialog::FormShow();
    // The check boxes come back as they were left; the dates are set anew.
    dtpInicio->setDate(QDate::currentDate().addDays(-30));
    dtpFim->setDate(QDate::currentDate());
    eClienteCodigo->setFocus();
}

// ---- customer ----

void TfRelatorioExtratoCliente::preencherCliente(const DataSet &cliente)
{
    // Only the current row of `cliente` is read, and no navigation happens here.
    eClienteCodigo->setText(text(cliente, Codigo));
    eClienteNome->setText(text(cliente, Nome));
    SaldoAtual = cliente.fieldByName(QStringLiteral("SALDO")).asMoney();
    Email = text(cliente, QStringLiteral("EMAIL"));
    // The code text has changed, so OK's enabled state is evaluated again.
    requestActionUpdate();
}

void TfRelatorioExtratoCliente::eClienteCodigoExit()
{
    m_cliente->codigoExit();
}

void TfRelatorioExtratoCliente::eClienteNomeExit()
{
    m_cliente->nomeExit();
}

void TfRelatorioExtratoCliente::aClienteExecute()
{
    m_cliente->fromRegister(aCliente->objectName(), dmA->cdsCliente);
}

void TfRelatorioExtratoCliente::aColarExecute()
{
    m_cliente->paste(dmA->cdsCliente);
}

// ---- the run ----

void TfRelatorioExtratoCliente::aOKExecute()
{
    // With Bobina checked, only the roll is printed and printPages is skipped, so the e-mail box
    // then has no effect.
    startRun(*m_cliente, [this] { return AbrirRelatorio(); });
    if (cbBobina->isChecked()) {
        ImprimirBobina();
        return;
    }
    printPages({QStringLiteral("Extrato Cliente"), [this](ReportCanvas &c) { RelatorioPrintHeader(c); },
                [this](ReportCanvas &c) { RelatorioPrint(c); }, std::nullopt, [this](TdmR &run) {
                    // The PDF is created only inside the paper run and only when Email is checked;
                    // it uses the Email captured at the last lookup.
                    if (cbEmail->isChecked())
                        run.CriarPdf(run.rvsRelatorio, QStringLiteral("Extrato Cliente"), eClienteCodigo->text(),
                                     eClienteNome->text(), Email);
                }});
}

bool TfRelatorioExtratoCliente::AbrirRelatorio()
{
    cursorEspera(true);
    // The guard restores the cursor on every exit, including the Error thrown below for a bad
    // code.
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    DataSet &cds = dmA->cdsRelatorio;
    Provider &dsp = dmA->provedor(cds);
    cds.close();
    bool ok = false;
    // toInt fails on empty, non-numeric or out-of-range text; for example "12a" raises "'12a' não
    // é um valor inteiro válido".
    const qint32 codigo = eClienteCodigo->text().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(eClienteCodigo->text()));
    // The SQL depends on which date pickers are checked, and only their parameters are set, so
    // clearParams keeps a previous run's INICIO or FIM from being reused.
    dsp.setSql(customerStatementSql(dtpInicio->isChecked(), dtpFim->isChecked()));
    dsp.clearParams();
    dsp.setParam(QStringLiteral("CLIENTE_CODIGO"), codigo);
    if (dtpInicio->isChecked())
        dsp.setParam(QStringLiteral("INICIO"), dtpInicio->date());
    if (dtpFim->isChecked())
        dsp.setParam(QStringLiteral("FIM"), dtpFim->date());

    // The rows, the current balance and the opening balance are read from one snapshot, so a
    // movement posted meanwhile cannot make them disagree.
    fb::Transaction transaction(dmA->sqlcPrincipal, fb::Transaction::Access::Snapshot);
    cds.clearFields();   // the working set takes this query's columns
    dsp.open(cds, transaction);
    // Sorting by DATA and then HORA makes the first row the earliest movement, which the opening
    // balance below relies on.
    cds.setIndexFieldNames(QStringLiteral("DATA;HORA"));
    // When there are no rows, SaldoAtual and m_saldoAnterior keep their previous values and the
    // caller receives false.
    if (cds.isEmpty()) {
        transaction.commit();
        return false;
    }
    // SALDO is read again in the same snapshot; if the customer row is missing, SaldoAtual keeps
    // the value from the lookup.
    Provider saldo(dmA->sqlcPrincipal, QStringLiteral("SELECT SALDO FROM CLIENTE WHERE CODIGO = :CODIGO"));
    saldo.setParamValues({codigo});
    DataSet cliente;
    saldo.open(cliente, transaction);
    if (!cliente.isEmpty()) {
        cliente.first();
        SaldoAtual = cliente.fieldByName(QStringLiteral("SALDO")).asMoney();
    }
    cds.first();
    m_saldoAnterior = SaldoAnterior(transaction, codigo, cds.fieldByName(QStringLiteral("DATA")).asDate());
    transaction.commit();
    return true;
}

// Starts from the current balance and undoes the movements from `desde` onward: with SaldoAtual
// 100.00, TOTAL_DEBITO 40.00 and TOTAL_CREDITO 15.00, it returns 100.00 + 40.00 − 15.00 = 125.00.
// It reads the first row of the totals without checking that the set is empty.
Money TfRelatorioExtratoCliente::SaldoAnterior(fb::Transaction &transaction, qint32 codigo, const QDate &desde)
{
    // Every balance-moving movement from the first listed day on, up to today, undone.
    Provider query(dmA->sqlcPrincipal, openingBalanceSql());
    query.setParamValues({codigo, desde});
    DataSet totais;
    query.open(totais, transaction);
    totais.first();
    return SaldoAtual + totais.fieldByName(QStringLiteral("TOTAL_DEBITO")).asMoney()
           - totais.fieldByName(QStringLiteral("TOTAL_CREDITO")).asMoney();
}

// With Título Capa checked and a non-blank extra, the extra is lowercased and joined with a comma
// and no space, e.g. "Revista" and "EDIÇÃO ESPECIAL" give "Revista,edição especial".
QString TfRelatorioExtratoCliente::produto(const DataSet &rows) const
{
    const bool edicao = hasEdition(rows);
    const QString nome = text(rows, edicao ? QStringLiteral("PRODUTO_NOME") : QStringLiteral("HISTORICO_NOME"));
    if (!cbTituloCapa->isChecked())
        return nome;
    const QString extra = text(rows, edicao ? QStringLiteral("TITULO_CAPA") : QStringLiteral("COMPLEMENTO"));
    return extra.trimmed().isEmpty() ? nome : nome + QLatin1Char(',') + extra.toLower();
}

// ---- on paper ----

void TfRelatorioExtratoCliente::RelatorioPrintHeader(ReportCanvas &c)
{
    dmR->Cabecalho(QDate::currentDate());
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    // The column offsets 18, 50, 52, 157 and 172 from the left margin must match those in
    // RelatorioPrint, or headings and values drift apart.
    c.printLeft(left, QStringLiteral("Cliente  ") + eClienteCodigo->text() + QStringLiteral("  ") + eClienteNome->text());
    c.rule(0.7);
    c.newLine();
    c.printLeft(left, QStringLiteral("Data"));
    c.printLeft(left + 18, QStringLiteral("Histórico"));
    c.printRight(left + 50, QStringLiteral("Edição"));
    c.printLeft(left + 52, QStringLiteral("Produto"));
    c.printRight(left + 157, QStringLiteral("Quantidade"));
    c.printRight(left + 172, QStringLiteral("Valor"));
    c.printRight(right, QStringLiteral("Saldo"));
    c.rule(0.7);
    c.newLine();
}

void TfRelatorioExtratoCliente::RelatorioPrint(ReportCanvas &c)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const auto advance = [&c] { c.newLineOrPage(); };
    DataSet &cds = dmA->cdsRelatorio;
    // The running balance restarts from m_saldoAnterior on every print, so printing again gives
    // the same figures.
    StatementBalance saldo(m_saldoAnterior);
    printRows(c, cds, dmA->LinhaSeparadora, [&] {
        // saldo.add adds the row into the running balance and returns the value printed in the
        // Valor column.
        const Money valor = saldo.add(cds);
        const qint64 historico = cds.fieldByName(QStringLiteral("HISTORICO_CODIGO")).asInteger();
        c.printLeft(left, cds.fieldByName(QStringLiteral("DATA")).asDate().toString(QStringLiteral("dd/MM/yy")));
        // History codes below 9 print the history name; any other code prints its number.
        c.printLeft(left + 18, historico < 9 ? text(cds, QStringLiteral("HISTORICO_NOME")) : QString::number(historico));
        c.printRight(left + 50, text(cds, QStringLiteral("EDICAO_CAPA")));
        c.printLeft(left + 52, produto(cds));
        c.printRight(left + 157, QString::number(cds.fieldByName(QStringLiteral("QUANTIDADE")).asInteger()));
        c.printRight(left + 172, valor.format(u",##0.00"));
        c.printRight(right, saldo.balance().format(u",##0.00"));
    });
    c.printLeft(left, QStringLiteral("Saldo Atual"));
    // Shows rows counted and quantity summed, e.g. 12 rows with 340 units print "12/340".
    c.printRight(left + 157, formatInteger(saldo.rows(), u",##0") + QLatin1Char('/') + formatInteger(saldo.quantity(), u",##0"));
    // The closing balance printed is SaldoAtual, not saldo.balance().
    c.printRight(right, SaldoAtual.format(u",##0.00"));
    c.rule(0.7);
    if (cbMensagem->isChecked()) {
        // Blank messages are skipped; each of the others starts on a new line, or on a new page
        // when the current one is full.
        for (const QString &mensagem : shop().mensagens) {
            if (mensagem.isEmpty())
                continue;
            advance();
            c.printLeft(left, mensagem);
        }
        c.rule(0.7);
    }
    if (cbRecibo->isChecked())
        pageReceipt(c);
}

// ---- on the receipt printer ----

void TfRelatorioExtratoCliente::ImprimirBobina()
{
    const ShopIdentity loja = shop();
    BobinaTxt bobina(BobinaTxt::Framing::Plain);
    bobina.reportHeader(loja, dmA->Usuario, QDateTime::currentDateTime());
    bobina.text(QStringLiteral("Cliente ") + eClienteCodigo->text() + QLatin1Char(' ') + eClienteNome->text());
    bobina.rule();
    // The widths 5, 2, 6, 1, 14, 4, 8 and 8 add up to a 48-character line; each row and the totals
    // line use the same layout.
    bobina.text(CompletarDireita(QStringLiteral("Data"), 5) + CompletarDireita(QStringLiteral("H"), 2)
                + CompletarEsquerda(QStringLiteral("Edicao"), 6) + QLatin1Char(' ')
                + CompletarDireita(QStringLiteral("Produto"), 14) + CompletarEsquerda(QStringLiteral("Qtde"), 4)
                + CompletarEsquerda(QStringLiteral("Valor"), 8) + CompletarEsquerda(QStringLiteral("Saldo"), 8));
    bobina.rule();

    DataSet &cds = dmA->cdsRelatorio;
    StatementBalance saldo(m_saldoAnterior);
    for (cds.first(); !cds.eof(); cds.next()) {
        const Money valor = saldo.add(cds);
        const bool edicao = hasEdition(cds);
        const QString nome = text(cds, edicao ? QStringLiteral("PRODUTO_NOME") : QStringLiteral("HISTORICO_NOME"));
        // The date is cut to day and month, and only the name is truncated explicitly, to 14
        // characters.
        bobina.text(CompletarDireita(cds.fieldByName(QStringLiteral("DATA")).asDate().toString(QStringLiteral("ddMM")), 5)
                    + CompletarDireita(kindLetter(cds.fieldByName(QStringLiteral("HISTORICO_CODIGO")).asInteger()), 2)
                    + CompletarEsquerda(text(cds, QStringLiteral("EDICAO_CAPA")), 6) + QLatin1Char(' ')
                    + CompletarDireita(nome.left(14), 14)
                    + CompletarEsquerda(formatInteger(cds.fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), u"0"), 4)
                    + CompletarEsquerda(valor.format(u"0.00"), 8) + CompletarEsquerda(saldo.balance().format(u"0.00"), 8));
        // The extra goes on its own line, indented 15 spaces. It is skipped only when it is empty,
        // whereas produto also skips text that is only blanks.
        if (cbTituloCapa->isChecked()) {
            const QString extra = text(cds, edicao ? QStringLiteral("TITULO_CAPA") : QStringLiteral("COMPLEMENTO"));
            if (!extra.isEmpty())
                bobina.text(QString(15, QLatin1Char(' ')) + CompletarDireita(extra, 30));
        }
    }
    bobina.rule();
    // 11 characters of caption plus 21 plus 16 fill the same 48 characters as the rows.
    bobina.text(QStringLiteral("Saldo Atual")
                + CompletarEsquerda(formatInteger(saldo.rows(), u",##0") + QLatin1Char('/')
                                        + formatInteger(saldo.quantity(), u",##0"), 21)
                + CompletarEsquerda(SaldoAtual.format(u",##0.00"), 16));
    bobina.rule();
    if (cbMensagem->isChecked())
        rollMessages(bobina, loja);
    if (cbRecibo->isChecked())
        rollReceipt(bobina);
    bobina.finish();
}
