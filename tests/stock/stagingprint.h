/*
 * Prints a staged row for QTest failure messages as name=value pairs in layout order: Money as its
 * raw integer, dates in ISO form, other non-null values in quotes and null ones as null. The two
 * toString overloads make QCOMPARE show invoice and return call rows this way.
 */
#pragma once

#include "stock/distributor/staging.h"

#include <QtTest>

// Readable staged rows in failure messages: every field by name, in layout order.
namespace velto::distributor {

template<std::size_t N>
QString describeRow(const std::array<StagingField, N> &layout, const QVariantList &values)
{
    QStringList parts;
    for (std::size_t i = 0; i < N; ++i) {
        const QVariant &v = values.at(int(i));
        QString shown = QStringLiteral("null");
        if (v.metaType() == QMetaType::fromType<Money>())
            shown = QString::number(v.value<Money>().raw());
        else if (v.metaType() == QMetaType::fromType<QDate>())
            shown = v.toDate().toString(Qt::ISODate);
        else if (!v.isNull())
            shown = u'"' + v.toString() + u'"';
        parts << QString::fromLatin1(layout[i].name) + u'=' + shown;
    }
    return parts.join(QStringLiteral(", "));
}

inline char *toString(const InvoiceStagingRow &row)
{
    return QTest::toString(describeRow(InvoiceStagingLayout, stagingValues(row)));
}

inline char *toString(const ReturnCallStagingRow &row)
{
    return QTest::toString(describeRow(ReturnCallStagingLayout, stagingValues(row)));
}

} // namespace velto::distributor
