#pragma once

class QWidget;
class TdmA;

namespace velto {

class DataSet;

enum class PersonKind { Supplier, Customer, Seller };

// The web commands of the supplier, customer and seller registers over the register's
// dataset in TdmA (cdsFornecedor, cdsCliente, cdsVendedor), whose rows have the columns
// CEP, CNPJ, NOME, ENDERECO, NUMERO, BAIRRO, CIDADE and UF. What is typed into the row's
// controls is taken first; the service is asked off the window's thread (`window` shows the
// progress, "Cancelar" ends it with nothing changed). Failures throw velto::Error and leave the
// row as it was; on OK the answer goes to the row it was asked for, never to another: the row
// is put into edit state (when it is not being edited already) and each value found that is
// not empty is written; the register's apply stores it.

// The postal-code lookup of the row's CEP: street, district, city and state.
void fillRowFromPostalCode(DataSet &cds, QWidget *window = nullptr);

// The company-registry lookup of the row's CNPJ: name, street, number, district, city,
// state and postal code. A seller keeps its NOME, which is the name of its login.
void fillRowFromCompanyRegistry(DataSet &cds, PersonKind kind, QWidget *window = nullptr);

// Opens in the browser the route from the shop's address (the settings row) to the row's.
void openRouteToRow(TdmA &dm, const DataSet &cds);

} // namespace velto
