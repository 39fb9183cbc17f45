#include "data/tdma/tdma.h"

using namespace velto;

// The rules of cdsEncomenda: the typed lookups of an order's product, customer and seller, in
// any state of the row, and the number the database gives an order posted without one.

void TdmA::montarEncomenda()
{
    dspEncomenda.setNumberFromDatabase(QStringLiteral("CODIGO"), QStringLiteral("UK_ENCOMENDA_CODIGO"));

    const QList<QPair<QString, DataSet *>> referencias{{QStringLiteral("PRODUTO"), &cdsProduto},
                                                       {QStringLiteral("CLIENTE"), &cdsCliente},
                                                       {QStringLiteral("VENDEDOR"), &cdsVendedor}};
    for (const auto &[tabela, registro] : referencias) {
        LookupBinding b;
        b.table = tabela;
        b.source = registro;
        m_consultas << Consulta{&cdsEncomenda, b};
        LigarConsultaRegistro(cdsEncomenda, b, this);
    }
}

void TdmA::cdsEncomendaPRODUTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsEncomendaPRODUTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsEncomendaCLIENTE_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsEncomendaCLIENTE_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsEncomendaVENDEDOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsEncomendaVENDEDOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}
