#include "sales/tfvenda.h"

#include "common/abort.h"
#include "common/error.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"
#include "framework/errorguard.h"
#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"
#include "sales/saleposting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

using namespace velto;

namespace {

constexpr int Fiado = 7;   // the payment kind's index: a credit sale
const QString ClienteSelect = QStringLiteral("SELECT ID, CODIGO, NOME, PAGAMENTO, LIMITE, SALDO, CNPJ FROM CLIENTE ");

// The amount as typed: "." groups thousands, "," separates the decimals; no number reads 0.
Money amountOf(const QString &text)
{
    QString digits = text;
    digits.remove(u'.');
    return Money::parse(digits).value_or(Money());
}

} // namespace

// ---- customer ----

void TfVenda::takeConsumer()
{
    ClienteID = 1;
    ClienteCNPJ.clear();
    Pagamento = QDate();
    Limite = Saldo = Money();
    eClienteCodigo->setText(QStringLiteral("1"));
    eClienteNome->setText(QStringLiteral("Consumidor"));
}

void TfVenda::takeCustomer(const DataSet &row)
{
    ClienteID = int(row.fieldByName(QStringLiteral("ID")).asInteger());
    eClienteCodigo->setText(row.fieldByName(QStringLiteral("CODIGO")).asString());
    eClienteNome->setText(row.fieldByName(QStringLiteral("NOME")).asString());
    Pagamento = row.fieldByName(QStringLiteral("PAGAMENTO")).asDate();
    Limite = row.fieldByName(QStringLiteral("LIMITE")).asMoney();
    Saldo = row.fieldByName(QStringLiteral("SALDO")).asMoney();
    ClienteCNPJ = row.fieldByName(QStringLiteral("CNPJ")).asString();
    requestActionUpdate();
}

void TfVenda::eClienteCodigoExit()
{
    const QString text = eClienteCodigo->text();
    if (text.isEmpty()) {
        takeConsumer();
        return;
    }
    const auto found = dmA->Pesquisar(ClienteSelect + QStringLiteral("WHERE CODIGO = :CODIGO"), {text});
    if (found->isEmpty()) {
        eClienteCodigo->setFocus(Qt::OtherFocusReason);
        throw Error(QStringLiteral("Não encontrou"));
    }
    found->first();
    takeCustomer(*found);
}

void TfVenda::eClienteNomeExit()
{
    const QString text = eClienteNome->text();
    if (text.trimmed().isEmpty()) {
        takeConsumer();
        return;
    }
    const auto found = dmA->Pesquisar(ClienteSelect + QStringLiteral("WHERE NOME LIKE :NOME"),
                                      {ConsultaRegistro::parteNome(text)});
    if (found->isEmpty()) {
        eClienteNome->setFocus(Qt::OtherFocusReason);
        throw Error(QStringLiteral("Não encontrou"));
    }
    found->first();
    takeCustomer(*found);
}

void TfVenda::aClienteExecute()
{
    const auto create = registerWindows().value(aCliente->objectName());
    if (!create)
        return;
    TfCadastro::showAsLookup(create(), eClienteCodigo->text().toInt());
    const DataSet &cds = dmA->cdsCliente;
    if (cds.isActive() && !cds.isEmpty() && cds.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0)
        takeCustomer(cds);
}

void TfVenda::aColarExecute()
{
    const QWidget *focus = QApplication::focusWidget();
    const DataSet &cds = dmA->cdsCliente;
    if ((focus == eClienteCodigo || focus == eClienteNome) && cds.isActive() && !cds.isEmpty()
        && cds.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0)
        takeCustomer(cds);
}

// ---- amount paid and change ----

void TfVenda::eTotalExit()
{
    Total = amountOf(eTotal->text());
    eTotal->setText(Total.format(u",##0.00"));
    CalcularTroco();
    focusBarcode();
    requestActionUpdate();
}

void TfVenda::CalcularTroco()
{
    Troco = Total - Conta;
    if (Troco < Money())
        setPanel(2, QStringLiteral("Falta ") + Troco.format(u",0.00"));
    else
        setPanel(2, QStringLiteral("Troco ") + Troco.format(u",0.00"));
    if (!hasLines()) {
        setPanel(1, QStringLiteral("Conta ") + eTotal->text());
        setPanel(2, QStringLiteral("Troco"));
    }
}

// ---- posting ----

void TfVenda::checkCredit() const
{
    if (rgHistorico->itemIndex() != Fiado)
        return;
    if (ClienteID == 1)
        throw Error(QStringLiteral("Venda fiado para consumidor"));
    // Read again, as the customer stands now (other tills sell to him, payments come in): the
    // question is asked from it with no lock held, and a sale that cannot pass is refused
    // before asking. Posting decides the limit again under the lock on the customer's row.
    const auto found = dmA->Pesquisar(QStringLiteral("SELECT PAGAMENTO, LIMITE, SALDO FROM CLIENTE WHERE ID = :ID"),
                                      {ClienteID});
    if (found->isEmpty())
        throw Error(QStringLiteral("Não encontrou"));
    found->first();
    const QDate pagamento = found->fieldByName(QStringLiteral("PAGAMENTO")).asDate();
    const Money saldo = found->fieldByName(QStringLiteral("SALDO")).asMoney();
    sales::checkCreditLimit(found->fieldByName(QStringLiteral("LIMITE")).asMoney(), saldo, Conta);
    const bool overdue = !pagamento.isValid() || QDate::currentDate() > pagamento.addDays(30);
    if (saldo < Money() && overdue
        && messages().show(Messages::Icon::Question, QStringLiteral("Atraso"),
                           QStringLiteral("Atraso mais de 30 dias.\n\nContinuar?"), Messages::Ok | Messages::Cancel)
               != Messages::Ok)
        throw Abort();
}

void TfVenda::aAplicarExecute()
{
    settleTypedInput();
    if (cdsVenda.isEditing())
        cdsVenda.cancel();   // a line whose edition was not found
    checkCredit();

    sales::SaleHeader header;
    header.vendedorId = dmA->VendedorID;
    header.clienteId = ClienteID;
    header.historicoId = rgHistorico->itemIndex() + 1;
    cdsVenda.disableControls();
    auto release = qScopeGuard([this] { cdsVenda.enableControls(); });
    try {
        if (hasLines()) {
            QList<sales::SoldLine> lines;
            const int edicao = cdsVenda.fieldByName(QStringLiteral("EDICAO_ID")).index();
            const int quantidade = cdsVenda.fieldByName(QStringLiteral("QUANTIDADE")).index();
            const int preco = cdsVenda.fieldByName(QStringLiteral("PRECO")).index();
            for (int pos = 0; pos < cdsVenda.rowCount(); ++pos)
                if (cdsVenda.rowAt(pos) != NoBookmark)
                    lines.append({cdsVenda.valueAt(pos, edicao).toInt(), cdsVenda.valueAt(pos, quantidade).toInt(),
                                  cdsVenda.valueAt(pos, preco).value<Money>()});
            sales::postSale(dmA->sqlcPrincipal, header, lines);
        } else {
            Total = amountOf(eTotal->text());
            sales::postPayment(dmA->sqlcPrincipal, header, Total);
        }
    } catch (const Error &e) {
        // nothing was written: the sale stays as it is, with the reason
        setPanel(3, e.message().section(u'\n', 0, 0));
        throw;
    }
    // the grid follows the lines again before the sale is cleared: cleared under a frozen grid
    // it came back with the cursor on the quantity, not on the fresh line's barcode
    release.dismiss();
    cdsVenda.enableControls();
    clearSale();
}

void TfVenda::settleTypedInput()
{
    // A customer typed but not yet left is looked up first: the sale goes to the customer
    // on the screen (F2, F11 and F12 come without leaving the edit).
    if (eClienteCodigo->isModified())
        eClienteCodigoExit();
    else if (eClienteNome->isModified())
        eClienteNomeExit();
    if (eTotal->isModified())
        eTotalExit();
    // the line being typed is completed first: a scanned item is never dropped
    completeTypedLine();
    if (cdsVenda.isEditing() && cdsVenda.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0)
        cdsVenda.post();
}

bool TfVenda::onCredit() const
{
    return rgHistorico->itemIndex() == Fiado;
}

QString TfVenda::paymentCaption() const
{
    return rgHistorico->itemText(rgHistorico->itemIndex());
}

bool TfVenda::confirmDropSale() const
{
    return !hasLines()
           || messages().show(Messages::Icon::Question, QStringLiteral("Cancelar"), QStringLiteral("Cancelar venda?"),
                              Messages::Yes | Messages::No)
                  == Messages::Yes;
}

void TfVenda::aCancelarExecute()
{
    if (confirmDropSale())
        clearSale();
}

void TfVenda::closeEvent(QCloseEvent *event)
{
    // the window's close button asks as Esc does; "Não" keeps the window and the sale
    if (!confirmDropSale()) {
        event->ignore();
        return;
    }
    TfBase::closeEvent(event);
}

void TfVenda::clearSale()
{
    rgHistorico->setItemIndex(0);
    cdsVenda.close();
    cdsVenda.createDataSet();
    takeConsumer();
    eTotal->clear();
    resetPanels();
    Capa.clear();
    iCapa->clear();
    Total = Conta = Troco = Money();
    Quantidade = 0;
    focusBarcode();
    requestActionUpdate();
}
