#pragma once

#include <QString>

class TdmA;

namespace velto {

class DataSet;

// What an item window closes when it is closed: the header of its current item.
struct HeaderClose
{
    QString table;      // "CE"
    QString keyField;   // the item's field holding the header's ID: "CE_ID"
    QString caption;    // "Fechar Chamada Encalhe"
    QString question;   // "Fechar Chamada Encalhe?"
};

// The return-call items window's and the invoice items window's.
const HeaderClose &returnCallClose();
const HeaderClose &invoiceClose();

// Run by an item window's close handler once the register's own "Aplicar?" let the window
// close: when `ask` (the settings flag FecharCE or FecharNota) asks `close.question` (OK and
// Cancel), and on OK closes the header of the current item only, never the others. Without a
// current item there is nothing to close and nothing is asked. True when it closed one.
bool closeCurrentHeader(TdmA &dm, DataSet &items, const HeaderClose &close, bool ask);

} // namespace velto
