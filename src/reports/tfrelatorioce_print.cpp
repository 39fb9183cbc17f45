// The return-call report's outputs: the page header and body with its totals, and the
// receipt-printer text.
#include "reports/tfrelatorioce.h"
#include "reports/reportfields.h"

#include "common/formats.h"
#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/tdmr.h"
#include "reports/returncallreport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>

using namespace velto;
using namespace velto::reportfields;

namespace {

// The "0" format prints plain digits with no thousands separator.
QString integer(const DataSet &rows, const QString &field)
{
    return formatInteger(rows.fieldByName(field).asInteger(), u"0");
}

} // namespace

// ---- on paper ----

void TfRelatorioCE::RelatorioPrintHeader(ReportCanvas &c)
{
    // The column offsets here are the ones RelatorioPrint uses, so each heading sits over its
    // values; right-aligned headings end at their offset.
    dmR->Cabecalho(QDate::currentDate());
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    c.printLeft(left, QStringLiteral("Lanç"));
    c.printRight(left + 17, QStringLiteral("Item"));
    c.printRight(left + 24, QStringLiteral("Des"));
    c.printRight(left + 31, QStringLiteral("Nota"));
    c.printRight(left + 51, QStringLiteral("Código"));
    c.printRight(left + 64, QStringLiteral("Edição"));
    c.printLeft(left + 66, QStringLiteral("Produto"));
    c.printRight(left + 153, QStringLiteral("Rem"));
    c.printRight(left + 162, QStringLiteral("Enc"));
    c.printRight(left + 171, QStringLiteral("Ven"));
    c.printRight(left + 183, QStringLiteral("Preço"));
    c.printRight(right, QStringLiteral("Total"));
    c.rule(0.7);
    c.newLine();
}

void TfRelatorioCE::RelatorioPrint(ReportCanvas &c)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const bool espaco = cbEspaco->isChecked();
    DataSet &cds = dmA->cdsRelatorio;
    // Built with the blank-form flag, so an Espaço run sums only the delivered copies.
    ReturnCallTotals totais(espaco);
    // The loop moves forward inside its body and breaks on the last row. The last item therefore
    // gets no separator rule and no newline, and the rule after the loop closes the list instead.
    for (cds.first(); !cds.eof();) {
        const ReturnCallItem item = ReturnCallItem::current(cds);
        c.printLeft(left, cds.fieldByName(QStringLiteral("LANCAMENTO")).asDate().toString(QStringLiteral("dd/MM")));
        c.printRight(left + 17, integer(cds, QStringLiteral("ITEM")));
        c.printRight(left + 24, discountColumn(item.desconto));
        // Only the last three characters of the invoice's CODIGOF are printed; items without an
        // invoice show 0.
        c.printRight(left + 31, text(cds, QStringLiteral("NOTA_CODIGOF")).right(3));
        c.printRight(left + 51, text(cds, QStringLiteral("EDICAO_CODIGOF")));
        c.printRight(left + 64, text(cds, QStringLiteral("EDICAO_CAPA")));
        const QString nome = text(cds, QStringLiteral("PRODUTO_NOME"));
        const QString titulo = text(cds, QStringLiteral("TITULO_CAPA")).trimmed();
        // With a cover title, name and title are joined by a comma and the title lowercased:
        // "Revista X" and "Especial" give "Revista X,especial". The result is cut to width 80.
        // Without a title, the name is printed untrimmed.
        c.printLeft(left + 66, titulo.isEmpty()
                                   ? nome
                                   : c.cutToWidth(nome.trimmed() + QLatin1Char(',') + titulo.toLower(), 80));
        c.printRight(left + 153, QString::number(item.remessa));
        // On a blank form partial items show **** instead of a blank to fill. Otherwise, ****
        // marks a partial item with nothing returned.
        if (espaco)
            c.printRight(left + 162, item.parcial ? QStringLiteral("****") : QStringLiteral("____"));
        else
            c.printRight(left + 162, item.parcial && item.encalhe == 0 ? QStringLiteral("****")
                                                                       : QString::number(item.encalhe));
        c.printRight(left + 171, espaco ? QStringLiteral("____") : QString::number(item.venda));
        c.printRight(left + 183, cbPrecoLiquido->isChecked() ? item.precoLiquido.format(sPrecoLiquido)
                                                             : item.preco.format(Duas));
        // The line total is the sold copies times the price: 3.00 × 4 sold prints 12.00, and 0
        // sold prints 0.00.
        if (espaco)
            c.printRight(right, QStringLiteral("______"));
        else if (cbTotalLiquido->isChecked())
            c.printRight(right, (item.precoLiquido * item.venda).format(sTotalLiquido));
        else
            c.printRight(right, (item.preco * item.venda).format(Duas));
        // Totals are added while the row is still current, before next() moves on.
        totais.add(cds);
        cds.next();
        if (cds.eof())
            break;
        // With LinhaSeparadora set, a rule follows every second item: after items 2, 4 and so on.
        if (dmA->LinhaSeparadora && totais.items() % 2 == 0)
            c.rule(0.7);
        c.newLineOrPage();
    }
    c.rule(0.7);
    c.newLineOrPage();
    totaisPagina(c, totais);

    if (cbMensagem->isChecked()) {
        c.rule(0.7);
        // shop() reads the settings at print time; empty messages are skipped.
        for (const QString &mensagem : shop().mensagens) {
            if (mensagem.isEmpty())
                continue;
            c.newLineOrPage();
            c.printLeft(left, mensagem);
        }
        c.rule(0.7);
    }
    if (cbRecibo->isChecked())
        pageReceipt(c);
}

void TfRelatorioCE::totaisPagina(ReportCanvas &c, const ReturnCallTotals &totais)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    const ReturnCallAmount &rem = totais.delivered();
    // Items and delivered copies share one cell: 12 items delivering 340 copies show "12/340".
    const QString itens = formatInteger(totais.items(), u",##0") + QLatin1Char('/') + formatInteger(rem.quantity, u",##0");
    const std::optional<Money> desconto = totais.commonDiscount();
    // Sixteen underscores form a blank to be filled in by hand.
    const QString line(16, QLatin1Char('_'));
    // The blank form prints the delivered amounts in the left block and leaves blanks on the right
    // for the settlement's total, discount and amount to pay.
    if (cbEspaco->isChecked()) {
        // A form for the distributor's settlement.
        c.printLeft(left, QStringLiteral("Total"));
        c.printRight(left + 54, itens);
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Bruto"));
        c.printRight(left + 54, rem.gross.format(sTotalLiquido));
        c.printLeft(left + 118, QStringLiteral("Total"));
        c.printRight(right, line);
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Desconto"));
        c.printRight(left + 54, rem.discount().format(sTotalLiquido));
        // When net totals are on, the right-hand discount line and its blank are left out.
        if (!cbTotalLiquido->isChecked()) {
            c.printLeft(left + 118, QStringLiteral("Desconto"));
            if (desconto)
                c.printRight(left + 151, desconto->format(u"##0.00") + QLatin1Char('%'));
            c.printRight(right, line);
        }
        c.newLineOrPage();
        c.printLeft(left, QStringLiteral("Líquido"));
        c.printRight(left + 54, rem.net.format(sTotalLiquido));
        c.printLeft(left + 118, QStringLiteral("Total a Pagar"));
        c.printRight(right, line);
        return;
    }
    const ReturnCallAmount &enc = totais.returned();
    const ReturnCallAmount &ven = totais.sold();
    // Delivered, returned and sold amounts are right-aligned at two fixed offsets and at the right
    // margin.
    const auto three = [&](const QString &a, const QString &b, const QString &d) {
        c.printRight(left + 76, a);
        c.printRight(left + 131, b);
        c.printRight(right, d);
    };
    c.printLeft(left, QStringLiteral("Total"));
    three(QStringLiteral("Remessa"), QStringLiteral("Encalhe"), QStringLiteral("Venda"));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Quantidade"));
    three(itens, formatInteger(enc.quantity, u",##0"), formatInteger(ven.quantity, u",##0"));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Bruto"));
    three(rem.gross.format(sTotalLiquido), enc.gross.format(sTotalLiquido), ven.gross.format(sTotalLiquido));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Desconto"));
    if (desconto)
        c.printRight(left + 33, desconto->format(u"##0.00") + QLatin1Char('%'));
    three(rem.discount().format(sTotalLiquido), enc.discount().format(sTotalLiquido),
          ven.discount().format(sTotalLiquido));
    c.newLineOrPage();
    c.printLeft(left, QStringLiteral("Líquido"));
    three(rem.net.format(sTotalLiquido), enc.net.format(sTotalLiquido), ven.net.format(sTotalLiquido));
}

// ---- on the receipt printer ----

void TfRelatorioCE::ImprimirBobina()
{
    const bool espaco = cbEspaco->isChecked();
    BobinaTxt bobina(BobinaTxt::Framing::Full);
    bobina.reportHeader(shop(), dmA->Usuario, QDateTime::currentDateTime());
    // Texts on the roll are written without accents, unlike the page title.
    bobina.text(QStringLiteral("Chamada Encalhe: Codigo ") + eCECodigo->text() + QStringLiteral(" Codigof ")
                + eCECodigof->text());
    bobina.rule();
    // The columns are 7+13+4+4+4+8+8, 48 characters in all. Each item line below keeps the same
    // widths, and the " ***", " ___" and " _______" fillers match their columns.
    bobina.text(CompletarDireita(QStringLiteral("Edicao"), 7) + CompletarDireita(QStringLiteral("Produto"), 13)
                + CompletarEsquerda(QStringLiteral("Rem"), 4) + CompletarEsquerda(QStringLiteral("Enc"), 4)
                + CompletarEsquerda(QStringLiteral("Ven"), 4) + CompletarEsquerda(QStringLiteral("Preco"), 8)
                + CompletarEsquerda(QStringLiteral("Total"), 8));
    bobina.rule();

    DataSet &cds = dmA->cdsRelatorio;
    ReturnCallTotals totais(espaco);
    for (cds.first(); !cds.eof(); cds.next()) {
        const ReturnCallItem item = ReturnCallItem::current(cds);
        QString linha = CompletarDireita(text(cds, QStringLiteral("EDICAO_CAPA")), 7)
                        + CompletarDireita(text(cds, QStringLiteral("PRODUTO_NOME")).left(13), 13)
                        + CompletarEsquerda(QString::number(item.remessa), 4);
        if (espaco)
            linha += (item.parcial ? QStringLiteral(" ***") : QStringLiteral(" ___")) + QStringLiteral(" ___");
        else
            linha += (item.parcial && item.encalhe == 0 ? QStringLiteral(" ***")
                                                        : CompletarEsquerda(QString::number(item.encalhe), 4))
                     + CompletarEsquerda(QString::number(item.venda), 4);
        linha += CompletarEsquerda(cbPrecoLiquido->isChecked() ? item.precoLiquido.format(sPrecoLiquido)
                                                               : item.preco.format(u"0.00"),
                                   8);
        if (espaco)
            linha += QStringLiteral(" _______");
        else if (cbTotalLiquido->isChecked())
            linha += CompletarEsquerda((item.precoLiquido * item.venda).format(sTotalLiquido), 8);
        else
            linha += CompletarEsquerda((item.preco * item.venda).format(u"0.00"), 8);
        bobina.text(linha);

        // The optional second line is the launch date, then a space and the cover title. With only
        // the title checked, the line starts with a space, and it is left out when both parts are
        // empty.
        const QString titulo = text(cds, QStringLiteral("TITULO_CAPA"));
        QString segunda;
        if (cbLancamento->isChecked())
            segunda = cds.fieldByName(QStringLiteral("LANCAMENTO")).asDate().toString(QStringLiteral("dd/MM/yy"));
        if (cbTituloCapa->isChecked() && !titulo.isEmpty())
            segunda += QLatin1Char(' ') + titulo;
        if (!segunda.isEmpty())
            bobina.text(segunda);
        // Added after both lines are written, while the row is still current.
        totais.add(cds);
    }

    const ReturnCallAmount &rem = totais.delivered();
    const ReturnCallAmount &enc = totais.returned();
    const ReturnCallAmount &ven = totais.sold();
    // Two 13-character blanks that fill the returned and sold columns on a blank form.
    const QString blanks = QStringLiteral(" ____________ ____________");
    bobina.rule();
    // The label plus its width always ends the first column at 22 characters: 5+17, 10+12, 8+14
    // and 7+15.
    bobina.text(QStringLiteral("Total") + CompletarEsquerda(QStringLiteral("Remessa"), 17)
                + CompletarEsquerda(QStringLiteral("Encalhe"), 13) + CompletarEsquerda(QStringLiteral("Venda"), 13));
    bobina.text(QStringLiteral("Quantidade")
                + CompletarEsquerda(formatInteger(totais.items(), u"0") + QLatin1Char('/')
                                        + formatInteger(rem.quantity, u"0"), 12)
                + (espaco ? blanks
                          : CompletarEsquerda(formatInteger(enc.quantity, u"0"), 13)
                                + CompletarEsquerda(formatInteger(ven.quantity, u"0"), 13)));
    // `value` picks gross, discount or net from each amount, so the three money lines share one
    // layout.
    const auto money = [&](const QString &title, int width, auto value) {
        bobina.text(title + CompletarEsquerda(value(rem).format(sTotalLiquido), width)
                    + (espaco ? blanks
                              : CompletarEsquerda(value(enc).format(sTotalLiquido), 13)
                                    + CompletarEsquerda(value(ven).format(sTotalLiquido), 13)));
    };
    money(QStringLiteral("Bruto"), 17, [](const ReturnCallAmount &a) { return a.gross; });
    money(QStringLiteral("Desconto"), 14, [](const ReturnCallAmount &a) { return a.discount(); });
    money(QStringLiteral("Liquido"), 15, [](const ReturnCallAmount &a) { return a.net; });
    bobina.rule();
    // The shared discount line appears only when commonDiscount gives a value.
    if (const std::optional<Money> desconto = totais.commonDiscount()) {
        bobina.text(QStringLiteral("Desconto") + CompletarEsquerda(desconto->format(u"0.00"), 14));
        bobina.rule();
    }
    if (cbMensagem->isChecked())
        rollMessages(bobina, shop());   // read again: the settings may have changed meanwhile
    if (cbRecibo->isChecked())
        rollReceipt(bobina);
    // Closes the roll output once every block has been written.
    bobina.finish();
}
