/*
 * Builds and runs the sale's lines: the in-memory fields of cdsVenda, the grid over them, the
 * lookup that fills a line from an edition typed in any of four columns, the totals, the stock
 * colouring and the F7 edition picker. Typing into a lookup column starts a search instead of
 * storing the text; a match fills the line, and a miss beeps and writes the message panel. A post
 * is refused while no edition was found. Each post or delete recomputes the totals and, on the
 * next turn of the event loop, appends a fresh line so the clerk always types on an empty row.
 * m_deleting links beforeDelete to rowRemoved to tell a deletion from a cancelled insert.
 */
#include "sales/tfvenda.h"

#include "common/abort.h"
#include "data/dataset/fieldhandle.h"
#include "data/tdma/tdma.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <optional>
#include <tuple>

using namespace velto;
using velto::sales::LookupColumn;

namespace {

// the lines' fields
namespace f {
// Several of these names are also read from the edition register's dataset in aEdicaoExecute, so
// renaming one touches both.
const QString QUANTIDADE = QStringLiteral("QUANTIDADE");
const QString CODIGO_BARRAS = QStringLiteral("CODIGO_BARRAS");
const QString EDICAO_ID = QStringLiteral("EDICAO_ID");
const QString EDICAO_CODIGO = QStringLiteral("EDICAO_CODIGO");
const QString PRODUTO_NOME = QStringLiteral("PRODUTO_NOME");
const QString TITULO_CAPA = QStringLiteral("TITULO_CAPA");
const QString EDICAO_CAPA = QStringLiteral("EDICAO_CAPA");
const QString PRECO = QStringLiteral("PRECO");
const QString CAPA = QStringLiteral("CAPA");
const QString ESTOQUE = QStringLiteral("ESTOQUE");
const QString MINIMO = QStringLiteral("MINIMO");
} // namespace f

// applyColouring tests these in this order: Oversold when stock is below the quantity, LastCopies
// when they are equal, BelowMinimum when what would remain is under MINIMO.
const QColor Oversold(210, 105, 30);   // more sold than in stock
const QColor LastCopies(0, 0, 255);
const QColor BelowMinimum(0, 100, 0);

} // namespace

void TfVenda::buildLines()
{
    const auto add = [this](const QString &name, FieldType type, int size, const QString &label) {
        return &cdsVenda.addField(FieldDef(name, type, size, label));
    };
    // The order of the fields is the grid model's column order; focusBarcode uses CODIGO_BARRAS's
    // index as its column.
    m_line.QUANTIDADE = add(f::QUANTIDADE, FieldType::Integer, 0, QStringLiteral("Quantidade"));
    m_line.CODIGO_BARRAS = add(f::CODIGO_BARRAS, FieldType::String, 18, QStringLiteral("Código Barras"));
    m_line.EDICAO_ID = &cdsVenda.addField(FieldDef(f::EDICAO_ID, FieldType::Integer).asHidden());
    m_line.EDICAO_CODIGO = add(f::EDICAO_CODIGO, FieldType::Integer, 0, QStringLiteral("Edição Código"));
    m_line.PRODUTO_NOME = add(f::PRODUTO_NOME, FieldType::String, 30, QStringLiteral("Produto Nome"));
    m_line.TITULO_CAPA = add(f::TITULO_CAPA, FieldType::String, 30, QStringLiteral("Título Capa"));
    m_line.EDICAO_CAPA = add(f::EDICAO_CAPA, FieldType::String, 6, QStringLiteral("Edição Capa"));
    m_line.PRECO = &cdsVenda.addField(
        FieldDef(f::PRECO, FieldType::Money, 0, QStringLiteral("Preço")).withDisplayFormat(QStringLiteral(",#0.00")));
    m_line.CAPA = add(f::CAPA, FieldType::String, 20, QStringLiteral("Capa"));
    m_line.ESTOQUE = add(f::ESTOQUE, FieldType::Integer, 0, QStringLiteral("Estoque"));
    m_line.MINIMO = add(f::MINIMO, FieldType::Integer, 0, QStringLiteral("Mínimo"));
    cdsVenda.setIndexName(QString());
    cdsVenda.createDataSet();

    // typing into these columns looks the edition up instead of storing the text
    const auto lookup = [this](LookupColumn column) {
        return [this, column](Field &sender, const QString &text) { lookUpEdition(sender, column, text); };
    };
    m_line.CODIGO_BARRAS->setText = lookup(LookupColumn::Barcode);
    m_line.EDICAO_CODIGO->setText = lookup(LookupColumn::EditionCode);
    m_line.PRODUTO_NOME->setText = lookup(LookupColumn::ProductName);
    m_line.TITULO_CAPA->setText = lookup(LookupColumn::CoverTitle);
    // a line whose edition was not found stays open, without a word
    cdsVenda.beforePost = [this](DataSet &) {
        // EDICAO_CODIGO gets a positive value only from a matched lookup or the picker, so a
        // positive code marks a found line.
        if (m_line.EDICAO_CODIGO->asInteger() <= 0)
            throw Abort();
    };
    cdsVenda.afterPost = [this](DataSet &) {
        // The totals are refreshed first, so the panels show the new count before the fresh line
        // is appended.
        linesChanged();
        // the fresh line once the move that posted this one is over
        QTimer::singleShot(0, this, [this] { ensureFreshLine(); });
    };
    // a deleted line drops out of the totals at once; a cancelled one only clears the message
    cdsVenda.beforeDelete = [this](DataSet &) { m_deleting = true; };
    connect(&cdsVenda, &DataSet::rowRemoved, this, [this] {
        // A rowRemoved with no beforeDelete before it is an insert being cancelled, such as
        // leaving the empty fresh line, which only clears the message.
        if (!m_deleting) {
            setPanel(3, QString());
            return;
        }
        m_deleting = false;
        linesChanged();
        // Deferred like the append after a post, so it runs once the removal is over.
        QTimer::singleShot(0, this, [this] { ensureFreshLine(); });
    });
    connect(&cdsVenda, &DataSet::currentChanged, this, [this] { currentLineChanged(); });
}

void TfVenda::setUpGrid()
{
    dbgVenda->setDataSet(&cdsVenda);
    // Price, stock and minimum are built with a different flag and painted on the palette's
    // tool-tip background.
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    QList<GridColumn> columns;
    for (const QString &name : {f::QUANTIDADE, f::CODIGO_BARRAS, f::EDICAO_CODIGO, f::PRODUTO_NOME, f::TITULO_CAPA, f::EDICAO_CAPA})
        columns.append(GridColumn{name});
    for (const QString &name : {f::PRECO, f::ESTOQUE, f::MINIMO})
        columns.append(GridColumn{name, QString(), 0, true, info});
    dbgVenda->setColumns(columns);
    // No confirmation: Ctrl+Delete removes a line at once.
    dbgVenda->setConfirmDelete(false);
    dbgVenda->setCancelOnExit(true);
    dbgVenda->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::DoubleClicked);
    dbgVenda->setToolTip(QStringLiteral("Informar código barras, código edição, nome produto ou título capa\r\n"
                                        "Ctrl Delete para deletar um registro\r\nF5 para selecionar a grade"));
    // Enter or Tab, on the grid or in a cell being typed, posts the line
    dbgVenda->setRowCommit([this] { commitLine(); });
    // the message goes when the grid is left
    dbgVenda->installEventFilter(this);
}

void TfVenda::currentLineChanged()
{
    // aCapa is still null while buildLines runs, before buildActions, and currentChanged can fire
    // then; nothing happens with the cover hidden or with no current row.
    if (!aCapa || !aCapa->isChecked() || cdsVenda.recNo() < 0)
        return;
    // A line not yet found keeps the previous cover name, so the picture does not blank while a
    // code is being typed.
    if (m_line.EDICAO_CODIGO->asInteger() > 0)
        Capa = m_line.CAPA->asString();
    loadCover();
}

qint64 TfVenda::TOTAL_QUANTIDADE() const
{
    return totals().first;
}

Money TfVenda::TOTAL_VENDA() const
{
    return totals().second;
}

// Both aggregates over the posted lines in one walk: every post asks for both.
std::pair<qint64, Money> TfVenda::totals() const
{
    qint64 quantity = 0;
    Money sale;
    const int q = m_line.QUANTIDADE->index();
    const int p = m_line.PRECO->index();
    for (int pos = 0; pos < cdsVenda.rowCount(); ++pos) {
        // Positions without a bookmark are skipped and add neither copies nor money.
        if (cdsVenda.rowAt(pos) == NoBookmark)
            continue;
        const qint64 copies = cdsVenda.valueAt(pos, q).toLongLong();
        quantity += copies;
        // Example: lines of 2 × 5,50 and 1 × 12,00 give a quantity of 3 and a sale of 23,00.
        sale += cdsVenda.valueAt(pos, p).value<Money>() * copies;
    }
    return {quantity, sale};
}

void TfVenda::linesChanged()
{
    std::tie(Quantidade, Conta) = totals();
    // The count goes through Money only for its ',##0' formatting, without decimals.
    setPanel(0, Money::fromUnits(Quantidade).format(u",##0"));
    setPanel(1, QStringLiteral("Conta ") + Conta.format(u",##0.00"));
    setPanel(3, QString());
    // Must follow the new Conta, since the change is Total minus Conta.
    CalcularTroco();
    if (cdsVenda.recNo() >= 0 && !cdsVenda.isEmpty())
        Capa = m_line.CAPA->asString();
    loadCover();
    // The actions' enabled states depend on hasLines, so they are refreshed now.
    requestActionUpdate();
}

void TfVenda::ensureFreshLine()
{
    // Appends only from Browse: a line already in Insert or Edit is left alone, so repeated calls
    // never add a second empty line.
    if (cdsVenda.isActive() && cdsVenda.state() == DataSetState::Browse && canInsert())
        cdsVenda.append();
}

void TfVenda::commitLine()
{
    // The text in the cell editor must reach its field before the post, or a barcode still being
    // typed would not yet be in the line.
    completeTypedLine();
    cdsVenda.post();   // refused silently while the edition is not found
    // If the post was refused, the row stays in Insert, nothing is appended, and the focus goes
    // back to its barcode cell.
    ensureFreshLine();
    focusBarcode();
}

void TfVenda::focusBarcode()
{
    ensureFreshLine();
    if (!dbgVenda || cdsVenda.recNo() < 0)
        return;
    // the model's columns are the fields
    dbgVenda->setCurrentIndex(dbgVenda->model()->index(cdsVenda.recNo(), m_line.CODIGO_BARRAS->index()));
    if (isVisible())
        dbgVenda->setFocus(Qt::OtherFocusReason);
}

// The text still in an open cell editor reaches its field first.
void TfVenda::completeTypedLine()
{
    dbgVenda->commitEditor();
    cdsVenda.updateRecord();
}

// ---- edition lookups ----

void TfVenda::lookUpEdition(Field &sender, LookupColumn column, const QString &text)
{
    // Blank text stores nothing and leaves the line as it was.
    if (text.trimmed().isEmpty())
        return;
    bool number = true;
    // An edition code that is not an integer, such as "12a", is never searched and counts as a
    // miss.
    if (column == LookupColumn::EditionCode)
        text.trimmed().toInt(&number);
    std::optional<fb::QueryResult> found;
    if (number)
        found = sales::findEdition(*dmA, column, text.trimmed(), aEstoque->isChecked());
    if (!found) {
        // A 13-character barcode not found as an edition may belong to a product; when
        // loadProductEditions finds its editions, the message points the clerk to F7 to pick one.
        const bool fallback = column == LookupColumn::Barcode && text.size() == 13
                              && sales::loadProductEditions(*dmA, text);
        lineMissed(text, fallback);
        return;
    }
    const auto copy = [&found](Field *to, const QString &from) { to->setValue(found->value(from)); };
    // the grid hears of the line once, not once per field
    cdsVenda.setFieldsTogether([&] {
        // The typed text is stored only after a match, so a miss leaves the field as it was.
        sender.setValue(column == LookupColumn::EditionCode ? QVariant(text.trimmed().toInt()) : QVariant(text));
        Field &quantidade = *m_line.QUANTIDADE;
        // A quantity typed before the code is kept; an empty or zero one becomes 1.
        if (quantidade.isNull() || quantidade.asInteger() == 0)
            quantidade.setValue(1);
        copy(m_line.EDICAO_ID, QStringLiteral("ID"));
        copy(m_line.PRODUTO_NOME, QStringLiteral("NOME"));
        copy(m_line.TITULO_CAPA, QStringLiteral("TITULO_CAPA"));
        copy(m_line.EDICAO_CAPA, QStringLiteral("EDICAO_CAPA"));
        copy(m_line.PRECO, QStringLiteral("PRECO"));
        copy(m_line.CAPA, QStringLiteral("CAPA"));
        copy(m_line.MINIMO, QStringLiteral("MINIMO"));
        copy(m_line.ESTOQUE, QStringLiteral("ESTOQUE"));
        // Only the code and barcode columns are spared when they were the one typed; a typed
        // product name or cover title is overwritten by the register's value.
        if (column != LookupColumn::EditionCode)
            copy(m_line.EDICAO_CODIGO, QStringLiteral("CODIGO"));
        if (column != LookupColumn::Barcode)
            copy(m_line.CODIGO_BARRAS, QStringLiteral("CODIGO_BARRAS"));
    });
}

void TfVenda::lineMissed(const QString &text, bool productFallback)
{
    // The cover is cleared so that a stale picture does not suggest the miss matched.
    Capa.clear();
    iCapa->clear();
    QApplication::beep();
    setPanel(3, text + (productFallback ? QStringLiteral(" Edição F7") : QStringLiteral(" Não encontrou")));
}

// ---- stock colouring ----

void TfVenda::applyColouring()
{
    if (!aPintarVenda->isChecked()) {
        // An empty style turns the colouring off.
        dbgVenda->setCellStyle({});
        return;
    }
    dbgVenda->setCellStyle([estoqueCampo = FieldHandle(QLatin1StringView("ESTOQUE")),
                            quantidade = FieldHandle(QLatin1StringView("QUANTIDADE")),
                            minimo = FieldHandle(QLatin1StringView("MINIMO"))](const DataSet &ds, const Field &,
                                                                                DataSetModel::CellStyle &style) {
        const Field &estoque = estoqueCampo.get(ds);
        // A line with no stock figure, such as the fresh line, stays uncoloured.
        if (estoque.isNull())
            return;
        const qint64 stock = estoque.asInteger();
        const qint64 sold = quantidade.get(ds).asInteger();
        // Example with MINIMO 3 and stock 5: selling 6 gives Oversold; 5 gives LastCopies; 3
        // leaves 2, under 3, so BelowMinimum; 1 leaves 4 and gets no colour.
        if (stock < sold)
            style.foreground = Oversold;
        else if (stock == sold)
            style.foreground = LastCopies;
        else if (stock - sold < minimo.get(ds).asInteger())
            style.foreground = BelowMinimum;
    });
}

// ---- the edition picker (F7) ----

void TfVenda::aEdicaoExecute()
{
    const auto create = registerWindows().value(aEdicao->objectName());
    // No picker is registered, and aEdicao is then disabled, so there is nothing to open.
    if (!create)
        return;
    TfCadastro *window = create();
    const int codigo = cdsVenda.recNo() >= 0 ? int(cdsVenda.fieldByName(f::EDICAO_CODIGO).asInteger()) : 0;
    // The picker opens on the search page when the register has no rows, on the list when the
    // current line has no edition, and on the form otherwise.
    const DataSet &edicao = dmA->cdsEdicao;
    if (!edicao.isActive() || edicao.isEmpty())
        window->pcCadastro->setCurrentWidget(window->tsPesquisa);
    else if (codigo <= 0)
        window->pcCadastro->setCurrentWidget(window->tsLista);
    else
        window->pcCadastro->setCurrentWidget(window->tsFormulario);
    TfCadastro::showAsLookup(window, codigo);

    // Only an edition chosen in the register fills a line still in Insert; a posted line is never
    // overwritten.
    if (!edicao.isActive() || edicao.isEmpty() || edicao.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0
        || cdsVenda.state() != DataSetState::Insert)
        return;
    const auto copy = [&](const QString &to, const QString &from) {
        cdsVenda.fieldByName(to).setValue(edicao.fieldByName(from).value());
    };
    // The quantity is reset to 1 here, unlike a typed lookup, which keeps a quantity already
    // entered.
    cdsVenda.fieldByName(f::QUANTIDADE).setValue(1);
    copy(f::CODIGO_BARRAS, f::CODIGO_BARRAS);
    copy(f::EDICAO_ID, QStringLiteral("ID"));
    copy(f::EDICAO_CODIGO, QStringLiteral("CODIGO"));
    copy(f::PRODUTO_NOME, f::PRODUTO_NOME);
    copy(f::TITULO_CAPA, f::TITULO_CAPA);
    copy(f::EDICAO_CAPA, f::EDICAO_CAPA);
    copy(f::PRECO, f::PRECO);
    copy(f::CAPA, f::CAPA);
    copy(f::MINIMO, f::MINIMO);
    copy(f::ESTOQUE, f::ESTOQUE);
    // beforePost accepts the picked line because EDICAO_CODIGO is now positive; the clerk then
    // lands on a fresh line.
    commitLine();
}
