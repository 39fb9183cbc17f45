#include "data/tdma/tdma.h"

#include "data/dataset/fieldvalue.h"
#include "data/firebird/rowsink.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/freecode.h"
#include "data/tdma/knowninvoiceitems.h"

#include <algorithm>
#include <optional>

using namespace velto;

// An invoice item brings its invoice, product and edition with it: before the item row is
// written, each of them is inserted when its key is new and updated otherwise, in the item's
// transaction, so a refused item leaves none of them behind.

namespace {

class Gravacao
{
public:
    Gravacao(TdmA &dm, fb::Transaction &transacao, const UpdateRecord &registro)
        : m_dm(dm), m_transacao(transacao), m_registro(registro)
    {
    }

    // The applied row's own value, never the one the dataset's cursor stands on.
    QVariant inteiro(const Field &campo) const { return m_registro.value(campo); }
    QVariant texto(const Field &campo) const { return m_registro.value(campo).toString(); }
    QVariant dinheiro(const Field &campo) const { return m_registro.value(campo); }
    QVariant data(const Field &campo) const { return m_registro.value(campo).toDate(); }

    // What of the item's invoice, product and edition is stored already (the invoice with its
    // number): one query, prepared once, since an import writes thousands of items in one apply.
    struct Guardados
    {
        bool nota, produto, edicao;
        QVariant notaCodigof;
    };
    Guardados existem(const QVariant &notaId, const QVariant &produtoId, const QVariant &edicaoId)
    {
        const fb::PreparedStatement st = m_dm.prepared(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM NOTA WHERE ID = :NOTA_ID), (SELECT CODIGOF FROM NOTA WHERE ID = :NOTA_ID), "
            "(SELECT COUNT(*) FROM PRODUTO WHERE ID = :PRODUTO_ID), (SELECT COUNT(*) FROM EDICAO WHERE ID = :EDICAO_ID) "
            "FROM RDB$DATABASE"));
        st->setValues({notaId, produtoId, edicaoId});
        fb::QueryResult r;
        st->fetch(m_transacao, r);
        const QVariantList &linha = r.rows.first();
        return {linha.value(0).toInt() > 0, linha.value(2).toInt() > 0, linha.value(3).toInt() > 0, linha.value(1)};
    }

    void executar(const QString &sql, const QVariantList &valores)
    {
        const fb::PreparedStatement st = m_dm.prepared(sql);
        st->setValues(valores);
        st->execute(m_transacao);
    }

    // An insert whose CODIGO (at `indiceCodigo`) was the highest plus one when the row was
    // posted, taken again when another workstation stored it since; the own numbers left to
    // copy it follow. Returns whether it was taken again.
    bool inserirComCodigo(const QString &tabela, const QString &sql, const QVariantList &valores, int indiceCodigo,
                          const QList<dm::Follower> &copias)
    {
        const fb::PreparedStatement st = m_dm.prepared(sql);
        st->setValues(valores);
        return dm::insertWithFreeCode(m_transacao, tabela, *st, indiceCodigo, copias);
    }

private:
    TdmA &m_dm;
    fb::Transaction &m_transacao;
    const UpdateRecord &m_registro;
};

} // namespace

// The product's columns as the item row gives them (its barcode without the cover number's add-on).
static QVariantList valoresProduto(const UpdateRecord &r, const InvoiceItemFields &c)
{
    const auto texto = [&r](const Field &campo) { return QVariant(r.value(campo).toString()); };
    return {r.value(c.PRODUTO_CODIGOF), texto(c.PRODUTO_NOME), r.value(c.FORNECEDOR_ID), r.value(c.EDITORA_ID),
            r.value(c.AUTOR_ID), r.value(c.ASSUNTO_ID), r.value(c.GRUPO_ID), r.value(c.CODIGO_BARRAS).toString().left(13),
            texto(c.ISBN), r.value(c.PRECO), r.value(c.DESCONTO), r.value(c.MINIMO), texto(c.LOCALIZACAO)};
}

// Whether writing `novos` over columns that hold `guardados` changes nothing.
static bool mesmosValores(const QVariantList &novos, const QVariantList &guardados)
{
    return std::equal(novos.begin(), novos.end(), guardados.begin(), guardados.end(), sameValue);
}

void TdmA::dspNotaItemBeforeUpdateRecord(const UpdateRecord &Registro, fb::Transaction &Transacao)
{
    // a deleted item takes only its own row; invoice, product and edition stay
    if (Registro.kind() == ChangeKind::Delete)
        return;
    // what the caller of this apply knows of its items (an import); a typed item has none of it
    auto *conhecidos = dynamic_cast<KnownInvoiceItems *>(Registro.context());
    if (conhecidos && &conhecidos->fields.dataSet != &Registro.dataSet())
        conhecidos = nullptr;
    std::optional<InvoiceItemFields> campos;
    const InvoiceItemFields &c = conhecidos ? conhecidos->fields : campos.emplace(Registro.dataSet());
    Gravacao g(*this, Transacao, Registro);

    // the order of the references: the edition points to the product and the invoice
    const QVariant notaId = g.inteiro(c.NOTA_ID);
    const QVariant produtoId = g.inteiro(c.PRODUTO_ID);
    const QVariant edicaoId = g.inteiro(c.EDICAO_ID);
    const KnownInvoiceItems::Item *importada = nullptr;
    if (conhecidos && Registro.kind() == ChangeKind::Insert) {
        const auto it = conhecidos->items.constFind(Registro.row());
        if (it != conhecidos->items.constEnd())
            importada = &it.value();
    }
    const auto [notaExiste, produtoExiste, edicaoExiste, notaCodigof] =
        importada ? Gravacao::Guardados{!importada->newInvoice, !importada->newProduct, false, g.inteiro(c.NOTA_CODIGOF)}
                  : g.existem(notaId, produtoId, edicaoId);
    // many items of one invoice: its number is written when it changes, not once per item
    if (notaExiste) {
        const QVariant numero = g.inteiro(c.NOTA_CODIGOF);
        if (notaCodigof.isNull() != numero.isNull() || notaCodigof.toLongLong() != numero.toLongLong())
            g.executar(QStringLiteral("UPDATE NOTA SET CODIGOF = :CODIGOF WHERE ID = :ID"), {numero, notaId});
    } else if (g.inserirComCodigo(QStringLiteral("NOTA"),
                                  QStringLiteral("INSERT INTO NOTA(ID, CODIGO, CODIGOF) VALUES(:ID, :CODIGO, :CODIGOF)"),
                                  {notaId, g.inteiro(c.NOTA_CODIGO), g.inteiro(c.NOTA_CODIGOF)}, 1, {{2, 1}}) && importada) {
        conhecidos->invoiceRecoded = true;
    }
    bool recodificada = false;

    // an import writes each product once, at its first row, with the values of its last
    // an earlier row of the import wrote it, or the stored product already holds these values
    const bool anterior = importada && importada->productValues == NoBookmark;
    const QVariantList produto =
        anterior ? QVariantList()
        : importada ? valoresProduto(UpdateRecord(Registro.dataSet(), importada->productValues, ChangeKind::Insert), c)
                    : valoresProduto(Registro, c);
    const bool escrito = anterior || (importada && produtoExiste && mesmosValores(produto, importada->storedProduct));
    if (!escrito) {
        if (produtoExiste)
            g.executar(QStringLiteral("UPDATE PRODUTO SET CODIGOF = :CODIGOF, NOME = :NOME, FORNECEDOR_ID = :FORNECEDOR_ID, "
                                      "EDITORA_ID = :EDITORA_ID, AUTOR_ID = :AUTOR_ID, ASSUNTO_ID = :ASSUNTO_ID, "
                                      "GRUPO_ID = :GRUPO_ID, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, PRECO = :PRECO, "
                                      "DESCONTO = :DESCONTO, MINIMO = :MINIMO, LOCALIZACAO = :LOCALIZACAO WHERE ID = :ID"),
                       produto + QVariantList{produtoId});
        else
            recodificada |= g.inserirComCodigo(QStringLiteral("PRODUTO"),
                               QStringLiteral("INSERT INTO PRODUTO(ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, "
                                              "AUTOR_ID, ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, "
                                              "LOCALIZACAO) VALUES(:ID, :CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, :EDITORA_ID, "
                                              ":AUTOR_ID, :ASSUNTO_ID, :GRUPO_ID, :CODIGO_BARRAS, :ISBN, :PRECO, :DESCONTO, "
                                              ":MINIMO, :LOCALIZACAO)"),
                               QVariantList{produtoId, g.inteiro(c.PRODUTO_CODIGO)} + produto, 1, {{2, 1}});
    }

    // an edition keeps its product; it follows the invoice of the item saved last for it
    const QVariantList edicao{g.texto(c.TITULO_CAPA), g.texto(c.EDICAO_CAPA), g.texto(c.CODIGO_BARRAS), g.texto(c.ISBN),
                              g.dinheiro(c.PRECO), g.data(c.LANCAMENTO), g.data(c.RECOLHIMENTO),
                              g.texto(c.TIPO_RECOLHIMENTO), notaId, g.texto(c.CAPA), g.texto(c.OBSERVACAO)};
    if (edicaoExiste)
        g.executar(QStringLiteral("UPDATE EDICAO SET CODIGOF = :CODIGOF, TITULO_CAPA = :TITULO_CAPA, "
                                  "EDICAO_CAPA = :EDICAO_CAPA, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, "
                                  "PRECO = :PRECO, LANCAMENTO = :LANCAMENTO, RECOLHIMENTO = :RECOLHIMENTO, "
                                  "TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO, NOTA_ID = :NOTA_ID, CAPA = :CAPA, "
                                  "OBSERVACAO = :OBSERVACAO WHERE ID = :ID"),
                   QVariantList{g.inteiro(c.EDICAO_CODIGOF)} + edicao + QVariantList{edicaoId});
    else
        recodificada |= g.inserirComCodigo(QStringLiteral("EDICAO"),
                           QStringLiteral("INSERT INTO EDICAO(ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, "
                                          "CODIGO_BARRAS, ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, "
                                          "CAPA, OBSERVACAO) VALUES(:ID, :CODIGO, :CODIGOF, :PRODUTO_ID, :TITULO_CAPA, "
                                          ":EDICAO_CAPA, :CODIGO_BARRAS, :ISBN, :PRECO, :LANCAMENTO, :RECOLHIMENTO, "
                                          ":TIPO_RECOLHIMENTO, :NOTA_ID, :CAPA, :OBSERVACAO)"),
                           QVariantList{edicaoId, g.inteiro(c.EDICAO_CODIGO), g.inteiro(c.EDICAO_CODIGOF), produtoId}
                               + edicao,
                           1, {{2, 1}, {5, 2}});   // the own number copies the code, the cover number the own number

    // An imported row whose product this row alone wrote, with its own values, and whose
    // codes all went in as the row holds them is stored as the dataset holds it: the triggers
    // fill only what the import gave (keys, codes, dates), and the registers' columns are
    // those the import's lookups found.
    if (importada && importada->productValues == Registro.row() && !recodificada && !conhecidos->invoiceRecoded)
        Registro.holdsStoredValues();
}
