#include "registers/personlookups.h"

#include "common/system.h"
#include "data/tdma/tdma.h"
#include "framework/weblookupflow.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace velto {

namespace {

// A column of the current row as text; empty when there is no row.
QString rowText(const DataSet &cds, const QString &column)
{
    if (!cds.isActive() || cds.rowCount() == 0)
        return {};
    return cds.fieldByName(column).asString();
}

// Writes the values that are not empty, in the order given.
void writeRow(DataSet &cds, std::initializer_list<std::pair<const char *, QString>> values)
{
    if (!cds.isEditing())
        cds.edit();
    for (const auto &[column, value] : values)
        if (!value.isEmpty())
            cds.fieldByName(QString::fromLatin1(column)).setValue(value);
}

QStringList address(const DataSet &cds)
{
    QStringList parts;
    for (const char *column : {"ENDERECO", "NUMERO", "CIDADE", "UF", "CEP"})
        parts << rowText(cds, QString::fromLatin1(column));
    return parts;
}

} // namespace

void fillRowFromPostalCode(DataSet &cds)
{
    const auto found = confirmPostalCode(rowText(cds, QStringLiteral("CEP")));
    if (!found)
        return;
    writeRow(cds, {{"ENDERECO", found->street}, {"BAIRRO", found->district}, {"CIDADE", found->city},
                   {"UF", found->state}});
}

void fillRowFromCompanyRegistry(DataSet &cds, PersonKind kind)
{
    const bool seller = kind == PersonKind::Seller;
    const auto found = confirmCompany(rowText(cds, QStringLiteral("CNPJ")),
                                      seller ? CompanyCuts::Seller : CompanyCuts::Register);
    if (!found)
        return;
    writeRow(cds, {{"NOME", seller ? QString() : found->name}, {"ENDERECO", found->street},
                   {"NUMERO", found->number}, {"BAIRRO", found->district}, {"CIDADE", found->city},
                   {"UF", found->state}, {"CEP", found->postalCode}});
}

void openRouteToRow(TdmA &dm, const DataSet &cds)
{
    const auto shop = dm.Pesquisar(QStringLiteral("SELECT ENDERECO, NUMERO, CIDADE, UF, CEP FROM CONFIGURAR WHERE ID = 1"));
    const QStringList from = address(*shop);
    const QStringList to = address(cds);
    AbrirRota(from[0], from[1], from[2], from[3], from[4], to[0], to[1], to[2], to[3], to[4]);
}

} // namespace velto
