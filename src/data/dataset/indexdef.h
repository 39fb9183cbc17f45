#pragma once

#include <QString>
#include <QStringList>

namespace velto {

// A named order over a dataset's rows: fields in sort order, with those listed as descending
// or case-insensitive compared so. Lists are whole field names.
struct IndexDef
{
    QString name;
    QStringList fields;
    QStringList descFields;
    QStringList caseInsensitiveFields;
    bool caseInsensitive = false;   // every text field of the index

    // "A;B;C" as written in index field names
    static QStringList splitNames(const QString &names)
    {
        QStringList out;
        for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                out << part.trimmed();
        return out;
    }
};

} // namespace velto
