#include "stock/invoiceimport.h"

#include "common/abort.h"
#include "common/utf8.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldvalue.h"
#include "data/dataset/provider.h"
#include "data/firebird/generators.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/invoiceitemrows.h"
#include "data/tdma/knowninvoiceitems.h"
#include "data/tdma/tdma.h"
#include "stock/stagedrows.h"

#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace velto::invoiceimport {

using distributor::InvoiceStagingLayout;

namespace {

// The checks and lookups of a file read a hundred product numbers per query.
constexpr int kBatch = 100;

// The checks and lookups by product number read the products first, by that number alone, and
// the rest by their keys: outer joins keep that order whatever the index statistics say (an
// inner join may start from every product of the supplier, or from every edition). Every key
// they follow is required and checked by the database, so they find what inner joins would.

// The editions already on an invoice of that number, for a hundred product numbers of a supplier.
const QString kAlreadyOnInvoice = QStringLiteral(
    "SELECT P.CODIGOF, E.CODIGOF, N.FECHADA "
    "FROM PRODUTO P "
    "LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
    "LEFT JOIN EDICAO E ON E.PRODUTO_ID = P.ID "
    "LEFT JOIN NOTA_ITEM I ON I.EDICAO_ID = E.ID "
    "LEFT JOIN NOTA N ON N.ID = I.NOTA_ID "
    "WHERE N.CODIGOF = :NOTA_CODIGOF AND F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF IN (%1)");

const QString kHeaderOfTheDay = QStringLiteral(
    "SELECT FIRST 1 ID, CODIGO "
    "FROM NOTA "
    "WHERE CODIGOF = :CODIGOF AND EMISSAO = :EMISSAO AND FECHADA = :FECHADA "
    "ORDER BY EMISSAO DESC");

// The registered products of a supplier among a hundred product numbers: the codes of their
// registers and their own, then their key and the columns the write would set, as stored.
const QString kRegisteredProducts = QStringLiteral(
    "SELECT P.CODIGOF, D.CODIGO EDITORA_CODIGO, U.CODIGO AUTOR_CODIGO, G.CODIGO GRUPO_CODIGO, A.CODIGO ASSUNTO_CODIGO, "
    "P.CODIGO PRODUTO_CODIGO, P.ID, "
    "P.CODIGOF, P.NOME, P.FORNECEDOR_ID, P.EDITORA_ID, P.AUTOR_ID, P.ASSUNTO_ID, P.GRUPO_ID, P.CODIGO_BARRAS, P.ISBN, "
    "P.PRECO, P.DESCONTO, P.MINIMO, P.LOCALIZACAO "
    "FROM PRODUTO P "
    "LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
    "LEFT JOIN EDITORA D ON D.ID = P.EDITORA_ID "
    "LEFT JOIN AUTOR U ON U.ID = P.AUTOR_ID "
    "LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID "
    "LEFT JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
    "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF IN (%1)");

// kRegisteredProducts' columns by place; from CODIGOF on, the product as stored.
struct RegisteredColumns
{
    enum : int {
        PRODUTO_CODIGOF, EDITORA_CODIGO, AUTOR_CODIGO, GRUPO_CODIGO, ASSUNTO_CODIGO, PRODUTO_CODIGO, ID,
        CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO,
        DESCONTO, MINIMO, LOCALIZACAO, End
    };
};

// Runs `sql` (its first parameter, or two, fixed; then up to kBatch product numbers in place of
// its %1) for every product number of `numbers`, the rows of each batch going to `sink`.
void inBatches(fb::Connection &connection, fb::Transaction &transaction, const QString &sql, const QVariantList &fixed,
               const QList<qint32> &numbers, fb::RowSink &sink)
{
    fb::forEachKeyBatch(
        connection, numbers, kBatch, fixed, [&](const QString &marks, int) { return sql.arg(marks); },
        [&](fb::Statement &st, qsizetype) { st.fetch(transaction, sink); });
}

// The same, handing each row to `take`.
void inBatches(fb::Connection &connection, fb::Transaction &transaction, const QString &sql, const QVariantList &fixed,
               const QList<qint32> &numbers, const std::function<void(const QVariantList &)> &take)
{
    struct Taken : fb::QueryResult
    {
        explicit Taken(const std::function<void(const QVariantList &)> &t) : take(t) {}
        void end() override
        {
            for (const QVariantList &row : std::as_const(rows))
                take(row);
        }
        const std::function<void(const QVariantList &)> &take;
    } taken(take);
    inBatches(connection, transaction, sql, fixed, numbers, taken);
}

// Each fetched row as the client left it, to `take`.
class RawRows : public fb::RowSink
{
public:
    explicit RawRows(std::function<void(const fb::RawRow &)> take) : m_take(std::move(take)) {}
    std::span<QVariant> addRow() override { return {}; }
    bool wantsRawRows() const override { return true; }
    void addRawRow(const fb::RawRow &row) override { m_take(row); }

private:
    std::function<void(const fb::RawRow &)> m_take;
};

QString messageOf(const std::exception &e)
{
    if (const auto *erro = dynamic_cast<const Error *>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

// The staged columns the write reads, found once.
struct StagingFields
{
    explicit StagingFields(const DataSet &s)
        : ITEM(s.fieldByName(QLatin1String("ITEM"))),
          ERRO(s.fieldByName(QLatin1String("ERRO"))),
          NOTA_CODIGOF(s.fieldByName(QLatin1String("NOTA_CODIGOF"))),
          FORNECEDOR_CODIGO(s.fieldByName(QLatin1String("FORNECEDOR_CODIGO"))),
          PRODUTO_CODIGOF(s.fieldByName(QLatin1String("PRODUTO_CODIGOF"))),
          PRODUTO_NOME(s.fieldByName(QLatin1String("PRODUTO_NOME"))),
          ASSUNTO_CODIGO(s.fieldByName(QLatin1String("ASSUNTO_CODIGO"))),
          ASSUNTO_CADASTRADO(s.fieldByName(QLatin1String("ASSUNTO_CADASTRADO"))),
          PRECO(s.fieldByName(QLatin1String("PRECO"))),
          DESCONTO(s.fieldByName(QLatin1String("DESCONTO")))
    {
    }

    const Field &ITEM, &ERRO, &NOTA_CODIGOF, &FORNECEDOR_CODIGO, &PRODUTO_CODIGOF, &PRODUTO_NOME, &ASSUNTO_CODIGO,
        &ASSUNTO_CADASTRADO, &PRECO, &DESCONTO;
};

using StagedRow = stagedrows::Row;

QList<StagedRow> rowsWithoutError(DataSet &staging, const StagingFields &s)
{
    return stagedrows::rowsByItem(staging, s.ITEM, [&s] { return s.ERRO.asString().trimmed().isEmpty(); });
}

// Keys of one generator, taken in one block for the rows still to write.
class KeyBlock
{
public:
    KeyBlock(TdmA &dm, const char *generator) : m_dm(dm), m_generator(QLatin1String(generator)) {}

    qint64 next(int remaining)
    {
        if (m_next > m_last) {
            const int block = std::max(remaining, 1);
            m_next = fb::takeValues(m_dm.sqlcPrincipal, m_generator, block);
            m_last = m_next + block - 1;
        }
        return m_next++;
    }

private:
    TdmA &m_dm;
    QString m_generator;
    qint64 m_next = 0;
    qint64 m_last = -1;
};

// The codes of a table's new rows: the highest plus one, then one more for each; the write
// takes the next free one when another workstation got there first.
class NextCodes
{
public:
    NextCodes(TdmA &dm, const char *table) : m_dm(dm), m_table(QLatin1String(table)) {}

    qint64 next()
    {
        if (m_next == 0)
            m_next = m_dm.sqlcPrincipal
                            .query(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(m_table))
                            .rows.first().first().toLongLong();
        return m_next++;
    }

private:
    TdmA &m_dm;
    QString m_table;
    qint64 m_next = 0;
};

struct KeyAndCode
{
    QVariant id, code;
};

// The rows of one write, as items of cdsNotaItem filled by its rules.
class ItemAppender
{
public:
    ItemAppender(TdmA &dm, const DataSet &staging, const QDate &today);

    // The registered products among the rows, read a hundred at a time, as their rows' lookups
    // take them.
    void findProducts(const QList<StagedRow> &rows);
    void takeRegistered(qint32 supplier, const fb::RawRow &row);
    void append(const StagedRow &l, int remaining);
    // Once every row is filled: the lookups' read ends, the rows go into cdsNotaItem, and the
    // write's hook is told what this import knows of each of them.
    void addRows(KnownInvoiceItems &known);
    // the cdsNotaItem ITEM of each row, by the staged ITEM it came from
    QHash<qint32, qint32> stagedItemOf;

private:
    KeyAndCode header(qint32 number);
    // A code as the text its lookup takes; the registers' codes repeat, row after row.
    QString codeText(qint64 code);
    QString stagedCode(const StagedRow &l, const Field &f);

    TdmA &m_dm;
    InvoiceItemRows m_rows{m_dm};
    const InvoiceItemFields &m_item = m_rows.fields();
    const StagingFields m_staged;
    // the staged columns a new item takes as they stand, each into its field of the same name
    std::vector<std::pair<Field *, const Field *>> m_copiedColumns;
    QDate m_today;
    fb::Transaction m_reading{m_dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly};
    fb::Statement m_headerOfTheDay{m_dm.sqlcPrincipal, kHeaderOfTheDay};
    KeyBlock m_itemKeys{m_dm, "SEQ_NOTA_ITEM"}, m_invoiceKeys{m_dm, "SEQ_NOTA"}, m_productKeys{m_dm, "SEQ_PRODUTO"},
        m_editionKeys{m_dm, "SEQ_EDICAO"};
    NextCodes m_invoiceCodes{m_dm, "NOTA"}, m_productCodes{m_dm, "PRODUTO"}, m_editionCodes{m_dm, "EDICAO"};
    // The register lookups of the rows, each code read once, while the rows are filled.
    std::optional<RememberedLookups> m_lookups{std::in_place, m_dm.sqlcPrincipal};
    QHash<qint32, KeyAndCode> m_headers;
    // products this import creates, by supplier and product number: a second batch of the
    // same product goes on the product the first one creates
    QHash<QPair<qint32, qint32>, KeyAndCode> m_newProducts;
    // A registered product as its rows take it: the codes of its registers and its own, as the
    // lookups take them, and what the item's lookup of that code answers.
    struct Registered
    {
        QString publisher, author, group, subject, code;
        ItemProduct product;
    };
    // registered products by supplier and product number
    QHash<QPair<qint32, qint32>, Registered> m_registered;
    // the texts of the codes read, by number
    QHash<qint64, QString> m_codeTexts;
    // registered products by key: their columns as stored, as the write would set them
    QHash<qint64, QVariantList> m_stored;
    // keys the import reserved, and each row's invoice and product
    QSet<qint64> m_newHeaders, m_reservedProducts;
    struct Filled
    {
        qint64 header, product;
    };
    QList<Filled> m_filled;
    // The registers an item takes, by their codes, in lookup order.
    static constexpr std::size_t kRegisters = 5;
    Field *const m_registerCodes[kRegisters]{&m_item.FORNECEDOR_CODIGO, &m_item.EDITORA_CODIGO, &m_item.AUTOR_CODIGO,
                                             &m_item.GRUPO_CODIGO, &m_item.ASSUNTO_CODIGO};
};

ItemAppender::ItemAppender(TdmA &dm, const DataSet &staging, const QDate &today)
    : m_dm(dm), m_staged(staging), m_today(today)
{
    for (Field *f : {&m_item.PRODUTO_CODIGOF, &m_item.PRODUTO_NOME, &m_item.EDICAO_CODIGOF, &m_item.EDICAO_CAPA,
                     &m_item.TITULO_CAPA, &m_item.REMESSA, &m_item.LANCAMENTO, &m_item.RECOLHIMENTO,
                     &m_item.TIPO_RECOLHIMENTO, &m_item.CODIGO_BARRAS, &m_item.CAPA})
        m_copiedColumns.emplace_back(f, &staging.fieldByName(f->name()));
}

void ItemAppender::findProducts(const QList<StagedRow> &rows)
{
    QHash<qint32, QList<qint32>> bySupplier;
    QSet<QPair<qint32, qint32>> seen;
    for (const StagedRow &l : rows) {
        if (l.isNull(m_staged.FORNECEDOR_CODIGO) || l.isNull(m_staged.PRODUTO_CODIGOF))
            continue;
        const QPair<qint32, qint32> key{l.integer(m_staged.FORNECEDOR_CODIGO), l.integer(m_staged.PRODUTO_CODIGOF)};
        if (!seen.contains(key)) {
            seen.insert(key);
            bySupplier[key.first] << key.second;
        }
    }
    m_registered.reserve(seen.size());
    m_stored.reserve(seen.size());
    for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it) {
        RawRows take([&](const fb::RawRow &row) { takeRegistered(it.key(), row); });
        inBatches(m_dm.sqlcPrincipal, m_reading, kRegisteredProducts, {it.key()}, it.value(), take);
    }
}

// A row of kRegisteredProducts of the supplier of that code: its product as stored, and as the
// rows that name it take it.
void ItemAppender::takeRegistered(qint32 supplier, const fb::RawRow &row)
{
    using C = RegisteredColumns;
    const QPair<qint32, qint32> key{supplier, qint32(row.integer(C::PRODUTO_CODIGOF))};
    if (m_registered.contains(key))
        return;
    QVariantList stored;
    stored.reserve(C::End - C::CODIGOF);
    for (int i = C::CODIGOF; i < C::End; ++i)
        stored << row.value(i);
    const QVariantList &kept = *m_stored.insert(row.integer(C::ID), std::move(stored));

    Registered &r = m_registered[key];
    // a code as its text, as a lookup takes it (none: empty)
    const auto code = [&](int column) { return row.isNull(column) ? QString() : codeText(row.integer(column)); };
    r.publisher = code(C::EDITORA_CODIGO);
    r.author = code(C::AUTOR_CODIGO);
    r.group = code(C::GRUPO_CODIGO);
    r.subject = code(C::ASSUNTO_CODIGO);
    r.code = code(C::PRODUTO_CODIGO);
    // what the item's lookup of that code reads of the product; not the codes of its registers,
    // which are looked up by the codes above
    using P = ItemProduct;
    static constexpr std::pair<P::Column, int> kAsStored[] = {
        {P::CODIGOF, C::CODIGOF}, {P::NOME, C::NOME},         {P::CODIGO_BARRAS, C::CODIGO_BARRAS},
        {P::ISBN, C::ISBN},       {P::PRECO, C::PRECO},       {P::DESCONTO, C::DESCONTO},
        {P::MINIMO, C::MINIMO},   {P::LOCALIZACAO, C::LOCALIZACAO}};
    P &p = r.product;
    p[P::ID] = row.value(C::ID);
    for (const auto &[column, at] : kAsStored)
        assignValue(p[column], kept.at(at - C::CODIGOF));
}

QString ItemAppender::codeText(qint64 code)
{
    auto text = m_codeTexts.constFind(code);
    if (text == m_codeTexts.constEnd())
        text = m_codeTexts.insert(code, QString::number(code));
    return text.value();
}

QString ItemAppender::stagedCode(const StagedRow &l, const Field &f)
{
    return f.type() == FieldType::Integer && !l.isNull(f) ? codeText(l.integer(f)) : l.text(f);
}

// The day's open invoice of that number, or a new one the write creates with the first item.
KeyAndCode ItemAppender::header(qint32 number)
{
    const auto it = m_headers.constFind(number);
    if (it != m_headers.constEnd())
        return it.value();
    m_headerOfTheDay.setValues({number, m_today, QStringLiteral("N")});
    fb::QueryResult r;
    m_headerOfTheDay.fetch(m_reading, r);
    KeyAndCode ref;
    if (!r.rows.isEmpty()) {
        ref = {r.rows.first().value(0), r.rows.first().value(1)};
    } else {
        ref = {m_invoiceKeys.next(1), m_invoiceCodes.next()};
        m_newHeaders.insert(ref.id.toLongLong());
    }
    m_headers.insert(number, ref);
    return ref;
}

void ItemAppender::append(const StagedRow &l, int remaining)
{
    const qint32 n = invoiceNumber(l.integer(m_staged.NOTA_CODIGOF));
    const KeyAndCode invoice = header(n);

    m_rows.begin();
    m_rows.set(m_item.NOTA_ID, invoice.id);
    m_rows.set(m_item.NOTA_CODIGO, invoice.code);
    m_rows.set(m_item.NOTA_CODIGOF, n);
    for (const auto &[item, staged] : m_copiedColumns)
        m_rows.set(*item, l.value(*staged));

    enum { Supplier, Publisher, Author, Group, Subject };   // m_registerCodes' order
    const auto lookUp = [&](int reg, const QString &code) {
        m_rows.lookUpRegister(*m_registerCodes[reg], code, *m_lookups);
    };
    const QPair<qint32, qint32> productKey{l.integer(m_staged.FORNECEDOR_CODIGO), l.integer(m_staged.PRODUTO_CODIGOF)};
    const auto registered = m_newProducts.contains(productKey) ? m_registered.constEnd()
                                                                 : m_registered.constFind(productKey);
    lookUp(Supplier, stagedCode(l, m_staged.FORNECEDOR_CODIGO));
    if (registered != m_registered.constEnd()) {
        const Registered &p = registered.value();
        lookUp(Publisher, p.publisher);
        lookUp(Author, p.author);
        lookUp(Group, p.group);
        lookUp(Subject, p.subject);
        // the registers above are the product's own
        m_rows.lookUpProduct(p.code, p.product);
    } else {
        const QString one = QStringLiteral("1");
        lookUp(Publisher, one);
        lookUp(Author, one);
        lookUp(Group, one);
        const bool subjectRegistered = l.text(m_staged.ASSUNTO_CADASTRADO) == QLatin1String("S");
        lookUp(Subject, subjectRegistered ? stagedCode(l, m_staged.ASSUNTO_CODIGO) : one);
        // a new product: its key and code now, so a later batch of it finds it
        auto created = m_newProducts.constFind(productKey);
        if (created == m_newProducts.constEnd())
            created = m_newProducts.insert(productKey, {m_productKeys.next(remaining), m_productCodes.next()});
        m_reservedProducts.insert(created->id.toLongLong());
        m_rows.set(m_item.PRODUTO_ID, created->id);
        m_rows.set(m_item.PRODUTO_CODIGO, created->code);
    }
    // the file's price and discount win over the registers'
    m_rows.set(m_item.PRECO, l.value(m_staged.PRECO));
    m_rows.set(m_item.DESCONTO, l.value(m_staged.DESCONTO));

    // every row is a new batch; keys and codes as the post would take them, for all rows at once
    m_rows.setWhole(m_item.ID, m_itemKeys.next(remaining));
    m_rows.setWhole(m_item.EDICAO_ID, m_editionKeys.next(remaining));
    m_rows.setWhole(m_item.EDICAO_CODIGO, m_editionCodes.next());
    m_rows.end();
    stagedItemOf.insert(qint32(m_item.ITEM.integerOf(m_rows.value(m_item.ITEM))), l.item);
    m_filled.append({invoice.id.toLongLong(), m_item.PRODUTO_ID.integerOf(m_rows.value(m_item.PRODUTO_ID))});
}

void ItemAppender::addRows(KnownInvoiceItems &known)
{
    m_lookups.reset();
    const std::vector<RowId> rows = m_rows.add();
    // the last row of each product gives the values the product is written with
    QHash<qint64, RowId> last;
    for (int i = 0; i < m_filled.size(); ++i)
        last.insert(m_filled.at(i).product, rows[std::size_t(i)]);
    QSet<qint64> headers, products;
    for (int i = 0; i < m_filled.size(); ++i) {
        const Filled &f = m_filled.at(i);
        KnownInvoiceItems::Item item;
        item.newInvoice = m_newHeaders.contains(f.header) && !headers.contains(f.header);
        item.newProduct = m_reservedProducts.contains(f.product);
        if (!products.contains(f.product)) {
            item.productValues = last.value(f.product);
            if (!item.newProduct)
                item.storedProduct = m_stored.value(f.product);
        }
        headers.insert(f.header);
        products.insert(f.product);
        known.items.insert(rows[std::size_t(i)], item);
    }
}

} // namespace

void prepareStaging(DataSet &staging)
{
    stagedrows::prepare(staging, InvoiceStagingLayout);
}

void stageRows(DataSet &staging, const QList<distributor::InvoiceStagingRow> &rows)
{
    stagedrows::append(staging, rows);
}

qint32 invoiceNumber(qint32 notaCodigoF)
{
    return notaCodigoF < 1 ? 1 : notaCodigoF;
}

namespace {

// The staged columns the check reads, found once and read in place, row by row.
struct CheckedColumns
{
    explicit CheckedColumns(const DataSet &s)
        : ERRO(s.fieldByName(QLatin1String("ERRO")).index()),
          ASSUNTO_CADASTRADO(s.fieldByName(QLatin1String("ASSUNTO_CADASTRADO")).index()),
          NOTA_CODIGOF(column(s, "NOTA_CODIGOF")),
          FORNECEDOR_CODIGO(column(s, "FORNECEDOR_CODIGO")),
          PRODUTO_CODIGOF(column(s, "PRODUTO_CODIGOF")),
          EDICAO_CODIGOF(column(s, "EDICAO_CODIGOF")),
          ASSUNTO_CODIGO(column(s, "ASSUNTO_CODIGO")),
          PRODUTO_NOME(column(s, "PRODUTO_NOME"))
    {
    }

    static const Column &column(const DataSet &s, const char *name)
    {
        return s.storedColumn(s.fieldByName(QLatin1String(name)).index());
    }
    // a whole number as a field reads it: none is 0
    static qint32 integer(const Column &col, RowId row) { return col.isNull(row) ? 0 : qint32(col.intAt(row)); }
    static QString text(const Column &col, RowId row) { return col.isNull(row) ? QString() : utf8::decode(col.textAt(row)); }
    // supplier, product and edition numbers: what an edition on an invoice is found by
    bool hasEdition(RowId row) const
    {
        return !FORNECEDOR_CODIGO.isNull(row) && !PRODUTO_CODIGOF.isNull(row) && !EDICAO_CODIGOF.isNull(row);
    }

    const int ERRO, ASSUNTO_CADASTRADO;
    const Column &NOTA_CODIGOF, &FORNECEDOR_CODIGO, &PRODUTO_CODIGOF, &EDICAO_CODIGOF, &ASSUNTO_CODIGO, &PRODUTO_NOME;
};

} // namespace

void VerificarImportacao(TdmA &dm, DataSet &staging, const Progress &progress)
{
    QSet<qint64> subjects;
    const fb::QueryResult registered = dm.sqlcPrincipal.query(QStringLiteral("SELECT CODIGO FROM ASSUNTO"));
    for (const QVariantList &r : registered.rows)
        subjects.insert(r.value(0).toLongLong());

    staging.disableControls();
    const auto release = qScopeGuard([&] { staging.enableControls(); });
    // a row still being edited is posted; then the rows are read and marked in place, in the
    // order shown, the cursor staying on the first
    staging.first();
    const CheckedColumns c(staging);
    const stagedrows::ValueColumns values(staging);
    const int rowCount = staging.rowCount();

    // The editions of the file already on an invoice of their number (the number the write
    // gives them): one query per invoice number, supplier and hundred product numbers. Each
    // found edition says whether that invoice is closed.
    using Key = std::tuple<qint32, qint32, qint32, qint32>;   // invoice, supplier, product, edition
    QMap<QPair<qint32, qint32>, QList<qint32>> toFind;
    std::set<Key> seen;
    for (int i = 0; i < rowCount; ++i) {
        const RowId row = staging.rowAt(i);
        if (!c.hasEdition(row))
            continue;
        const QPair<qint32, qint32> group{invoiceNumber(c.integer(c.NOTA_CODIGOF, row)),
                                          c.integer(c.FORNECEDOR_CODIGO, row)};
        const qint32 product = c.integer(c.PRODUTO_CODIGOF, row);
        if (seen.insert({group.first, group.second, product, 0}).second) {
            toFind[group] << product;
        }
    }
    std::map<Key, bool> onInvoice;   // closed invoice
    {
        fb::Transaction reading(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
        for (auto it = toFind.cbegin(); it != toFind.cend(); ++it)
            inBatches(dm.sqlcPrincipal, reading, kAlreadyOnInvoice, {it.key().first, it.key().second}, it.value(),
                    [&](const QVariantList &r) {
                        bool &closed = onInvoice[{it.key().first, it.key().second, r.value(0).toInt(), r.value(1).toInt()}];
                        closed = closed || r.value(2).toString() == QLatin1String("S");
                    });
        reading.commit();
    }

    // the staging set is never applied: its two marks are written over, not logged as changes
    std::vector<std::pair<int, QVariant>> marks{{c.ERRO, QVariant()}, {c.ASSUNTO_CADASTRADO, QVariant()}};
    for (int i = 0; i < rowCount; ++i) {
        const RowId row = staging.rowAt(i);
        if (progress)
            progress(QStringLiteral("Verificar ") + c.text(c.PRODUTO_NOME, row));
        QString error;
        if (c.hasEdition(row)) {
            const auto found = onInvoice.find({invoiceNumber(c.integer(c.NOTA_CODIGOF, row)),
                                                c.integer(c.FORNECEDOR_CODIGO, row), c.integer(c.PRODUTO_CODIGOF, row),
                                                c.integer(c.EDICAO_CODIGOF, row)});
            if (found != onInvoice.end()) {
                error = QStringLiteral("Edição já foi lançada nesta nota; ");
                if (found->second)
                    error += QStringLiteral("Nota fechada.");
            }
        }
        // what the database would refuse, or should never hold, is said here and not at the write
        error += stagedrows::valueProblems(values, row);
        const bool subjectRegistered = subjects.contains(c.integer(c.ASSUNTO_CODIGO, row));
        if (!error.isEmpty() || subjectRegistered) {
            marks[0].second = error.isEmpty() ? QVariant() : QVariant(error.left(stagedrows::ErrorSize));
            marks[1].second = subjectRegistered ? QStringLiteral("S") : QStringLiteral("N");
            staging.refreshRow(row, marks);
        }
    }
    staging.first();
}

int GravarImportacao(TdmA &dm, DataSet &staging, const QDate &today, const Progress &progress)
{
    DataSet &cds = dm.cdsNotaItem;
    if (!cds.isActive())
        dm.Abrir(cds);
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        throw Error(QStringLiteral("Aplique ou cancele as alterações pendentes dos itens antes de importar."));

    const StagingFields fields(staging);
    const QList<StagedRow> rows = rowsWithoutError(staging, fields);
    staging.first();
    if (rows.isEmpty())
        return 0;

    cds.disableControls();
    // the rules fill the scratch row field after field: its amounts are of no use
    cds.setAutoCalcFields(false);
    const auto release = qScopeGuard([&] {
        cds.setAutoCalcFields(true);
        cds.enableControls();
    });
    TdmA::ItemBatch batch(dm);
    KnownInvoiceItems known(cds);
    QHash<qint32, qint32> stagedItemOf;
    {
        ItemAppender writer(dm, staging, today);
        writer.findProducts(rows);
        for (int i = 0; i < rows.size(); ++i) {
            const StagedRow &l = rows.at(i);
            if (progress)
                progress(l.text(fields.PRODUTO_NOME));
            try {
                writer.append(l, int(rows.size()) - i);
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &e) {
                throw WriteFailure(l.item, messageOf(e));
            }
        }
        // one apply, one transaction: every item with its invoice, product and edition, or none;
        // what the import found out and reserved itself: the write asks the database nothing of it
        writer.addRows(known);
        stagedItemOf = std::move(writer.stagedItemOf);
    }
    // nothing of a failed write stays behind: a row refused while filled was never added, and
    // the rows added leave with their apply
    try {
        dm.Aplicar(cds, &known);
    } catch (const Error &e) {
        // the item refused names its staged row, in the data module's words
        const RowId refused = known.refusedRow;
        const qint32 item =
            refused == NoBookmark ? 0 : stagedItemOf.value(cds.rowValue(refused, known.fields.ITEM.index()).toInt());
        cds.cancelUpdates();
        if (refused == NoBookmark)
            throw;
        throw WriteFailure(item, e.message());
    } catch (...) {
        cds.cancelUpdates();
        throw;
    }
    batch.keep();
    // the server plans the searches by figures worked out before these rows came
    dm.refreshIndexStatisticsInBackground(
        {QStringLiteral("NOTA"), QStringLiteral("NOTA_ITEM"), QStringLiteral("PRODUTO"), QStringLiteral("EDICAO")});
    return int(rows.size());
}

} // namespace velto::invoiceimport
