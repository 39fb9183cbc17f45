#include "data/tdma/tdma.h"

using namespace velto;

// New rows: the date columns take today's date; the declared defaults are already in place.

namespace {
void hoje(DataSet &ds, std::initializer_list<const char *> campos)
{
    const QDate d = QDate::currentDate();
    for (const char *c : campos)
        ds.fieldByName(QLatin1String(c)).setValue(d);
}
} // namespace

void TdmA::cdsFornecedorNewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"CADASTRO", "PAGAMENTO"});
}

// A new user may do nothing until the permissions window grants it.
void TdmA::cdsPermissaoNewRecord(DataSet &DataSet)
{
    DataSet.fieldByName(QStringLiteral("PERMITE")).setValue(QString(1000, QLatin1Char('N')));
}

void TdmA::cdsClienteNewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"NASCIMENTO", "CADASTRO", "PAGAMENTO"});
}

// a seller starts with the same dates as a customer
void TdmA::cdsVendedorNewRecord(DataSet &DataSet)
{
    cdsClienteNewRecord(DataSet);
}

void TdmA::cdsEdicaoNewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"LANCAMENTO", "RECOLHIMENTO"});
}

void TdmA::cdsNotaNewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"EMISSAO", "ALTERACAO"});
}

void TdmA::cdsCENewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"EMISSAO", "ALTERACAO", "VENCIMENTO"});
}

void TdmA::cdsEncomendaNewRecord(DataSet &DataSet)
{
    hoje(DataSet, {"CADASTRO"});
}
