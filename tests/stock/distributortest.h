#pragma once

#include "stock/distributor/distributorfile.h"

#include <QtTest>

namespace velto::distributor {

// The day every reader test reads on.
inline const QDate Today(2026, 12, 12);

// Read options for today and a fixed supplier (0: none, as a plain "Morvinta" import).
inline ReadOptions readOptions(qint32 fixedSupplierCodigo = 9)
{
    ReadOptions o;
    o.today = Today;
    o.fixedSupplierCodigo = fixedSupplierCodigo;
    return o;
}

// Fields joined by the separator, some replaced first (1-based).
inline QByteArray joinFields(QList<QByteArray> fields, const QMap<int, QByteArray> &changes, char separator)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        fields[it.key() - 1] = it.value();
    return fields.join(separator);
}

// A read that failed with exactly this message and kept no row.
template<typename Row>
bool failedWith(const ReadResult<Row> &read, const QString &message)
{
    if (read.status == ReadStatus::Failed && read.error == message && read.rows.isEmpty())
        return true;
    qWarning().noquote() << "status" << int(read.status) << "rows" << read.rows.size() << "error:" << read.error;
    return false;
}

// Readable staged rows in failure messages: every field by name, in layout order.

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
