/*
 * Prints one edition's statement. A two-line heading shows its product and edition, followed by
 * three lists described as data in sections(). For each list, open() reruns dmA's shared
 * cdsRelatorio with that list's query and order. printSection() then prints the titles, one line
 * per row and a totals line; a list with no rows is skipped entirely. A column's kind decides both
 * how its cell is formatted and whether it is summed. showEditionStatement runs the statement
 * inside a TdmRScope, which closes cdsRelatorio when the run ends.
 */
#include "reports/editionstatement.h"

#include "common/error.h"
#include "common/formats.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "reporting/reportrows.h"
#include "reporting/tdmr.h"

#include <QList>
#include <QScopeGuard>

namespace velto {

namespace {

// One column of a list. The same entry places its title, each row's cell and, for summed kinds,
// the totals line.
struct ListColumn
{
    enum class Cell {
        Date,       // "dd/mm/yyyy"
        Time,       // "hh:mm"
        Text,       // as stored
        Name,       // its first 20 characters
        Quantity,   // ",##0", summed on the totals line
        Price,      // ",##0.00"
        Amount      // quantity × unit value, ",##0.00", summed on the totals line
    };
    enum class At { Left, Right, Edge };   // starting at x, ending at x, ending at the right margin

    const char *title;
    At at;
    double x;   // millimetres from the left margin
    Cell cell;
    // The field read for the cell. For an Amount column it is the quantity, multiplied by the
    // field named in unitValue.
    const char *field;
    // Read only by Amount columns; null in every other column.
    const char *unitValue = nullptr;   // an amount's unit value
};

using Cell = ListColumn::Cell;
using At = ListColumn::At;

} // namespace

// One list of the statement: its query (parameter EDICAO_ID), its order and its columns.
struct EditionStatement::Section
{
    // The query up to and including its WHERE, with a trailing space; open() binds EDICAO_ID.
    QString sql;
    // Field names separated by semicolons and handed to setIndexFieldNames. For example,
    // "DATA;HORA" sorts by date, then by time.
    QString index;
    QList<ListColumn> columns;
};

namespace {

// The invoice and return-call amounts use the edition's present price. A movement without a
// customer (a counter sale) is listed too.
const QList<EditionStatement::Section> &sections()
{
    // Built once, on the first call. An x of 45 right-aligns a cell to end 45 mm from the left
    // margin. The Total column is REMESSA × PRECO on invoices, QUANTIDADE × VALOR on movements and
    // VENDA × PRECO on return calls.
    static const QList<EditionStatement::Section> list = {
        {QStringLiteral("SELECT N.EMISSAO, N.CODIGO, N.CODIGOF, N.USUARIO, I.REMESSA, E.PRECO "
                        "FROM NOTA_ITEM I "
                        "JOIN NOTA N ON N.ID = I.NOTA_ID "
                        "JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                        "WHERE I.EDICAO_ID = :EDICAO_ID "),
         QStringLiteral("EMISSAO"),
         {{"Emissão", At::Left, 0, Cell::Date, "EMISSAO"},
          {"Nota Código", At::Right, 45, Cell::Text, "CODIGO"},
          {"Nota Códigof", At::Right, 70, Cell::Text, "CODIGOF"},
          {"Usuário", At::Left, 108, Cell::Name, "USUARIO"},
          {"Remessa", At::Right, 155, Cell::Quantity, "REMESSA"},
          {"Preço", At::Right, 170, Cell::Price, "PRECO"},
          {"Total", At::Edge, 0, Cell::Amount, "REMESSA", "PRECO"}}},
        {QStringLiteral("SELECT M.DATA, M.HORA, M.QUANTIDADE, M.VALOR, V.NOME VENDEDOR_NOME, "
                        "L.NOME CLIENTE_NOME, H.NOME HISTORICO_NOME "
                        "FROM MOVIMENTO M "
                        "JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                        "LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
                        "JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
                        "WHERE M.EDICAO_ID = :EDICAO_ID "),
         QStringLiteral("DATA;HORA"),
         {{"Data", At::Left, 0, Cell::Date, "DATA"},
          {"Hora", At::Left, 22, Cell::Time, "HORA"},
          {"Histórico", At::Left, 34, Cell::Name, "HISTORICO_NOME"},
          {"Cliente", At::Left, 71, Cell::Name, "CLIENTE_NOME"},
          {"Vendedor", At::Left, 108, Cell::Name, "VENDEDOR_NOME"},
          {"Quantidade", At::Right, 155, Cell::Quantity, "QUANTIDADE"},
          {"Valor", At::Right, 170, Cell::Price, "VALOR"},
          {"Total", At::Edge, 0, Cell::Amount, "QUANTIDADE", "VALOR"}}},
        {QStringLiteral("SELECT C.EMISSAO, C.CODIGO, C.CODIGOF, C.USUARIO, I.REMESSA, I.ENCALHE, I.VENDA, E.PRECO "
                        "FROM CE_ITEM I "
                        "JOIN CE C ON C.ID = I.CE_ID "
                        "JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                        "WHERE I.EDICAO_ID = :EDICAO_ID "),
         QStringLiteral("EMISSAO"),
         {{"Emissão", At::Left, 0, Cell::Date, "EMISSAO"},
          {"CE Código", At::Right, 45, Cell::Text, "CODIGO"},
          {"CE Códigof", At::Right, 70, Cell::Text, "CODIGOF"},
          {"Usuário", At::Left, 72, Cell::Name, "USUARIO"},
          {"Rem", At::Right, 125, Cell::Quantity, "REMESSA"},
          {"Enc", At::Right, 140, Cell::Quantity, "ENCALHE"},
          {"Ven", At::Right, 155, Cell::Quantity, "VENDA"},
          {"Preço", At::Right, 170, Cell::Price, "PRECO"},
          {"Total", At::Edge, 0, Cell::Amount, "VENDA", "PRECO"}}},
    };
    return list;
}

QString text(const DataSet &row, const char *field)
{
    return row.fieldByName(QLatin1String(field)).asString();
}

void put(ReportCanvas &c, const ListColumn &column, const QString &value)
{
    // Example: with a 10 mm left margin and x = 45, a Right cell ends at 55 mm. Edge ignores x.
    const double left = c.marginLeft();
    switch (column.at) {
    case At::Left:
        c.printLeft(left + column.x, value);
        break;
    case At::Right:
        c.printRight(left + column.x, value);
        break;
    case At::Edge:
        c.printRight(c.pageWidth() - c.marginRight(), value);
        break;
    }
}

} // namespace

// The edition's values are read once, here, so the heading does not depend on where cdsEdicao's
// cursor is while printing.
EditionStatement::EditionStatement(const DataSet &edicao)
    : m_id(edicao.fieldByName(QStringLiteral("ID")).asInteger()),
      m_produtoCodigo(text(edicao, "PRODUTO_CODIGO")),
      m_produtoCodigof(text(edicao, "PRODUTO_CODIGOF")),
      m_produtoNome(text(edicao, "PRODUTO_NOME")),
      m_codigo(text(edicao, "CODIGO")),
      m_codigof(text(edicao, "CODIGOF")),
      m_tituloCapa(text(edicao, "TITULO_CAPA")),
      m_edicaoCapa(text(edicao, "EDICAO_CAPA")),
      m_preco(edicao.fieldByName(QStringLiteral("PRECO")).asMoney())
{
}

void EditionStatement::printHeader(ReportCanvas &)
{
    // The lists' titles print once, where each list starts.
    dmR->Cabecalho(QDate::currentDate());
}

void EditionStatement::print(ReportCanvas &c)
{
    // The heading reuses the lists' positions at 45, 70 and 72 mm, so product and edition codes
    // line up with the columns below.
    const double left = c.marginLeft();
    c.printLeft(left, QStringLiteral("Produto"));
    c.printRight(left + 45, m_produtoCodigo);
    c.printRight(left + 70, m_produtoCodigof);
    c.printLeft(left + 72, m_produtoNome);
    c.newLine();
    c.printLeft(left, QStringLiteral("Edição"));
    c.printRight(left + 45, m_codigo);
    c.printRight(left + 70, m_codigof);
    c.printLeft(left + 72, m_tituloCapa);
    c.printRight(left + 150, m_edicaoCapa);
    c.printRight(c.pageWidth() - c.marginRight(), m_preco.format(u",##0.00"));
    c.rule(0.7);
    // All lists share cdsRelatorio, so each list is printed before the next open() replaces its
    // rows.
    for (const Section &section : sections())
        if (open(section))
            printSection(c, section);
}

bool EditionStatement::open(const Section &section)
{
    cursorEspera(true);
    // The guard restores the cursor even when Abrir throws.
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    DataSet &cds = dmA->cdsRelatorio;
    Provider &dsp = dmA->provedor(cds);
    // The dataset is closed before its SQL changes, and parameters are cleared so none is left
    // over from the previous list.
    cds.close();
    dsp.setSql(section.sql);
    dsp.clearParams();
    dsp.setParam(QStringLiteral("EDICAO_ID"), m_id);
    dmA->Abrir(cds);
    cds.setIndexFieldNames(section.index);
    // False when the list has no rows; its titles and totals are then not printed either.
    return !cds.isEmpty();
}

void EditionStatement::printSection(ReportCanvas &c, const Section &section)
{
    // Every step down may start a new page, so a list that begins at the foot of a page
    // never prints below its bottom margin.
    c.newLineOrPage();
    // The first step leaves a blank line; the second is the title line.
    c.newLineOrPage();
    for (const ListColumn &column : section.columns)
        put(c, column, QString::fromUtf8(column.title));
    c.rule(0.7);
    c.newLineOrPage();

    DataSet &cds = dmA->cdsRelatorio;
    // One zero-started sum per column, at the same index as the column; only Quantity slots are
    // filled.
    QList<qint64> sums(section.columns.size());
    // A single total per list, since each section has exactly one Amount column.
    Money total;
    // The lambda prints one row's cells; printRows returns how many rows it printed, and the
    // totals line shows that count.
    const qint64 rows = printRows(c, cds, dmA->LinhaSeparadora, [&] {
        for (qsizetype i = 0; i < section.columns.size(); ++i) {
            const ListColumn &column = section.columns.at(i);
            const Field &field = cds.fieldByName(QLatin1String(column.field));
            QString value;
            switch (column.cell) {
            case Cell::Date:
                value = formatDate(field.asDate());
                break;
            case Cell::Time:
                // A null time prints blank; dates are formatted without that check.
                value = field.isNull() ? QString() : formatShortTime(field.asTime());
                break;
            case Cell::Text:
                value = field.asString();
                break;
            case Cell::Name:
                value = field.asString().left(20);
                break;
            case Cell::Quantity:
                sums[i] += field.asInteger();
                value = formatInteger(field.asInteger(), u",##0");
                break;
            case Cell::Price:
                value = field.asMoney().format(u",##0.00");
                break;
            case Cell::Amount: {
                // Example: VENDA 3 at PRECO 2.50 prints 7.50 and adds 7.50 to the list's total.
                const Money amount = cds.fieldByName(QLatin1String(column.unitValue)).asMoney() * field.asInteger();
                total += amount;
                value = amount.format(u",##0.00");
                break;
            }
            }
            put(c, column, value);
        }
    });

    const double left = c.marginLeft();
    c.printLeft(left, QStringLiteral("Total"));
    // The row count is right-aligned at 45 mm, under the second column.
    c.printRight(left + 45, formatInteger(rows, u",##0"));
    // Only Quantity and Amount columns get a value on the totals line, each at its own column
    // position.
    for (qsizetype i = 0; i < section.columns.size(); ++i) {
        const ListColumn &column = section.columns.at(i);
        if (column.cell == Cell::Quantity)
            put(c, column, formatInteger(sums.at(i), u",##0"));
        else if (column.cell == Cell::Amount)
            put(c, column, total.format(u",##0.00"));
    }
    c.rule(0.7);
}

void showEditionStatement()
{
    const DataSet &edicao = dmA->cdsEdicao;
    // Checked before any run is created, so nothing opens when no edition is current.
    if (!edicao.isActive() || edicao.isEmpty())
        throw Error(QStringLiteral("Não selecionou edição"));
    EditionStatement statement(edicao);
    // The handlers capture statement by reference. It outlives the run because run is declared
    // after it, so run ends (closing cdsRelatorio) first.
    TdmRScope run(QStringLiteral("Extrato Edição"), [&](ReportCanvas &c) { statement.printHeader(c); },
                  [&](ReportCanvas &c) { statement.print(c); }, &dmA->cdsRelatorio);
    run->rvsRelatorio.execute();
}

} // namespace velto
