#include "data/tdma/tdma.h"

#include "data/dataset/fieldvalue.h"
#include "data/firebird/rowsink.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/freecode.h"
#include "data/tdma/knowninvoiceitems.h"

#include <optional>

using namespace velto;

// An invoice item brings its invoice, product and edition with it: before the item row is
// written, each of them is inserted when its key is new and updated otherwise, in the item's
// transaction, so a refused item leaves none of them behind.

namespace {

// The values of one of the write's statements, set in order, each read once from a row of the
// items: texts as the dataset keeps them (a null one goes as an empty text), dates as dates.
class Valores
{
public:
    explicit Valores(fb::Statement &comando) : m_comando(comando) {}
    ~Valores() { Q_ASSERT(m_proximo == m_comando.parameterNames().size()); }

    Valores &valor(QVariant valor)
    {
        m_comando.setValue(m_proximo++, std::move(valor));
        return *this;
    }
    Valores &valor(const UpdateRecord &linha, const Field &campo) { return valor(linha.value(campo)); }
    // at most `maximo` characters when given
    Valores &texto(const UpdateRecord &linha, const Field &campo, qsizetype maximo = -1)
    {
        // a text has no more characters than bytes: one of no more bytes than that needs no cut
        if (!isTextType(campo.type()) || (maximo >= 0 && linha.text(campo).size() > maximo))
            return valor(textoDe(linha, campo, maximo));
        m_comando.setText(m_proximo++, linha.text(campo));
        return *this;
    }
    Valores &data(const UpdateRecord &linha, const Field &campo)
    {
        QVariant data = linha.value(campo);
        return valor(heldTypeId(data) == QMetaType::QDate ? std::move(data) : QVariant(data.toDate()));
    }

    static QString textoDe(const UpdateRecord &linha, const Field &campo, qsizetype maximo)
    {
        QString texto = linha.value(campo).toString();
        if (maximo >= 0)
            texto.truncate(maximo);
        return texto;
    }

private:
    fb::Statement &m_comando;
    int m_proximo = 0;
};

// Whether the product's columns hold the values the write would set already, compared in the
// order it sets them.
class Comparacao
{
public:
    explicit Comparacao(const QVariantList &guardados) : m_guardados(guardados) {}

    // once one differs, the rest are not read
    Comparacao &valor(const UpdateRecord &linha, const Field &campo)
    {
        return m_iguais ? compara(linha.value(campo)) : proximo();
    }
    Comparacao &texto(const UpdateRecord &linha, const Field &campo, qsizetype maximo = -1)
    {
        if (!m_iguais)
            return proximo();
        // a stored text compared with the bytes the dataset keeps, when they need no cut
        const QVariant *guardado = m_proximo < m_guardados.size() ? &m_guardados.at(m_proximo) : nullptr;
        if (guardado && heldTypeId(*guardado) == QMetaType::QString && isTextType(campo.type())) {
            const QByteArrayView bytes = linha.text(campo);
            if ((maximo < 0 || bytes.size() <= maximo) && bytes.isValidUtf8()) {
                m_iguais = QtPrivate::equalStrings(*static_cast<const QString *>(guardado->constData()),
                                                   QUtf8StringView(bytes));
                return proximo();
            }
        }
        return compara(Valores::textoDe(linha, campo, maximo));
    }
    bool mesmos() const { return m_iguais && m_proximo == m_guardados.size(); }

private:
    Comparacao &compara(const QVariant &valor)
    {
        m_iguais = m_proximo < m_guardados.size() && sameValue(valor, m_guardados.at(m_proximo));
        return proximo();
    }
    Comparacao &proximo()
    {
        ++m_proximo;
        return *this;
    }

    const QVariantList &m_guardados;
    qsizetype m_proximo = 0;
    bool m_iguais = true;
};

// The product's columns as the item row `p` gives them (its barcode without the cover
// number's add-on), in the order the product's statements set them.
template<class Destino>
void colunasProduto(Destino &d, const UpdateRecord &p, const InvoiceItemFields &c)
{
    d.valor(p, c.PRODUTO_CODIGOF).texto(p, c.PRODUTO_NOME).valor(p, c.FORNECEDOR_ID).valor(p, c.EDITORA_ID);
    d.valor(p, c.AUTOR_ID).valor(p, c.ASSUNTO_ID).valor(p, c.GRUPO_ID).texto(p, c.CODIGO_BARRAS, 13);
    d.texto(p, c.ISBN).valor(p, c.PRECO).valor(p, c.DESCONTO).valor(p, c.MINIMO).texto(p, c.LOCALIZACAO);
}

// Whether the stored product holds `guardados`, the values the write would set already.
bool mesmosValores(const UpdateRecord &p, const InvoiceItemFields &c, const QVariantList &guardados)
{
    Comparacao comparacao(guardados);
    colunasProduto(comparacao, p, c);
    return comparacao.mesmos();
}

// The edition's columns as the item row gives them; it follows the invoice of the item saved
// last for it.
void colunasEdicao(Valores &v, const UpdateRecord &r, const InvoiceItemFields &c, const QVariant &notaId)
{
    v.texto(r, c.TITULO_CAPA).texto(r, c.EDICAO_CAPA).texto(r, c.CODIGO_BARRAS).texto(r, c.ISBN);
    v.valor(r, c.PRECO).data(r, c.LANCAMENTO).data(r, c.RECOLHIMENTO).texto(r, c.TIPO_RECOLHIMENTO).valor(notaId);
    v.texto(r, c.CAPA).texto(r, c.OBSERVACAO);
}

// The own number copies the code; an edition's cover number copies the own number.
const QList<dm::Follower> kNumeroSegueCodigo{{2, 1}};
const QList<dm::Follower> kNumerosEdicao{{2, 1}, {5, 2}};

class Gravacao
{
public:
    Gravacao(TdmA &dm, fb::Transaction &transacao, InvoiceItemStatements &comandos)
        : m_dm(dm), m_transacao(transacao), m_comandos(comandos)
    {
    }

    // The statement of `sql`, held in `comando` from its first use on.
    fb::Statement &comando(fb::PreparedStatement InvoiceItemStatements::*comando, const QString &sql)
    {
        fb::PreparedStatement &guardado = m_comandos.*comando;
        if (!guardado)
            guardado = m_dm.prepared(sql);
        return *guardado;
    }

    // What of the item's invoice, product and edition is stored already (the invoice with its
    // number): one query, prepared once.
    struct Guardados
    {
        bool nota, produto, edicao;
        QVariant notaCodigof;
    };
    Guardados existem(const QVariant &notaId, const QVariant &produtoId, const QVariant &edicaoId)
    {
        fb::Statement &st = comando(&InvoiceItemStatements::stored, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM NOTA WHERE ID = :NOTA_ID), (SELECT CODIGOF FROM NOTA WHERE ID = :NOTA_ID), "
            "(SELECT COUNT(*) FROM PRODUTO WHERE ID = :PRODUTO_ID), (SELECT COUNT(*) FROM EDICAO WHERE ID = :EDICAO_ID) "
            "FROM RDB$DATABASE"));
        Valores(st).valor(notaId).valor(produtoId).valor(edicaoId);
        fb::QueryResult r;
        st.fetch(m_transacao, r);
        const QVariantList &linha = r.rows.first();
        return {linha.value(0).toInt() > 0, linha.value(2).toInt() > 0, linha.value(3).toInt() > 0, linha.value(1)};
    }

    void executar(fb::Statement &st) { st.execute(m_transacao); }

    // An insert whose CODIGO (its second value) was the highest plus one when the row was
    // posted, taken again when another workstation stored it since; the own numbers left to
    // copy it follow. Returns whether it was taken again.
    bool inserirComCodigo(const QString &tabela, fb::Statement &st, const QList<dm::Follower> &copias)
    {
        return dm::insertWithFreeCode(m_transacao, tabela, st, 1, copias);
    }

private:
    TdmA &m_dm;
    fb::Transaction &m_transacao;
    InvoiceItemStatements &m_comandos;
};

} // namespace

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
    InvoiceItemStatements proprios;
    Gravacao g(*this, Transacao, conhecidos ? conhecidos->statements : proprios);
    const UpdateRecord &r = Registro;

    // the order of the references: the edition points to the product and the invoice
    const QVariant notaId = r.value(c.NOTA_ID);
    const QVariant produtoId = r.value(c.PRODUTO_ID);
    const QVariant edicaoId = r.value(c.EDICAO_ID);
    const QVariant numero = r.value(c.NOTA_CODIGOF);
    const KnownInvoiceItems::Item *importada = nullptr;
    if (conhecidos && Registro.kind() == ChangeKind::Insert) {
        const auto it = conhecidos->items.constFind(Registro.row());
        if (it != conhecidos->items.constEnd())
            importada = &it.value();
    }
    const auto [notaExiste, produtoExiste, edicaoExiste, notaCodigof] =
        importada ? Gravacao::Guardados{!importada->newInvoice, !importada->newProduct, false, numero}
                  : g.existem(notaId, produtoId, edicaoId);
    // many items of one invoice: its number is written when it changes, not once per item
    if (notaExiste) {
        if (notaCodigof.isNull() != numero.isNull() || wholeNumber(notaCodigof) != wholeNumber(numero)) {
            fb::Statement &st = g.comando(&InvoiceItemStatements::invoiceNumber,
                                          QStringLiteral("UPDATE NOTA SET CODIGOF = :CODIGOF WHERE ID = :ID"));
            Valores(st).valor(numero).valor(notaId);
            g.executar(st);
        }
    } else {
        fb::Statement &st =
            g.comando(&InvoiceItemStatements::invoiceInsert,
                      QStringLiteral("INSERT INTO NOTA(ID, CODIGO, CODIGOF) VALUES(:ID, :CODIGO, :CODIGOF)"));
        Valores(st).valor(notaId).valor(r, c.NOTA_CODIGO).valor(numero);
        if (g.inserirComCodigo(QStringLiteral("NOTA"), st, kNumeroSegueCodigo) && importada)
            conhecidos->invoiceRecoded = true;
    }
    bool recodificada = false;

    // an import writes each product once, at its first row, with the values of its last;
    // none when an earlier row of the import wrote it, or the stored product already holds them
    if (!importada || importada->productValues != NoBookmark) {
        const UpdateRecord p =
            importada ? UpdateRecord(Registro.dataSet(), importada->productValues, ChangeKind::Insert) : Registro;
        if (!importada || !produtoExiste || !mesmosValores(p, c, importada->storedProduct)) {
            if (produtoExiste) {
                fb::Statement &st = g.comando(&InvoiceItemStatements::productUpdate, QStringLiteral(
                    "UPDATE PRODUTO SET CODIGOF = :CODIGOF, NOME = :NOME, FORNECEDOR_ID = :FORNECEDOR_ID, "
                    "EDITORA_ID = :EDITORA_ID, AUTOR_ID = :AUTOR_ID, ASSUNTO_ID = :ASSUNTO_ID, "
                    "GRUPO_ID = :GRUPO_ID, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, PRECO = :PRECO, "
                    "DESCONTO = :DESCONTO, MINIMO = :MINIMO, LOCALIZACAO = :LOCALIZACAO WHERE ID = :ID"));
                Valores v(st);
                colunasProduto(v, p, c);
                v.valor(produtoId);
                g.executar(st);
            } else {
                fb::Statement &st = g.comando(&InvoiceItemStatements::productInsert, QStringLiteral(
                    "INSERT INTO PRODUTO(ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, "
                    "AUTOR_ID, ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, "
                    "LOCALIZACAO) VALUES(:ID, :CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, :EDITORA_ID, "
                    ":AUTOR_ID, :ASSUNTO_ID, :GRUPO_ID, :CODIGO_BARRAS, :ISBN, :PRECO, :DESCONTO, "
                    ":MINIMO, :LOCALIZACAO)"));
                Valores v(st);
                v.valor(produtoId).valor(r, c.PRODUTO_CODIGO);
                colunasProduto(v, p, c);
                recodificada |= g.inserirComCodigo(QStringLiteral("PRODUTO"), st, kNumeroSegueCodigo);
            }
        }
    }

    // an edition keeps its product
    if (edicaoExiste) {
        fb::Statement &st = g.comando(&InvoiceItemStatements::editionUpdate, QStringLiteral(
            "UPDATE EDICAO SET CODIGOF = :CODIGOF, TITULO_CAPA = :TITULO_CAPA, "
            "EDICAO_CAPA = :EDICAO_CAPA, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, "
            "PRECO = :PRECO, LANCAMENTO = :LANCAMENTO, RECOLHIMENTO = :RECOLHIMENTO, "
            "TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO, NOTA_ID = :NOTA_ID, CAPA = :CAPA, "
            "OBSERVACAO = :OBSERVACAO WHERE ID = :ID"));
        Valores v(st);
        v.valor(r, c.EDICAO_CODIGOF);
        colunasEdicao(v, r, c, notaId);
        v.valor(edicaoId);
        g.executar(st);
    } else {
        fb::Statement &st = g.comando(&InvoiceItemStatements::editionInsert, QStringLiteral(
            "INSERT INTO EDICAO(ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, "
            "CODIGO_BARRAS, ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, "
            "CAPA, OBSERVACAO) VALUES(:ID, :CODIGO, :CODIGOF, :PRODUTO_ID, :TITULO_CAPA, "
            ":EDICAO_CAPA, :CODIGO_BARRAS, :ISBN, :PRECO, :LANCAMENTO, :RECOLHIMENTO, "
            ":TIPO_RECOLHIMENTO, :NOTA_ID, :CAPA, :OBSERVACAO)"));
        Valores v(st);
        v.valor(edicaoId).valor(r, c.EDICAO_CODIGO).valor(r, c.EDICAO_CODIGOF).valor(produtoId);
        colunasEdicao(v, r, c, notaId);
        recodificada |= g.inserirComCodigo(QStringLiteral("EDICAO"), st, kNumerosEdicao);
    }

    // An imported row whose product this row alone wrote, with its own values, and whose
    // codes all went in as the row holds them is stored as the dataset holds it: the triggers
    // fill only what the import gave (keys, codes, dates), and the registers' columns are
    // those the import's lookups found.
    if (importada && importada->productValues == Registro.row() && !recodificada && !conhecidos->invoiceRecoded)
        Registro.holdsStoredValues();
}
