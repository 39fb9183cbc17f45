#include "stock/invoiceimport.h"

#include "common/abort.h"
#include "common/utf8.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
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
constexpr int kLote = 100;

// The checks and lookups by product number read the products first, by that number alone, and
// the rest by their keys: outer joins keep that order whatever the index statistics say (an
// inner join may start from every product of the supplier, or from every edition). Every key
// they follow is required and checked by the database, so they find what inner joins would.

// The editions already on an invoice of that number, for a hundred product numbers of a supplier.
const QString kDuplicadas = QStringLiteral(
    "SELECT P.CODIGOF, E.CODIGOF, N.FECHADA "
    "FROM PRODUTO P "
    "LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
    "LEFT JOIN EDICAO E ON E.PRODUTO_ID = P.ID "
    "LEFT JOIN NOTA_ITEM I ON I.EDICAO_ID = E.ID "
    "LEFT JOIN NOTA N ON N.ID = I.NOTA_ID "
    "WHERE N.CODIGOF = :NOTA_CODIGOF AND F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF IN (%1)");

const QString kNotaDoDia = QStringLiteral(
    "SELECT FIRST 1 ID, CODIGO "
    "FROM NOTA "
    "WHERE CODIGOF = :CODIGOF AND EMISSAO = :EMISSAO AND FECHADA = :FECHADA "
    "ORDER BY EMISSAO DESC");

// The registered products of a supplier among a hundred product numbers: the codes of their
// registers and their own, then their key and the columns the write would set, as stored.
const QString kProdutos = QStringLiteral(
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

// A row of kProdutos as the invoice item's lookup of the product by its code answers it.
QVariantMap lookedUp(qint32 fornecedor, const QVariantList &p)
{
    return {{QStringLiteral("ID"), p.value(6)},
            {QStringLiteral("CODIGOF"), p.value(7)},
            {QStringLiteral("NOME"), p.value(8)},
            {QStringLiteral("CODIGO_BARRAS"), p.value(14)},
            {QStringLiteral("ISBN"), p.value(15)},
            {QStringLiteral("PRECO"), p.value(16)},
            {QStringLiteral("DESCONTO"), p.value(17)},
            {QStringLiteral("FORNECEDOR"), fornecedor},
            {QStringLiteral("EDITORA"), p.value(1)},
            {QStringLiteral("AUTOR"), p.value(2)},
            {QStringLiteral("ASSUNTO"), p.value(4)},
            {QStringLiteral("GRUPO"), p.value(3)},
            {QStringLiteral("MINIMO"), p.value(18)},
            {QStringLiteral("LOCALIZACAO"), p.value(19)}};
}

// Runs `sql` (its first parameter, or two, fixed; then up to kLote product numbers in place of
// its %1) for every product number of `numeros`, handing each row to `linha`.
void emLotes(fb::Connection &conexao, fb::Transaction &transacao, const QString &sql, const QVariantList &fixos,
             const QList<qint32> &numeros, const std::function<void(const QVariantList &)> &linha)
{
    fb::forEachKeyBatch(
        conexao, numeros, kLote, fixos, [&](const QString &marcas, int) { return sql.arg(marcas); },
        [&](fb::Statement &st, qsizetype) {
            fb::QueryResult r;
            st.fetch(transacao, r);
            for (const QVariantList &l : std::as_const(r.rows))
                linha(l);
        });
}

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

QList<StagedRow> rowsWithoutError(DataSet &importar, const StagingFields &s)
{
    return stagedrows::rowsByItem(importar, s.ITEM, [&s] { return s.ERRO.asString().trimmed().isEmpty(); });
}

// Keys of one generator, taken in one block for the rows still to write.
class KeyBlock
{
public:
    KeyBlock(TdmA &dm, const char *gerador) : m_dm(dm), m_gerador(QLatin1String(gerador)) {}

    qint64 next(int restantes)
    {
        if (m_proxima > m_ultima) {
            const int bloco = std::max(restantes, 1);
            m_ultima = m_dm.sqlcPrincipal
                           .query(QStringLiteral("SELECT GEN_ID(%1, CAST(:N AS INTEGER)) FROM RDB$DATABASE").arg(m_gerador),
                                  {bloco})
                           .rows.first().first().toLongLong();
            m_proxima = m_ultima - bloco + 1;
        }
        return m_proxima++;
    }

private:
    TdmA &m_dm;
    QString m_gerador;
    qint64 m_proxima = 0;
    qint64 m_ultima = -1;
};

// The codes of a table's new rows: the highest plus one, then one more for each; the write
// takes the next free one when another workstation got there first.
class NextCodes
{
public:
    NextCodes(TdmA &dm, const char *tabela) : m_dm(dm), m_tabela(QLatin1String(tabela)) {}

    qint64 next()
    {
        if (m_proximo == 0)
            m_proximo = m_dm.sqlcPrincipal
                            .query(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(m_tabela))
                            .rows.first().first().toLongLong();
        return m_proximo++;
    }

private:
    TdmA &m_dm;
    QString m_tabela;
    qint64 m_proximo = 0;
};

struct KeyAndCode
{
    QVariant id, codigo;
};

// The rows of one write, as items of cdsNotaItem.
class ItemAppender
{
public:
    ItemAppender(TdmA &dm, const DataSet &staging, const QDate &today);

    // The registered products among the rows, read a hundred at a time, and the lookups of
    // their codes remembered for the posts.
    void findProducts(const QList<StagedRow> &linhas);
    void append(const StagedRow &l, int restantes);
    // the cdsNotaItem ITEM of each posted row, by the staged ITEM it came from
    QHash<qint32, qint32> stagedItemOf;
    // Once every row is posted: the lookups' read ends, and the write's hook is told what this
    // import knows of each posted row.
    void endLookups() { m_lookups.reset(); }
    void tellKnownItems(KnownInvoiceItems &known) const;

private:
    KeyAndCode header(qint32 n);
    // The item's register `reg` (m_registerCodes' order) looked up by `code`, unless this import
    // looked it up by the same code for the row before, whose registers the new row came with.
    void lookUp(std::size_t reg, const QString &code);

    TdmA &m_dm;
    DataSet &cds() { return m_dm.cdsNotaItem; }
    const InvoiceItemFields m_item{m_dm.cdsNotaItem};
    const StagingFields m_staged;
    // the staged columns a new item takes as they stand, each into its field of the same name
    std::vector<std::pair<Field *, const Field *>> m_copiedColumns;
    QDate m_hoje;
    fb::Transaction m_leitura{m_dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly};
    fb::Statement m_notaDoDia{m_dm.sqlcPrincipal, kNotaDoDia};
    KeyBlock m_chaveItem{m_dm, "SEQ_NOTA_ITEM"}, m_chaveNota{m_dm, "SEQ_NOTA"}, m_chaveProduto{m_dm, "SEQ_PRODUTO"},
        m_chaveEdicao{m_dm, "SEQ_EDICAO"};
    NextCodes m_codigoNota{m_dm, "NOTA"}, m_codigoProduto{m_dm, "PRODUTO"}, m_codigoEdicao{m_dm, "EDICAO"};
    // The register and product lookups of the posts, each code read once, while the posts last.
    std::optional<RememberedLookups> m_lookups{std::in_place, m_dm.sqlcPrincipal};
    QHash<qint32, KeyAndCode> m_notas;
    // products this import creates, by supplier and product number: a second batch of the
    // same product goes on the product the first one creates
    QHash<QPair<qint32, qint32>, KeyAndCode> m_produtosNovos;
    // registered products by supplier and product number: the codes of their registers and their own
    QHash<QPair<qint32, qint32>, QVariantList> m_registrados;
    // registered products by key: their columns as stored, as the write would set them
    QHash<qint64, QVariantList> m_guardados;
    // keys the import reserved, and each posted row's invoice and product
    QSet<qint64> m_notasNovas, m_produtosReservados;
    struct Posted
    {
        RowId row;
        qint64 nota, produto;
    };
    QList<Posted> m_postados;
    bool m_todosConhecidos = true;
    // The registers an item takes, by their codes, and the codes of the row this import posted
    // last, as posted.
    static constexpr std::size_t kRegisters = 5;
    Field *const m_registerCodes[kRegisters]{&m_item.FORNECEDOR_CODIGO, &m_item.EDITORA_CODIGO, &m_item.AUTOR_CODIGO,
                                         &m_item.GRUPO_CODIGO, &m_item.ASSUNTO_CODIGO};
    std::optional<QString> m_previousCodes[kRegisters];
};

ItemAppender::ItemAppender(TdmA &dm, const DataSet &staging, const QDate &today)
    : m_dm(dm), m_staged(staging), m_hoje(today)
{
    for (Field *f : {&m_item.PRODUTO_CODIGOF, &m_item.PRODUTO_NOME, &m_item.EDICAO_CODIGOF, &m_item.EDICAO_CAPA,
                     &m_item.TITULO_CAPA, &m_item.REMESSA, &m_item.LANCAMENTO, &m_item.RECOLHIMENTO,
                     &m_item.TIPO_RECOLHIMENTO, &m_item.CODIGO_BARRAS, &m_item.CAPA})
        m_copiedColumns.emplace_back(f, &staging.fieldByName(f->name()));
}

void ItemAppender::findProducts(const QList<StagedRow> &linhas)
{
    QHash<qint32, QList<qint32>> porFornecedor;
    QSet<QPair<qint32, qint32>> vistos;
    for (const StagedRow &l : linhas) {
        if (l.value(m_staged.FORNECEDOR_CODIGO).isNull() || l.value(m_staged.PRODUTO_CODIGOF).isNull())
            continue;
        const QPair<qint32, qint32> chave{l.integer(m_staged.FORNECEDOR_CODIGO), l.integer(m_staged.PRODUTO_CODIGOF)};
        if (!vistos.contains(chave)) {
            vistos.insert(chave);
            porFornecedor[chave.first] << chave.second;
        }
    }
    QHash<qint64, QVariantMap> porCodigo;
    for (auto it = porFornecedor.cbegin(); it != porFornecedor.cend(); ++it)
        emLotes(m_dm.sqlcPrincipal, m_leitura, kProdutos, {it.key()}, it.value(), [&](const QVariantList &p) {
            const QPair<qint32, qint32> chave{it.key(), p.value(0).toInt()};
            if (!m_registrados.contains(chave)) {
                m_registrados.insert(chave, p.mid(1, 5));
                m_guardados.insert(p.value(6).toLongLong(), p.mid(7));
                if (!p.value(5).isNull())
                    porCodigo.insert(p.value(5).toLongLong(), lookedUp(it.key(), p));
            }
        });
    TdmA::rememberItemProducts(*m_lookups, porCodigo);
}

void ItemAppender::tellKnownItems(KnownInvoiceItems &known) const
{
    if (!m_todosConhecidos)
        return;   // the hook finds out for every row
    QHash<qint64, RowId> ultima;
    for (const Posted &p : m_postados)
        ultima.insert(p.produto, p.row);
    QSet<qint64> notas, produtos;
    for (const Posted &p : m_postados) {
        KnownInvoiceItems::Item l;
        l.newInvoice = m_notasNovas.contains(p.nota) && !notas.contains(p.nota);
        l.newProduct = m_produtosReservados.contains(p.produto);
        if (!produtos.contains(p.produto)) {
            l.productValues = ultima.value(p.produto);
            if (!l.newProduct)
                l.storedProduct = m_guardados.value(p.produto);
        }
        notas.insert(p.nota);
        produtos.insert(p.produto);
        known.items.insert(p.row, l);
    }
}

// The day's open invoice of that number, or a new one the write creates with the first item.
KeyAndCode ItemAppender::header(qint32 n)
{
    const auto it = m_notas.constFind(n);
    if (it != m_notas.constEnd())
        return it.value();
    m_notaDoDia.setValues({n, m_hoje, QStringLiteral("N")});
    fb::QueryResult r;
    m_notaDoDia.fetch(m_leitura, r);
    KeyAndCode ref;
    if (!r.rows.isEmpty()) {
        ref = {r.rows.first().value(0), r.rows.first().value(1)};
    } else {
        ref = {m_chaveNota.next(1), m_codigoNota.next()};
        m_notasNovas.insert(ref.id.toLongLong());
    }
    m_notas.insert(n, ref);
    return ref;
}

void ItemAppender::lookUp(std::size_t reg, const QString &code)
{
    // The row came with the previous row's registers, which this import looked up by the same
    // codes: the lookup would write what the row already holds.
    if (m_previousCodes[reg] && *m_previousCodes[reg] == code)
        return;
    m_dm.lookUpItemRegister(*m_registerCodes[reg], code, *m_lookups);
}

void ItemAppender::append(const StagedRow &l, int restantes)
{
    const qint32 n = invoiceNumber(l.integer(m_staged.NOTA_CODIGOF));
    const KeyAndCode cabecalho = header(n);

    cds().append();
    m_item.NOTA_ID.setValue(cabecalho.id);
    m_item.NOTA_CODIGO.setValue(cabecalho.codigo);
    m_item.NOTA_CODIGOF.setValue(n);
    for (const auto &[item, staged] : m_copiedColumns)
        item->setValue(l.value(*staged));

    enum { Supplier, Publisher, Author, Group, Subject };   // m_registerCodes' order
    const QPair<qint32, qint32> chaveProduto{l.integer(m_staged.FORNECEDOR_CODIGO), l.integer(m_staged.PRODUTO_CODIGOF)};
    const auto registrado = m_produtosNovos.contains(chaveProduto) ? m_registrados.constEnd()
                                                                     : m_registrados.constFind(chaveProduto);
    lookUp(Supplier, l.text(m_staged.FORNECEDOR_CODIGO));
    if (registrado != m_registrados.constEnd()) {
        const QVariantList &p = registrado.value();
        lookUp(Publisher, p.value(0).toString());
        lookUp(Author, p.value(1).toString());
        lookUp(Group, p.value(2).toString());
        lookUp(Subject, p.value(3).toString());
        // the registers above are the product's own
        m_dm.lookUpImportedProduct(m_item.PRODUTO_CODIGO, p.value(4).toString(), *m_lookups);
    } else {
        const QString um = QStringLiteral("1");
        lookUp(Publisher, um);
        lookUp(Author, um);
        lookUp(Group, um);
        const bool cadastrado = l.text(m_staged.ASSUNTO_CADASTRADO) == QLatin1String("S");
        lookUp(Subject, cadastrado ? l.text(m_staged.ASSUNTO_CODIGO) : um);
        // a new product: its key and code now, so a later batch of it finds it
        auto novo = m_produtosNovos.constFind(chaveProduto);
        if (novo == m_produtosNovos.constEnd())
            novo = m_produtosNovos.insert(chaveProduto, {m_chaveProduto.next(restantes), m_codigoProduto.next()});
        m_produtosReservados.insert(novo->id.toLongLong());
        m_item.PRODUTO_ID.setValue(novo->id);
        m_item.PRODUTO_CODIGO.setValue(novo->codigo);
    }
    // the file's price and discount win over the registers'
    m_item.PRECO.setValue(l.value(m_staged.PRECO));
    m_item.DESCONTO.setValue(l.value(m_staged.DESCONTO));

    // every row is a new batch; keys and codes as the post would take them, for all rows at once
    m_item.ID.setValue(m_chaveItem.next(restantes));
    const qint64 edicao = m_chaveEdicao.next(restantes);
    m_item.EDICAO_ID.setValue(edicao);
    m_item.EDICAO_CODIGO.setValue(m_codigoEdicao.next());
    stagedItemOf.insert(qint32(m_item.ITEM.asInteger()), l.item);
    // the product as the lookup found it or the import reserved it
    const qint64 produto = m_item.PRODUTO_ID.isNull() ? 0 : m_item.PRODUTO_ID.asInteger();
    cds().post();
    for (std::size_t i = 0; i < kRegisters; ++i)
        m_previousCodes[i] = m_registerCodes[i]->asString();
    // a row whose keys the post changed is left to the hook to find out
    if (produto > 0 && m_item.PRODUTO_ID.asInteger() == produto && m_item.EDICAO_ID.asInteger() == edicao
        && m_item.NOTA_ID.asInteger() == cabecalho.id.toLongLong())
        m_postados.append({cds().bookmark(), cabecalho.id.toLongLong(), produto});
    else
        m_todosConhecidos = false;
}

} // namespace

void prepareStaging(DataSet &importar)
{
    stagedrows::prepare(importar, InvoiceStagingLayout);
}

void stageRows(DataSet &importar, const QList<distributor::InvoiceStagingRow> &rows)
{
    stagedrows::append(importar, rows);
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

    static const Column &column(const DataSet &s, const char *nome)
    {
        return s.storedColumn(s.fieldByName(QLatin1String(nome)).index());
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

void VerificarImportacao(TdmA &dm, DataSet &importar, const Progress &progress)
{
    QSet<qint64> assuntos;
    const fb::QueryResult registrados = dm.sqlcPrincipal.query(QStringLiteral("SELECT CODIGO FROM ASSUNTO"));
    for (const QVariantList &r : registrados.rows)
        assuntos.insert(r.value(0).toLongLong());

    importar.disableControls();
    const auto liberar = qScopeGuard([&] { importar.enableControls(); });
    // a row still being edited is posted; then the rows are read and marked in place, in the
    // order shown, the cursor staying on the first
    importar.first();
    const CheckedColumns c(importar);
    const stagedrows::ValueColumns valores(importar);
    const int linhas = importar.rowCount();

    // The editions of the file already on an invoice of their number (the number the write
    // gives them): one query per invoice number, supplier and hundred product numbers. Each
    // found edition says whether that invoice is closed.
    using Chave = std::tuple<qint32, qint32, qint32, qint32>;   // invoice, supplier, product, edition
    QMap<QPair<qint32, qint32>, QList<qint32>> procurar;
    std::set<Chave> vistos;
    for (int i = 0; i < linhas; ++i) {
        const RowId row = importar.rowAt(i);
        if (!c.hasEdition(row))
            continue;
        const QPair<qint32, qint32> grupo{invoiceNumber(c.integer(c.NOTA_CODIGOF, row)),
                                          c.integer(c.FORNECEDOR_CODIGO, row)};
        const qint32 produto = c.integer(c.PRODUTO_CODIGOF, row);
        if (vistos.insert({grupo.first, grupo.second, produto, 0}).second) {
            procurar[grupo] << produto;
        }
    }
    std::map<Chave, bool> lancadas;   // closed invoice
    {
        fb::Transaction leitura(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
        for (auto it = procurar.cbegin(); it != procurar.cend(); ++it)
            emLotes(dm.sqlcPrincipal, leitura, kDuplicadas, {it.key().first, it.key().second}, it.value(),
                    [&](const QVariantList &r) {
                        bool &fechada = lancadas[{it.key().first, it.key().second, r.value(0).toInt(), r.value(1).toInt()}];
                        fechada = fechada || r.value(2).toString() == QLatin1String("S");
                    });
        leitura.commit();
    }

    // the staging set is never applied: its two marks are written over, not logged as changes
    std::vector<std::pair<int, QVariant>> marcas{{c.ERRO, QVariant()}, {c.ASSUNTO_CADASTRADO, QVariant()}};
    for (int i = 0; i < linhas; ++i) {
        const RowId row = importar.rowAt(i);
        if (progress)
            progress(QStringLiteral("Verificar ") + c.text(c.PRODUTO_NOME, row));
        QString texto;
        if (c.hasEdition(row)) {
            const auto lancada = lancadas.find({invoiceNumber(c.integer(c.NOTA_CODIGOF, row)),
                                                c.integer(c.FORNECEDOR_CODIGO, row), c.integer(c.PRODUTO_CODIGOF, row),
                                                c.integer(c.EDICAO_CODIGOF, row)});
            if (lancada != lancadas.end()) {
                texto = QStringLiteral("Edição já foi lançada nesta nota; ");
                if (lancada->second)
                    texto += QStringLiteral("Nota fechada.");
            }
        }
        // what the database would refuse, or should never hold, is said here and not at the write
        texto += stagedrows::valueProblems(valores, row);
        const bool cadastrado = assuntos.contains(c.integer(c.ASSUNTO_CODIGO, row));
        if (!texto.isEmpty() || cadastrado) {
            marcas[0].second = texto.isEmpty() ? QVariant() : QVariant(texto.left(stagedrows::ErrorSize));
            marcas[1].second = cadastrado ? QStringLiteral("S") : QStringLiteral("N");
            importar.refreshRow(row, marcas);
        }
    }
    importar.first();
}

int GravarImportacao(TdmA &dm, DataSet &importar, const QDate &today, const Progress &progress)
{
    DataSet &cds = dm.cdsNotaItem;
    if (!cds.isActive())
        dm.Abrir(cds);
    cds.checkBrowseMode();
    if (cds.changeCount() > 0)
        throw Error(QStringLiteral("Aplique ou cancele as alterações pendentes dos itens antes de importar."));

    const StagingFields campos(importar);
    const QList<StagedRow> linhas = rowsWithoutError(importar, campos);
    importar.first();
    if (linhas.isEmpty())
        return 0;

    cds.disableControls();
    // each row's amounts once, as it is posted, not at every one of the many fields the import sets
    cds.setAutoCalcFields(false);
    const auto liberar = qScopeGuard([&] {
        cds.setAutoCalcFields(true);
        cds.enableControls();
    });
    TdmA::ItemBatch lote(dm);
    ItemAppender gravacao(dm, importar, today);
    // nothing of a failed import stays behind: no item posted, none pending
    const auto desfazer = [&cds] {
        if (cds.isEditing())
            cds.cancel();
        cds.cancelUpdates();
    };

    try {
        gravacao.findProducts(linhas);
    } catch (...) {
        desfazer();
        throw;
    }
    for (int i = 0; i < linhas.size(); ++i) {
        const StagedRow &l = linhas.at(i);
        if (progress)
            progress(l.text(campos.PRODUTO_NOME));
        try {
            gravacao.append(l, int(linhas.size()) - i);
        } catch (const Abort &) {
            desfazer();
            throw;
        } catch (const std::exception &e) {
            desfazer();
            throw WriteFailure(l.item, messageOf(e));
        }
    }
    gravacao.endLookups();

    // one apply, one transaction: every item with its invoice, product and edition, or none;
    // what the import found out and reserved itself: the write asks the database nothing of it
    KnownInvoiceItems conhecidos(cds);
    gravacao.tellKnownItems(conhecidos);
    try {
        dm.Aplicar(cds, &conhecidos);
    } catch (const Error &e) {
        // the item refused names its staged row, in the data module's words
        const RowId recusado = conhecidos.refusedRow;
        const qint32 item = recusado == NoBookmark
                                ? 0
                                : gravacao.stagedItemOf.value(cds.rowValue(recusado, conhecidos.fields.ITEM.index()).toInt());
        desfazer();
        if (recusado == NoBookmark)
            throw;
        throw WriteFailure(item, e.message());
    } catch (...) {
        desfazer();
        throw;
    }
    lote.keep();
    // the server plans the searches by figures worked out before these rows came
    dm.refreshIndexStatisticsInBackground(
        {QStringLiteral("NOTA"), QStringLiteral("NOTA_ITEM"), QStringLiteral("PRODUTO"), QStringLiteral("EDICAO")});
    return int(linhas.size());
}

} // namespace velto::invoiceimport
