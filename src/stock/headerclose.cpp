/*
 * Holds the two close descriptions, each a function-local static built on first call, and the step
 * that closes the current item's header: after the checks and the confirm, one UPDATE sets FECHADA
 * to "S" on the table the description names.
 */
#include "stock/headerclose.h"

#include "common/messages.h"
#include "data/tdma/tdma.h"

namespace velto {

const HeaderClose &returnCallClose()
{
    static const HeaderClose c{QStringLiteral("CE"), QStringLiteral("CE_ID"), QStringLiteral("Fechar Chamada Encalhe"),
                               QStringLiteral("Fechar Chamada Encalhe?")};
    return c;
}

const HeaderClose &invoiceClose()
{
    static const HeaderClose c{QStringLiteral("NOTA"), QStringLiteral("NOTA_ID"), QStringLiteral("Fechar Nota"),
                               QStringLiteral("Fechar Nota?")};
    return c;
}

bool closeCurrentHeader(TdmA &dm, DataSet &items, const HeaderClose &close, bool ask)
{
    if (!ask || !items.isActive() || items.isEmpty())
        return false;
    const QVariant id = items.fieldByName(close.keyField).value();
    // A null, zero or negative key means the item has no saved header yet, so nothing is asked.
    if (id.isNull() || id.toLongLong() <= 0)
        return false;
    if (!messages().confirm(close.caption, close.question))
        return false;
    // The table is one of the two above, never typed; the header by its key.
    dm.sqlcPrincipal.execute(QStringLiteral("UPDATE %1 SET FECHADA = :FECHADA WHERE ID = :ID").arg(close.table),
                             {QStringLiteral("S"), id});
    return true;
}

} // namespace velto
