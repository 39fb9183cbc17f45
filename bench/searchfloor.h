#pragma once

// The floor of a search: the statement the window ran, its parameters written in as
// literals, read through the bare client, each value touched.

#include "bareclient.h"

#include <QDate>
#include <QRegularExpression>
#include <QVariantMap>

#include <optional>

namespace bench {

inline QString withLiterals(const QString &sql, const QVariantMap &params)
{
    static const QRegularExpression name(QStringLiteral(":([A-Z_][A-Z0-9_]*)"));
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(at, m.capturedStart() - at);
        const QVariant v = params.value(m.captured(1));
        if (v.typeId() == QMetaType::QDate)
            out += QStringLiteral("DATE '%1'").arg(v.toDate().toString(Qt::ISODate));
        else if (v.typeId() == QMetaType::QString)
            out += u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        else
            out += v.toString();
        at = m.capturedEnd();
    }
    return out + sql.mid(at);
}

// Rows of `sql`, every value's bytes read out of the client's buffer.
inline int bareRows(BareClient &bare, const QString &sql)
{
    int rows = 0;
    std::size_t sum = 0;
    std::optional<Layout> layout;
    bare.fetch(sql.toUtf8().constData(), [&](const unsigned char *buf, Firebird::IMessageMetadata *meta) {
        if (!layout)
            layout.emplace(meta, bare.status());
        ++rows;
        for (const auto &f : layout->fields)
            if (!*reinterpret_cast<const short *>(buf + f.nullOffset))
                for (unsigned i = 0; i < f.length; ++i)
                    sum += buf[f.offset + i];
    });
    return sum == std::size_t(-1) ? -1 : rows;
}

} // namespace bench
