/*
 * Writes the settled return call as text for the "Morvinta" reader. LineWriter appends each value
 * padded to its width and follows it with ";". settledReturnCallLine fixes the order and widths of
 * the 27 fields. settledReturnCallFile puts the header first, ends every line with CR LF and
 * encodes the whole text at once.
 */
#include "stock/distributor/returncallexport.h"

#include "common/cp1252.h"
#include "common/formats.h"
#include "common/routines_text.h"

namespace velto::distributor {

namespace {

enum class Align { Left, Right };

// Builds one line in field order; each field ends with ";", the last included, so a full record
// reads back as 27 fields plus an empty 28th.
class LineWriter
{
public:
    // A value longer than its width is written whole.
    void field(const QString &value, int width, Align align)
    {
        m_line += align == Align::Right ? CompletarEsquerda(value, width) : CompletarDireita(value, width);
        m_line += u';';
    }

    // Text from the data: a ";" or a line break inside it would shift or split the record.
    void text(QString value, int width)
    {
        // The length is unchanged, so the padding still matches the width.
        for (QChar &c : value) {
            if (c == u';' || c == u'\r' || c == u'\n')
                c = u' ';
        }
        field(value, width, Align::Left);
    }

    void number(std::optional<qint32> value, int width)
    {
        // A missing number gives a blank padded field, which the reader's strict integer
        // conversion would reject.
        field(value ? QString::number(*value) : QString(), width, Align::Right);
    }

    void quantity(std::optional<qint32> value)
    {
        // Missing quantities become "0", so the three quantity columns are never blank.
        field(QString::number(value.value_or(0)), 10, Align::Right);
    }

    void money(std::optional<Money> value, int width)
    {
        field(value ? value->format(u"0.00") : QString(), width, Align::Right);
    }

    void date(const QDate &value)
    {
        field(formatDate(value), 10, Align::Left);
    }

    QString line() const { return m_line; }

private:
    QString m_line;
};

} // namespace

// The column names are padded to the same widths as the fields, so the header lines up with the
// records. It starts with "R", which the "Morvinta" reader skips as not a record.
QString settledReturnCallHeader()
{
    return QStringLiteral("R;     Ponto;Fornecedor;      Nota;        CE;      CodigoBarras;   Produto;  ProdutoF;")
           + QStringLiteral("NomeProduto                   ;    Edicao;   EdicaoF;TituloCapa                    ;")
           + QStringLiteral("E.Capa;   Remessa; Devolucao;     Venda;             Preco;  Desconto;Lancamento;Recolhimet;R;")
           + QStringLiteral("FD ;    Padrao;   Assunto;Nome Assunto                  ;      Item;Capa                          ;");
}

QString settledReturnCallLine(const SettledReturnCallItem &item)
{
    LineWriter w;
    // Record type 3, one of the three types the "Morvinta" reader accepts.
    w.field(QStringLiteral("3"), 1, Align::Left);
    // Field 2, which the "Morvinta" reader takes as the point number, holds fornecedorCodigoF, and
    // field 3 holds fornecedorCodigo.
    w.number(item.fornecedorCodigoF, 10);
    w.number(item.fornecedorCodigo, 10);
    w.number(item.ceCodigoF, 10); // the return call's number stands for the invoice's too
    w.number(item.ceCodigoF, 10);
    w.text(item.codigoBarras, 18);
    w.number(item.produtoCodigoF, 10);
    w.number(item.produtoCodigo, 10);
    w.text(item.produtoNome, 30);
    w.number(item.edicaoCodigoF, 10);
    w.number(item.edicaoCodigo, 10);
    w.text(item.tituloCapa, 30);
    w.text(item.edicaoCapa, 6);
    w.quantity(item.remessa);
    w.quantity(item.encalhe);
    w.quantity(item.venda);
    w.money(item.preco, 18);
    w.money(item.desconto, 10);
    w.date(item.lancamento);
    w.date(item.recolhimento);
    w.text(item.tipoRecolhimento, 1);
    // Constant values for the "FD" and "Padrao" columns, fields 22 and 23.
    w.field(QStringLiteral("I"), 3, Align::Left);
    w.field(QStringLiteral("0"), 10, Align::Right);
    w.number(item.assuntoCodigo, 10);
    w.text(item.assuntoNome, 30);
    // Written into field 26 so the return-call reader restores each row's ITEM.
    w.number(item.item, 10);
    w.text(item.capa, 30);
    return w.line();
}

QByteArray settledReturnCallFile(const QList<SettledReturnCallItem> &items)
{
    // Every line, the last included, ends with CR LF.
    QString text = settledReturnCallHeader() + QStringLiteral("\r\n");
    for (const SettledReturnCallItem &item : items)
        text += settledReturnCallLine(item) + QStringLiteral("\r\n");
    // Matches textLines, which reads a file without a byte-order mark as Windows-1252.
    return cp1252::encode(text);
}

} // namespace velto::distributor
