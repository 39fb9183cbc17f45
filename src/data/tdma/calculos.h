#pragma once

#include "data/dataset/fieldhandle.h"

namespace velto::dm {

// A quantity field with its gross and net amount fields.
struct QuantityFields
{
    FieldHandle quantity;
    FieldHandle gross;
    FieldHandle net;
};

// The fields the calculated-field hooks read and write, found once per dataset and again only
// when its fields change: the hooks run at every field a row is given and every row read. One
// set for each dataset with such a hook.
struct CalculatedFields
{
    FieldHandle PRECO{QLatin1StringView("PRECO")};
    FieldHandle DESCONTO{QLatin1StringView("DESCONTO")};
    QuantityFields REMESSA{FieldHandle(QLatin1StringView("REMESSA")), FieldHandle(QLatin1StringView("REMESSA_BRUTO")),
                       FieldHandle(QLatin1StringView("REMESSA_LIQUIDO"))};
    QuantityFields ENCALHE{FieldHandle(QLatin1StringView("ENCALHE")), FieldHandle(QLatin1StringView("ENCALHE_BRUTO")),
                       FieldHandle(QLatin1StringView("ENCALHE_LIQUIDO"))};
    QuantityFields VENDA{FieldHandle(QLatin1StringView("VENDA")), FieldHandle(QLatin1StringView("VENDA_BRUTO")),
                     FieldHandle(QLatin1StringView("VENDA_LIQUIDO"))};
    FieldHandle PAGO{QLatin1StringView("PAGO")};
    FieldHandle ESTOQUE{QLatin1StringView("ESTOQUE")};
    FieldHandle PERDIDO{QLatin1StringView("PERDIDO")};
    FieldHandle VALOR{QLatin1StringView("VALOR")};
    FieldHandle QUANTIDADE{QLatin1StringView("QUANTIDADE")};
    FieldHandle CREDITO_DEBITO{QLatin1StringView("CREDITO_DEBITO")};
    FieldHandle TOTAL{QLatin1StringView("TOTAL")};
};

} // namespace velto::dm
