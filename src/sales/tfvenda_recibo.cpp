/*
 * Prints the current sale's receipt two ways: as a paged report through the report runner, and as
 * fixed-width text for the receipt roll. Both paths first settle typed input, read the posted grid
 * lines through receiptLines, and print the same blocks in the same order: the lines, then the
 * bill, amount paid and change, then the customer, the credit signature and the shop's messages.
 * The paged report is split into a header callback and a body callback given to the runner. The
 * roll version builds all its text in one pass and calls finish at the end.
 */
#include "sales/tfvenda.h"

#include "common/formats.h"
#include "common/masks.h"
#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/tdmr.h"

#include <QDateTime>
#include <QLineEdit>

#include <algorithm>

using namespace velto;

namespace {

// One line of the sale as the receipts print it.
struct ReceiptLine
{
    qint64 quantidade = 0;
    QString edicaoCodigo;
    QString edicaoCapa;
    QString produtoNome;
    QString tituloCapa;
    Money preco;
    // Computed on demand from price and quantity, e.g. 3 copies at 2.50 give 7.50.
    Money total() const { return preco * quantidade; }
};

// The posted lines in their order, read without moving the grid's current line.
QList<ReceiptLine> receiptLines(const DataSet &cds)
{
    // Column indexes are looked up once by name, so the loop reads each row by position without a
    // lookup per row.
    const auto column = [&cds](const char *name) { return cds.fieldByName(QLatin1StringView(name)).index(); };
    const int quantidade = column("QUANTIDADE");
    const int edicaoCodigo = column("EDICAO_CODIGO");
    const int edicaoCapa = column("EDICAO_CAPA");
    const int produtoNome = column("PRODUTO_NOME");
    const int tituloCapa = column("TITULO_CAPA");
    const int preco = column("PRECO");
    QList<ReceiptLine> lines;
    // An inactive dataset gives an empty list, so both receipts then print no item lines.
    if (!cds.isActive())
        return lines;
    for (int pos = 0; pos < cds.rowCount(); ++pos) {
        if (cds.rowAt(pos) == NoBookmark)
            continue;   // the fresh line, not posted
        lines.append({cds.valueAt(pos, quantidade).toLongLong(), cds.valueAt(pos, edicaoCodigo).toString(),
                      cds.valueAt(pos, edicaoCapa).toString(), cds.valueAt(pos, produtoNome).toString(),
                      cds.valueAt(pos, tituloCapa).toString(), cds.valueAt(pos, preco).value<Money>()});
    }
    return lines;
}

ShopIdentity readShop()
{
    const ReportEnvironment &env = reportEnvironment();
    // lerLoja is optional in the environment. Without it an empty identity is used, and in both
    // cases nomeBanca is taken from dmA.
    ShopIdentity loja = env.lerLoja ? env.lerLoja() : ShopIdentity{};
    loja.nomeBanca = dmA->NomeBanca;
    return loja;
}

} // namespace

// ---- on paper ----

void TfVenda::aReciboExecute()
{
    // Typed input is settled before printing, so a customer, amount or scanned line still in an
    // edit appears on the receipt.
    settleTypedInput();
    TdmRScope run;
    run->rvsRelatorio.title = QStringLiteral("Recibo");
    // The callbacks capture this and call back into the form while execute runs within the scope
    // of run.
    run->rvsRelatorio.onPrintHeader = [this](ReportCanvas &c) { ReciboPrintHeader(c); };
    run->rvsRelatorio.onPrint = [this](ReportCanvas &c) { ReciboPrint(c); };
    run->rvsRelatorio.execute();
}

void TfVenda::ReciboPrintHeader(ReportCanvas &c)
{
    dmR->Cabecalho(QDate::currentDate());
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    // These x offsets from the left margin (20, 33, 35, 155, 170 and the right edge) are repeated
    // in ReciboPrint, so headings and values line up only while both lists match.
    c.printRight(left + 20, QStringLiteral("Código"));
    c.printRight(left + 33, QStringLiteral("Edição"));
    c.printLeft(left + 35, QStringLiteral("Produto"));
    c.printRight(left + 155, QStringLiteral("Quantidade"));
    c.printRight(left + 170, QStringLiteral("Preço"));
    c.printRight(right, QStringLiteral("Total"));
    c.rule(0.7);
    c.newLine();
}

void TfVenda::ReciboPrint(ReportCanvas &c)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const auto advance = [&c] { c.newLineOrPage(); };
    // The lines are read afresh on every call of the body callback.
    const QList<ReceiptLine> lines = receiptLines(cdsVenda);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ReceiptLine &l = lines[i];
        c.printRight(left + 20, l.edicaoCodigo);
        c.printRight(left + 33, l.edicaoCapa);
        c.printLeft(left + 35, l.produtoNome + QLatin1Char(' ') + l.tituloCapa.toLower());
        c.printRight(left + 155, QString::number(l.quantidade));
        c.printRight(left + 170, l.preco.format(u",##0.00"));
        c.printRight(right, l.total().format(u",##0.00"));
        // After the last line a rule is drawn instead of moving down, and the next block moves
        // down itself; with no lines, neither happens.
        if (i + 1 == lines.size())
            c.rule(0.7);
        else
            advance();
    }
    // Each summary row is printed only for a positive amount. Paid and change are left out on
    // credit sales, and change also when the sale has no lines.
    if (Conta > Money()) {
        advance();
        c.printLeft(left, QStringLiteral("Total"));
        c.printRight(left + 155, formatInteger(Quantidade, u",##0"));
        c.printRight(right, Conta.format(u",##0.00"));
    }
    if (Total > Money() && !onCredit()) {
        advance();
        c.printLeft(left, paymentCaption());
        c.printRight(right, Total.format(u",##0.00"));
    }
    if (Troco > Money() && !onCredit() && hasLines()) {
        advance();
        c.printLeft(left, QStringLiteral("Troco"));
        c.printRight(right, Troco.format(u",##0.00"));
    }
    c.rule(0.7);
    advance();
    c.printLeft(left, eClienteNome->text());
    if (!ClienteCNPJ.isEmpty())
        c.printRight(right, masks::formatDocument(ClienteCNPJ));
    if (onCredit()) {
        c.rule(0.7);
        advance();
        c.printLeft(left, QStringLiteral("Reconheço e pagarei a importância acima:"));
        advance();
        c.printLeft(left, QStringLiteral("Assinatura:"));
    }
    const ShopIdentity loja = readShop();
    // The messages block and its rule are printed only if at least one message is non-empty; empty
    // messages are skipped.
    const bool anyMessage = std::any_of(loja.mensagens.begin(), loja.mensagens.end(),
                                        [](const QString &m) { return !m.isEmpty(); });
    if (!anyMessage)
        return;
    c.rule(0.7);
    for (const QString &mensagem : loja.mensagens) {
        if (mensagem.isEmpty())
            continue;
        advance();
        c.printLeft(left, mensagem);
    }
}

// ---- on the receipt printer ----

void TfVenda::aReciboBobinaExecute()
{
    settleTypedInput();
    // The settings row is read before the destination is opened: a failed read leaves the
    // printer untouched.
    const ShopIdentity loja = readShop();
    const QList<ReceiptLine> lines = receiptLines(cdsVenda);
    const QDateTime now = QDateTime::currentDateTime();

    // Each row built below adds up to 48 characters: for example, an item row is 3+10+6+1+12+8+8
    // and the change row is 5+43.
    BobinaTxt bobina(BobinaTxt::Framing::Full);
    bobina.text(loja.nomeBanca);
    if (!loja.endereco.isEmpty())
        bobina.text(loja.endereco + QStringLiteral(", ") + loja.numero);
    if (!loja.cidade.isEmpty())
        bobina.text(loja.cidade + QLatin1Char(' ') + loja.uf);
    if (!loja.cnpj.isEmpty())
        bobina.text(masks::formatDocument(loja.cnpj));
    for (const QString &fone : {loja.fone1, loja.fone2, loja.fone3})
        if (!fone.isEmpty())
            bobina.text(masks::formatPhonePrint(fone));
    if (!loja.email.isEmpty())
        bobina.text(loja.email);
    if (!loja.site.isEmpty())
        bobina.text(loja.site);
    bobina.rule();
    bobina.text(QStringLiteral("Comprovante Venda")
                + CompletarEsquerda(formatDate(now.date()) + QLatin1Char(' ') + formatTime(now.time()), 31));
    bobina.text(QStringLiteral("Qtd    CodigoEdicao Produto        Preco   Total"));
    bobina.rule();
    for (const ReceiptLine &l : lines)
        bobina.text(CompletarEsquerda(QString::number(l.quantidade), 3) + CompletarEsquerda(l.edicaoCodigo, 10)
                    + CompletarEsquerda(l.edicaoCapa, 6) + QLatin1Char(' ')
                    + CompletarDireita(l.produtoNome.left(12), 12) + CompletarEsquerda(l.preco.format(u"#0.00"), 8)
                    + CompletarEsquerda(l.total().format(u"#0.00"), 8));
    bobina.rule();
    if (Conta > Money())
        bobina.text(QStringLiteral("Total") + CompletarEsquerda(formatInteger(Quantidade, u",##0"), 14)
                    + CompletarEsquerda(Conta.format(u",##0.00"), 29));
    if (Total > Money() && !onCredit()) {
        const QString caption = paymentCaption();
        // The caption's length depends on the payment kind, so the amount's width is whatever
        // BobinaTxt::Width leaves after it.
        bobina.text(caption + CompletarEsquerda(Total.format(u",##0.00"), int(BobinaTxt::Width - caption.size())));
    }
    // Same conditions as the paged receipt, but the list read here is tested directly instead of
    // hasLines.
    if (Troco > Money() && !onCredit() && !lines.isEmpty())
        bobina.text(QStringLiteral("Troco") + CompletarEsquerda(Troco.format(u",##0.00"), 43));
    bobina.rule();
    bobina.text(eClienteNome->text());
    if (!ClienteCNPJ.isEmpty())
        bobina.text(masks::formatDocument(ClienteCNPJ));
    if (onCredit()) {
        bobina.rule();
        // The roll uses unaccented spellings of the paged report's wording.
        bobina.text(QStringLiteral("Reconheco e pagarei a importancia acima:"));
        bobina.text(QStringLiteral("Assinatura:"));
    }
    bobina.rule();
    // Unlike the paged receipt, the rules around the messages are printed even when every message
    // is empty.
    for (const QString &mensagem : loja.mensagens)
        if (!mensagem.isEmpty())
            bobina.text(mensagem);
    bobina.rule();
    // Called once, after all text has been added.
    bobina.finish();
}
