/*
 * montarMovimento builds three lookup bindings into m_consultas, ties each one whose dataset is
 * cdsMovimento, and then assigns member handlers to the setText of the kind's code and name and of
 * the edition code. The kind handlers run the shared lookup and then clear the credit/debit letter
 * when no kind was found. The edition code runs its own joined query and copies the product and
 * edition columns by name. cdsMovimentoNewRecord only fills the seller, and only when Usuario is
 * not empty.
 */
#include "data/tdma/tdma.h"

#include "data/dataset/fieldtext.h"

using namespace velto;

// The rules of cdsMovimento: the typed lookups of its seller, customer, movement kind and
// edition, and the seller a new movement starts with. Stored movements are never changed
// (regras.cpp), so these only ever fill a movement being inserted.

namespace {

// The columns copied from the edition query to the movement, and cleared on a miss; each name must
// match both a movement field and an alias selected in cdsMovimentoEDICAO_CODIGOSetText.
const QStringList produtoEdicao{QStringLiteral("PRODUTO_ID"), QStringLiteral("PRODUTO_CODIGO"),
                                QStringLiteral("PRODUTO_CODIGOF"), QStringLiteral("PRODUTO_NOME"),
                                QStringLiteral("EDICAO_ID"), QStringLiteral("EDICAO_CODIGOF"),
                                QStringLiteral("TITULO_CAPA"), QStringLiteral("EDICAO_CAPA")};

// Reads the keys ID, CODIGO and NOME from linha; a key that is absent gives an invalid QVariant,
// so its field is set to that value.
void preencherVendedor(DataSet &ds, const QVariantMap &linha)
{
    ds.fieldByName(QStringLiteral("VENDEDOR_ID")).setValue(linha.value(QStringLiteral("ID")));
    ds.fieldByName(QStringLiteral("VENDEDOR_CODIGO")).setValue(linha.value(QStringLiteral("CODIGO")));
    ds.fieldByName(QStringLiteral("VENDEDOR_NOME")).setValue(linha.value(QStringLiteral("NOME")));
}

} // namespace

// An exact, case-sensitive comparison of the user name.
bool TdmA::VendedorLivre() const
{
    return Usuario == QLatin1String("SYSDBA");
}

void TdmA::montarMovimento()
{
    // Only SYSDBA changes a movement's seller: for anyone else typing it changes nothing.
    LookupBinding vendedor;
    vendedor.table = QStringLiteral("VENDEDOR");
    vendedor.source = &cdsVendedor;
    vendedor.enabled = [this](const DataSet &) { return VendedorLivre(); };
    m_consultas << Consulta{&cdsMovimento, vendedor};

    LookupBinding cliente;
    cliente.table = QStringLiteral("CLIENTE");
    cliente.source = &cdsCliente;
    m_consultas << Consulta{&cdsMovimento, cliente};

    LookupBinding historico;
    historico.table = QStringLiteral("HISTORICO");
    historico.extra = {QStringLiteral("CREDITO_DEBITO")};
    historico.source = &cdsHistorico;
    // On a kind hit, copies that kind's CREDITO_DEBITO from the found row into the movement.
    historico.complete = [](DataSet &mov, const QVariantMap &linha) {
        mov.fieldByName(QStringLiteral("CREDITO_DEBITO")).setValue(linha.value(QStringLiteral("CREDITO_DEBITO")));
    };
    m_consultas << Consulta{&cdsMovimento, historico};

    // Ties only the bindings for cdsMovimento; bindings already in m_consultas for other datasets
    // are skipped.
    for (const Consulta &c : std::as_const(m_consultas))
        if (c.cds == &cdsMovimento)
            LigarConsultaRegistro(cdsMovimento, c.referencia, this);

    // the kind's letter goes with the kind, also when a miss clears it
    const auto ligar = [this](const char *campo, void (TdmA::*handler)(Field &, const QString &)) {
        // The lambda keeps this and the member pointer, so the TdmA must outlive the field's
        // setText.
        cdsMovimento.fieldByName(QLatin1String(campo)).setText = [this, handler](Field &f, const QString &t) {
            (this->*handler)(f, t);
        };
    };
    ligar("HISTORICO_CODIGO", &TdmA::cdsMovimentoHISTORICO_CODIGOSetText);
    ligar("HISTORICO_NOME", &TdmA::cdsMovimentoHISTORICO_NOMESetText);
    ligar("EDICAO_CODIGO", &TdmA::cdsMovimentoEDICAO_CODIGOSetText);
}

// The seller whose name is the user's; without one, the first whose name contains it.
void TdmA::cdsMovimentoNewRecord(DataSet &DataSet)
{
    // With no user name there is nothing to match, and the seller stays as the row's defaults left
    // it.
    if (Usuario.isEmpty())
        return;
    // FIRST 1 without ORDER BY: when several sellers share the name, any one of them may be taken.
    const auto exato = Pesquisar(QStringLiteral("SELECT FIRST 1 ID, CODIGO, NOME FROM VENDEDOR WHERE NOME = :NOME"),
                                 {Usuario});
    if (!exato->isEmpty()) {
        exato->first();
        preencherVendedor(DataSet, {{QStringLiteral("ID"), exato->fieldByName(QStringLiteral("ID")).value()},
                                    {QStringLiteral("CODIGO"), exato->fieldByName(QStringLiteral("CODIGO")).value()},
                                    {QStringLiteral("NOME"), exato->fieldByName(QStringLiteral("NOME")).value()}});
        return;
    }
    if (const auto contem = ConsultaRegistro(QStringLiteral("VENDEDOR")).porNome(*this, Usuario))
        preencherVendedor(DataSet, *contem);
}

void TdmA::cdsMovimentoVENDEDOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsMovimentoVENDEDOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsMovimentoCLIENTE_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsMovimentoCLIENTE_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsMovimentoHISTORICO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
    // A null HISTORICO_ID after the lookup is taken as a miss.
    if (Sender.dataSet()->fieldByName(QStringLiteral("HISTORICO_ID")).isNull())
        Sender.dataSet()->fieldByName(QStringLiteral("CREDITO_DEBITO")).clear();
}

void TdmA::cdsMovimentoHISTORICO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
    if (Sender.dataSet()->fieldByName(QStringLiteral("HISTORICO_ID")).isNull())
        Sender.dataSet()->fieldByName(QStringLiteral("CREDITO_DEBITO")).clear();
}

// An edition hit brings its product and takes the edition's price as the unit value; a miss
// clears them and the value, so the post asks for one.
void TdmA::cdsMovimentoEDICAO_CODIGOSetText(Field &Sender, const QString &Text)
{
    DataSet &mov = *Sender.dataSet();
    std::unique_ptr<DataSet> r;
    // An empty text runs no query, so r stays null and the miss branch below runs.
    if (!Text.isEmpty())
        r = Pesquisar(QStringLiteral("SELECT P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, "
                                     "P.NOME PRODUTO_NOME, E.ID EDICAO_ID, E.CODIGOF EDICAO_CODIGOF, E.TITULO_CAPA, "
                                     "E.EDICAO_CAPA, E.PRECO "
                                     "FROM EDICAO E "
                                     "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                     "WHERE E.CODIGO = :CODIGO"),
                      {Text});
    // On a miss the typed edition code is cleared as well, not kept.
    if (!r || r->isEmpty()) {
        Sender.clear();
        for (const QString &c : produtoEdicao)
            mov.fieldByName(c).clear();
        mov.fieldByName(QStringLiteral("VALOR")).clear();
        return;
    }
    r->first();
    // The stored code is the text parsed to the field's type, so it may differ from the text as
    // typed.
    const QVariant codigo = parseFieldText(Text, Sender.type());
    Sender.setValue(codigo);
    for (const QString &c : produtoEdicao)
        mov.fieldByName(c).setValue(r->fieldByName(c).value());
    // The edition's PRECO replaces any unit value typed before the edition.
    mov.fieldByName(QStringLiteral("VALOR")).setValue(r->fieldByName(QStringLiteral("PRECO")).value());
}
