#include "data/tdma/tdma.h"

#include "common/abort.h"
#include "common/messages.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/fieldtext.h"
#include "data/dataset/fieldvalue.h"
#include "data/firebird/transaction.h"
#include "data/tdma/joins.h"
#include "data/tdma/knowninvoiceitems.h"

using namespace velto;

// The invoice-item rules: a new row continues the item posted last, typed codes, names and
// barcodes fill the row from the registers, a post gives a new invoice, product and edition
// their keys and codes and is written to the database at once.

namespace {

const QString kJuncoesProduto = QStringLiteral("FROM PRODUTO P ") + dm::productRegisterJoins();

const QString kRegistrosProduto = QStringLiteral("F.CODIGO, D.CODIGO, U.CODIGO, A.CODIGO, G.CODIGO");

Field &campo(const DataSet &ds, const char *nome)
{
    return ds.fieldByName(QLatin1String(nome));
}

// The row an item rule fills, when not the dataset's edit row (EditedRow): a row an import
// fills before it adds all of its rows at once.
struct FilledRow
{
    std::vector<QVariant> &values;
    const QVariant &value(const Field &f) const { return values[std::size_t(f.index())]; }
    void set(Field &f, const QVariant &v) const
    {
        QVariant &cell = values[std::size_t(f.index())];
        if (DataSet::takenAsItIs(f, v))
            assignValue(cell, v);
        else
            cell = DataSet::takenValue(f, v);
    }
};

// One of the item's product lookups: its statement, and the product's column of each value it
// selects.
struct ConsultaProduto
{
    QString sql;
    std::vector<ItemProduct::Column> colunas;
};

// The registers' codes in the order kRegistrosProduto selects them.
const ItemProduct::Column kCodigosRegistros[] = {ItemProduct::FORNECEDOR, ItemProduct::EDITORA, ItemProduct::AUTOR,
                                                 ItemProduct::ASSUNTO, ItemProduct::GRUPO};

// The product a lookup finds, read in a read-only transaction (which commits without a write).
std::optional<ItemProduct> buscarProduto(TdmA &dm, const ConsultaProduto &consulta, const QVariant &valor)
{
    const fb::PreparedStatement lease = dm.prepared(consulta.sql);
    fb::Statement &st = *lease;
    st.setValues({valor});
    fb::QueryResult r;
    fb::Transaction leitura(dm.sqlcPrincipal, fb::Transaction::Access::ReadOnly);
    st.fetch(leitura, r);
    leitura.commit();
    if (r.rows.isEmpty())
        return std::nullopt;
    ItemProduct p;
    for (std::size_t i = 0; i < consulta.colunas.size(); ++i)
        p[consulta.colunas[i]] = r.rows.first().value(qsizetype(i));
    return p;
}

// The product lookup of an item by code, own number or name.
ConsultaProduto montarConsultaProdutoItem(LookupBy by)
{
    ConsultaProduto c{QString(), {ItemProduct::ID}};
    QString primeira = QStringLiteral("SELECT P.ID, ");
    QString ultima;
    switch (by) {
    case LookupBy::Code:
        c.colunas.insert(c.colunas.end(), {ItemProduct::CODIGOF, ItemProduct::NOME});
        primeira += QStringLiteral("P.CODIGOF, P.NOME, ");
        ultima = QStringLiteral("WHERE P.CODIGO = :CODIGO ");
        break;
    case LookupBy::OwnNumber:
        c.colunas.insert(c.colunas.end(), {ItemProduct::CODIGO, ItemProduct::NOME});
        primeira += QStringLiteral("P.CODIGO, P.NOME, ");
        ultima = QStringLiteral("WHERE P.CODIGOF = :CODIGOF ");
        break;
    case LookupBy::Name:
        c.colunas.insert(c.colunas.end(), {ItemProduct::CODIGO, ItemProduct::CODIGOF, ItemProduct::NOME});
        primeira = QStringLiteral("SELECT FIRST 1 P.ID, P.CODIGO, P.CODIGOF, P.NOME, ");
        ultima = QStringLiteral("WHERE P.NOME LIKE :NOME ");
        break;
    }
    c.colunas.insert(c.colunas.end(),
                     {ItemProduct::CODIGO_BARRAS, ItemProduct::ISBN, ItemProduct::PRECO, ItemProduct::DESCONTO});
    c.colunas.insert(c.colunas.end(), std::begin(kCodigosRegistros), std::end(kCodigosRegistros));
    c.colunas.insert(c.colunas.end(), {ItemProduct::MINIMO, ItemProduct::LOCALIZACAO});
    c.sql = primeira + QStringLiteral("P.CODIGO_BARRAS, P.ISBN, P.PRECO, P.DESCONTO, ") + kRegistrosProduto
          + QStringLiteral(", P.MINIMO, P.LOCALIZACAO ") + kJuncoesProduto + ultima;
    return c;
}

// Written once: the texts stay prepared.
const ConsultaProduto &consultaProdutoItem(LookupBy by)
{
    static const ConsultaProduto consultas[] = {montarConsultaProdutoItem(LookupBy::Code),
                                                montarConsultaProdutoItem(LookupBy::OwnNumber),
                                                montarConsultaProdutoItem(LookupBy::Name)};
    return consultas[int(by)];
}

// The product's registers as if their codes were typed, in this order: an inactive supplier
// stops here, before the others are looked up.
void consultarRegistrosProduto(TdmA &dm, DataSet &ds, const ItemProduct &p)
{
    const struct
    {
        const char *campo;
        void (TdmA::*consulta)(Field &, const QString &);
    } registros[] = {{"FORNECEDOR_CODIGO", &TdmA::cdsNotaItemFORNECEDOR_CODIGOSetText},
                     {"EDITORA_CODIGO", &TdmA::cdsNotaItemEDITORA_CODIGOSetText},
                     {"AUTOR_CODIGO", &TdmA::cdsNotaItemAUTOR_CODIGOSetText},
                     {"ASSUNTO_CODIGO", &TdmA::cdsNotaItemASSUNTO_CODIGOSetText},
                     {"GRUPO_CODIGO", &TdmA::cdsNotaItemGRUPO_CODIGOSetText}};
    static_assert(std::size(registros) == std::size(kCodigosRegistros));
    for (std::size_t i = 0; i < std::size(registros); ++i) {
        const QVariant &codigo = p[kCodigosRegistros[i]];
        (dm.*registros[i].consulta)(campo(ds, registros[i].campo), codigo.isNull() ? QString() : codigo.toString());
    }
}

// What the item's product lookup by `by` of `Text` writes into `row` when it finds `p` (null: a
// miss). The typed code or own number stays as typed; with `registros`, the product's registers
// are looked up as if their codes were typed.
template<class Row>
void preencherProdutoItem(TdmA &dm, const InvoiceItemFields &c, const Row &row, const QString &Text, LookupBy by,
                          const ItemProduct *p, bool registros)
{
    if (!p) {
        if (by == LookupBy::Name)
            row.set(c.PRODUTO_NOME, Text);
        row.set(c.PRODUTO_ID, QVariant());
        row.set(c.PRODUTO_CODIGO, QVariant());
        return;
    }

    if (by == LookupBy::Code)
        row.set(c.PRODUTO_CODIGO, parseFieldText(Text, c.PRODUTO_CODIGO.type()));
    row.set(c.PRODUTO_ID, (*p)[ItemProduct::ID]);
    if (by != LookupBy::Code)
        row.set(c.PRODUTO_CODIGO, (*p)[ItemProduct::CODIGO]);
    if (by != LookupBy::OwnNumber)
        row.set(c.PRODUTO_CODIGOF, (*p)[ItemProduct::CODIGOF]);
    row.set(c.PRODUTO_NOME, (*p)[ItemProduct::NOME]);

    completarEdicao(row, {c.CODIGO_BARRAS, c.EDICAO_CAPA, c.ISBN, c.PRECO}, (*p)[ItemProduct::CODIGO_BARRAS],
                    (*p)[ItemProduct::ISBN], (*p)[ItemProduct::PRECO]);
    if (registros)
        consultarRegistrosProduto(dm, c.dataSet, *p);
    row.set(c.DESCONTO, (*p)[ItemProduct::DESCONTO]);
    row.set(c.MINIMO, (*p)[ItemProduct::MINIMO]);
    // the item's write updates the product's location too: an empty one would clear it
    row.set(c.LOCALIZACAO, (*p)[ItemProduct::LOCALIZACAO]);
}

} // namespace

void TdmA::montarNotaItem()
{
    // the supplier and the other registers are found exactly as on the product register
    const QList<Consulta> doProduto = m_consultas;
    for (const Consulta &c : doProduto)
        if (c.cds == &cdsProduto) {
            m_consultas << Consulta{&cdsNotaItem, c.referencia};
            LigarConsultaRegistro(cdsNotaItem, c.referencia, this);
        }

    const auto ligar = [this](const char *nome, void (TdmA::*h)(Field &, const QString &)) {
        cdsNotaItem.fieldByName(QLatin1String(nome)).setText = [this, h](Field &f, const QString &t) { (this->*h)(f, t); };
    };
    ligar("NOTA_CODIGO", &TdmA::cdsNotaItemNOTA_CODIGOSetText);
    ligar("PRODUTO_CODIGO", &TdmA::cdsNotaItemPRODUTO_CODIGOSetText);
    ligar("PRODUTO_CODIGOF", &TdmA::cdsNotaItemPRODUTO_CODIGOFSetText);
    ligar("PRODUTO_NOME", &TdmA::cdsNotaItemPRODUTO_NOMESetText);
    ligar("CODIGO_BARRAS", &TdmA::cdsNotaItemCODIGO_BARRASSetText);
}

// ---- new row ----

void TdmA::cdsNotaItemNewRecord(DataSet &DataSet)
{
    const auto codigo = [&DataSet](const char *nome, int valor) {
        if (valor > 0)
            campo(DataSet, nome).setValue(valor);
    };
    campo(DataSet, "NOTA_ID").setValue(NotaID);
    codigo("NOTA_CODIGO", NotaCodigo);
    codigo("NOTA_CODIGOF", NotaCodigof);
    campo(DataSet, "ITEM").setValue(Item + 1);

    campo(DataSet, "FORNECEDOR_ID").setValue(FornecedorID);
    codigo("FORNECEDOR_CODIGO", FornecedorCodigo);
    codigo("FORNECEDOR_CODIGOF", FornecedorCodigof);
    campo(DataSet, "FORNECEDOR_NOME").setValue(FornecedorNome);
    const struct
    {
        const char *id, *codigo, *nome;
        int vId, vCodigo;
        QString vNome;
    } registros[] = {{"EDITORA_ID", "EDITORA_CODIGO", "EDITORA_NOME", EditoraID, EditoraCodigo, EditoraNome},
                     {"AUTOR_ID", "AUTOR_CODIGO", "AUTOR_NOME", AutorID, AutorCodigo, AutorNome},
                     {"ASSUNTO_ID", "ASSUNTO_CODIGO", "ASSUNTO_NOME", AssuntoID, AssuntoCodigo, AssuntoNome},
                     {"GRUPO_ID", "GRUPO_CODIGO", "GRUPO_NOME", GrupoID, GrupoCodigo, GrupoNome}};
    for (const auto &r : registros) {
        campo(DataSet, r.id).setValue(r.vId);
        codigo(r.codigo, r.vCodigo);
        campo(DataSet, r.nome).setValue(r.vNome);
    }

    campo(DataSet, "LANCAMENTO").setValue(Lancamento);
    campo(DataSet, "RECOLHIMENTO").setValue(Recolhimento);
    campo(DataSet, "DESCONTO").setValue(QVariant::fromValue(Desconto));
}

// ---- lookups ----

// A closed invoice is taken too: closing is checked where items are added, not here.
void TdmA::cdsNotaItemNOTA_CODIGOSetText(Field &Sender, const QString &Text)
{
    DataSet &ds = *Sender.dataSet();
    if (!Text.isEmpty()) {
        const fb::QueryResult r =
            sqlcPrincipal.query(QStringLiteral("SELECT ID, CODIGOF FROM NOTA WHERE CODIGO = :CODIGO"), {Text});
        if (!r.rows.isEmpty()) {
            Sender.setValue(parseFieldText(Text, Sender.type()));
            campo(ds, "NOTA_ID").setValue(r.rows.first().value(0));
            campo(ds, "NOTA_CODIGOF").setValue(r.rows.first().value(1));
            return;
        }
    }
    // the invoice number stays: the post opens a new invoice with it
    Sender.clear();
    campo(ds, "NOTA_ID").clear();
}

void TdmA::cdsNotaItemFORNECEDOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsNotaItemFORNECEDOR_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::OwnNumber);
}

void TdmA::cdsNotaItemFORNECEDOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsNotaItemEDITORA_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsNotaItemEDITORA_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsNotaItemAUTOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsNotaItemAUTOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsNotaItemASSUNTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsNotaItemASSUNTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsNotaItemGRUPO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsNotaItemGRUPO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

// The product is chosen while the item is new. A saved item's number and name are the
// product's own and are edited as typed; its code is not.
void TdmA::consultarProdutoItem(Field &Sender, const QString &Text, LookupBy by)
{
    DataSet &ds = *Sender.dataSet();
    if (ds.state() != DataSetState::Insert) {
        if (by == LookupBy::OwnNumber) {
            if (Text.isEmpty())
                refuseFieldText(Text, Sender.type());
            Sender.setValue(parseFieldText(Text, Sender.type()));
        } else if (by == LookupBy::Name) {
            Sender.setValue(Text);
        }
        return;
    }

    if (by == LookupBy::OwnNumber)   // kept hit or miss (an empty text clears it)
        Sender.setValue(parseFieldText(Text, Sender.type()));
    const QVariant parametro = by == LookupBy::Name ? QVariant(ConsultaRegistro::parteNome(Text)) : QVariant(Text);
    const std::optional<ItemProduct> p =
        Text.isEmpty() ? std::nullopt : buscarProduto(*this, consultaProdutoItem(by), parametro);
    preencherProdutoItem(*this, InvoiceItemFields(ds), EditedRow{}, Text, by, p ? &*p : nullptr, true);
}

void TdmA::cdsNotaItemPRODUTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultarProdutoItem(Sender, Text, LookupBy::Code);
}

void TdmA::lookUpImportedProduct(const InvoiceItemFields &fields, std::vector<QVariant> &row, const QString &Text,
                                 const ItemProduct &found)
{
    preencherProdutoItem(*this, fields, FilledRow{row}, Text, LookupBy::Code, Text.isEmpty() ? nullptr : &found, false);
}

void TdmA::lookUpItemRegister(Field &Sender, const QString &Text, RememberedLookups &remembered)
{
    consultar(Sender, Text, LookupBy::Code, &remembered);
}

void TdmA::cdsNotaItemPRODUTO_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultarProdutoItem(Sender, Text, LookupBy::OwnNumber);
}

void TdmA::cdsNotaItemPRODUTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultarProdutoItem(Sender, Text, LookupBy::Name);
}

// A barcode is the product's 13 characters and, for a periodical, the cover number's five.
void TdmA::cdsNotaItemCODIGO_BARRASSetText(Field &Sender, const QString &Text)
{
    DataSet &ds = *Sender.dataSet();
    if (ds.state() != DataSetState::Insert) {
        Sender.setValue(Text);
        return;
    }
    static const ConsultaProduto consulta = [] {
        ConsultaProduto c{QStringLiteral("SELECT P.ID, P.CODIGO, P.CODIGOF, P.NOME, P.ISBN, P.PRECO, P.DESCONTO, ")
                              + kRegistrosProduto + QStringLiteral(", P.LOCALIZACAO ") + kJuncoesProduto
                              + QStringLiteral("WHERE P.CODIGO_BARRAS = :CODIGO_BARRAS "),
                          {ItemProduct::ID, ItemProduct::CODIGO, ItemProduct::CODIGOF, ItemProduct::NOME,
                           ItemProduct::ISBN, ItemProduct::PRECO, ItemProduct::DESCONTO}};
        c.colunas.insert(c.colunas.end(), std::begin(kCodigosRegistros), std::end(kCodigosRegistros));
        c.colunas.push_back(ItemProduct::LOCALIZACAO);
        return c;
    }();
    const std::optional<ItemProduct> p = Text.isEmpty() ? std::nullopt : buscarProduto(*this, consulta, Text.left(13));
    Sender.setValue(Text);
    if (!p) {
        campo(ds, "PRODUTO_ID").clear();
        campo(ds, "PRODUTO_CODIGO").clear();
        return;
    }
    campo(ds, "PRODUTO_ID").setValue((*p)[ItemProduct::ID]);
    campo(ds, "PRODUTO_CODIGO").setValue((*p)[ItemProduct::CODIGO]);
    campo(ds, "PRODUTO_CODIGOF").setValue((*p)[ItemProduct::CODIGOF]);
    campo(ds, "PRODUTO_NOME").setValue((*p)[ItemProduct::NOME]);
    campo(ds, "ISBN").setValue((*p)[ItemProduct::ISBN]);
    campo(ds, "PRECO").setValue((*p)[ItemProduct::PRECO]);
    Field &capa = campo(ds, "EDICAO_CAPA");
    if (capa.asString().isEmpty() && Text.size() > 13)
        capa.setValue(Text.mid(13, 5));
    consultarRegistrosProduto(*this, ds, *p);
    campo(ds, "DESCONTO").setValue((*p)[ItemProduct::DESCONTO]);
    campo(ds, "LOCALIZACAO").setValue((*p)[ItemProduct::LOCALIZACAO]);
}

// ---- post ----

namespace {

// Keys come from the generators; the codes of a new invoice, product and edition are the
// highest plus one, taken again at the write when another workstation got there first.
template<class Row>
void prepareForPost(TdmA &dm, const InvoiceItemFields &c, const Row &row)
{
    const auto falta = [&row](const Field &f) {
        const auto &v = row.value(f);
        return heldTypeId(v) == QMetaType::UnknownType || wholeNumber(v) <= 0;   // keys and codes: integers
    };
    const auto proximo = [&dm](const QString &sql) { return dm.sqlcPrincipal.query(sql).rows.first().first(); };
    const auto chave = [&](Field &f, const char *gerador) {
        if (falta(f))
            row.set(f, proximo(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(QLatin1String(gerador))));
    };
    const auto codigo = [&](Field &f, Field &numero, const char *tabela) {
        if (falta(f))
            row.set(f, proximo(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(QLatin1String(tabela))));
        if (falta(numero))
            row.set(numero, row.value(f));
    };
    chave(c.ID, "SEQ_NOTA_ITEM");
    chave(c.NOTA_ID, "SEQ_NOTA");
    chave(c.PRODUTO_ID, "SEQ_PRODUTO");
    chave(c.EDICAO_ID, "SEQ_EDICAO");
    codigo(c.NOTA_CODIGO, c.NOTA_CODIGOF, "NOTA");
    codigo(c.PRODUTO_CODIGO, c.PRODUTO_CODIGOF, "PRODUTO");
    codigo(c.EDICAO_CODIGO, c.EDICAO_CODIGOF, "EDICAO");

    const auto texto = [&row](const Field &f) { return f.stringOf(row.value(f)); };
    const QString barras = texto(c.CODIGO_BARRAS);
    if (texto(c.EDICAO_CAPA).isEmpty() && barras.startsWith(QLatin1String("977")) && barras.size() > 13)
        row.set(c.EDICAO_CAPA, barras.mid(13, 5));
    if (texto(c.EDICAO_CAPA).isEmpty())
        row.set(c.EDICAO_CAPA, texto(c.EDICAO_CODIGOF));
    // the write stores the edition's and product's texts as texts, an empty one empty: the
    // row holds them as they are stored
    for (Field *f : {&c.TITULO_CAPA, &c.EDICAO_CAPA, &c.CODIGO_BARRAS, &c.ISBN, &c.TIPO_RECOLHIMENTO, &c.CAPA,
                     &c.OBSERVACAO, &c.PRODUTO_NOME, &c.LOCALIZACAO}) {
        if (heldTypeId(row.value(*f)) == QMetaType::UnknownType)
            row.set(*f, QStringLiteral(""));
    }
}

} // namespace

void TdmA::cdsNotaItemBeforePost(DataSet &DataSet)
{
    prepareForPost(*this, InvoiceItemFields(DataSet), EditedRow{});
    ValidarCampos(DataSet);
}

void TdmA::prepareFilledItem(const InvoiceItemFields &fields, std::span<const Field *const> required,
                             std::vector<QVariant> &row)
{
    prepareForPost(*this, fields, FilledRow{row});
    requireFilled(required, row);
}

// Remembers the row for the next one, then writes it at once. A refused write was shown
// already; the caller (the window's post, an import's loop) stops in silence.
void TdmA::cdsNotaItemAfterPost(DataSet &DataSet)
{
    const auto inteiro = [&DataSet](const char *nome) { return int(campo(DataSet, nome).asInteger()); };
    NotaID = inteiro("NOTA_ID");
    NotaCodigo = inteiro("NOTA_CODIGO");
    NotaCodigof = inteiro("NOTA_CODIGOF");
    Item = inteiro("ITEM");
    guardarUltimoItem(DataSet);
    if (m_inItemBatch)
        return;   // the import writes all its items at once
    try {
        Aplicar(DataSet);
    } catch (const Error &e) {
        messages().error(QStringLiteral("Velto"), e.message());
        throw Abort();
    }
    // the write may have taken another invoice code, and the own number copying it; the row
    // was read back with them
    NotaCodigo = inteiro("NOTA_CODIGO");
    NotaCodigof = inteiro("NOTA_CODIGOF");
}

// The registers, dates and discount of an item, invoice or return call, for the next one.
void TdmA::guardarUltimoItem(const DataSet &DataSet)
{
    const auto inteiro = [&DataSet](const char *nome) { return int(campo(DataSet, nome).asInteger()); };
    const auto texto = [&DataSet](const char *nome) { return campo(DataSet, nome).asString(); };
    FornecedorID = inteiro("FORNECEDOR_ID");
    FornecedorCodigo = inteiro("FORNECEDOR_CODIGO");
    FornecedorCodigof = inteiro("FORNECEDOR_CODIGOF");
    FornecedorNome = texto("FORNECEDOR_NOME");
    EditoraID = inteiro("EDITORA_ID");
    EditoraCodigo = inteiro("EDITORA_CODIGO");
    EditoraNome = texto("EDITORA_NOME");
    AutorID = inteiro("AUTOR_ID");
    AutorCodigo = inteiro("AUTOR_CODIGO");
    AutorNome = texto("AUTOR_NOME");
    AssuntoID = inteiro("ASSUNTO_ID");
    AssuntoCodigo = inteiro("ASSUNTO_CODIGO");
    AssuntoNome = texto("ASSUNTO_NOME");
    GrupoID = inteiro("GRUPO_ID");
    GrupoCodigo = inteiro("GRUPO_CODIGO");
    GrupoNome = texto("GRUPO_NOME");
    Lancamento = DataSet.fieldByName(QStringLiteral("LANCAMENTO")).asDate();
    Recolhimento = DataSet.fieldByName(QStringLiteral("RECOLHIMENTO")).asDate();
    Desconto = DataSet.fieldByName(QStringLiteral("DESCONTO")).asMoney();
}
