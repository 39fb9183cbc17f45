/*
 * Builds the three join chains, each once and on first use, as function-local statics that are
 * then shared by every caller.
 */
#include "data/tdma/joins.h"

namespace velto::dm {

const QString &productRegisterJoins()
{
    static const QString joins = QStringLiteral("JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                                "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                                                "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                                                "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                                                "JOIN GRUPO G ON G.ID = P.GRUPO_ID ");
    return joins;
}

const QString &editionJoins()
{
    // Reuses the product chain's text, so both chains stay identical past the product.
    static const QString joins = QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ") + productRegisterJoins();
    return joins;
}

const QString &itemEditionJoins()
{
    static const QString joins = QStringLiteral("JOIN EDICAO E ON E.ID = I.EDICAO_ID ") + editionJoins();
    return joins;
}

} // namespace velto::dm
