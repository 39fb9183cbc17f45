#pragma once

#include "data/dataset/dataset.h"

#include <QString>

// The field names, number format and field reader the report dialogs share.
namespace velto::reportfields {

inline const QString Codigo = QStringLiteral("CODIGO");
inline const QString Nome = QStringLiteral("NOME");
inline const QString Duas = QStringLiteral(",##0.00");

inline QString text(const DataSet &rows, const QString &field)
{
    return rows.fieldByName(field).asString();
}

} // namespace velto::reportfields
