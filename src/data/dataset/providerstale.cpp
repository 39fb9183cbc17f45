// The refusal of changes made over values another workstation changed since they were read:
// every such row of the apply is read again at once and said in one message.
#include "data/dataset/provider.h"

#include "data/dataset/fieldtext.h"
#include "data/firebird/error.h"
#include "data/firebird/transaction.h"

#include <QHash>

#include <algorithm>

namespace velto {

namespace {

const QString kChangedSinceRead = QStringLiteral("Outra estação alterou este registro depois que ele foi lido:");
// rows named in a message about many; the rest are counted
constexpr int kStaleRowsListed = 5;

// A value as the message shows it: an empty one is said, not left out.
QString staleValueText(const Field &field, const QVariant &value)
{
    const QString text = formatFieldValue(value, field.type(), field.def().displayFormat);
    return text.trimmed().isEmpty() ? QStringLiteral("(vazio)") : text;
}

// The row as the user knows it: by its code when the query reads one, else by its key.
QString rowNamed(const DataSet &dataSet, RowId row, const Field &key)
{
    const Field *code = dataSet.findField(QStringLiteral("CODIGO"));
    const Field &by = code && !code->isCalculated() ? *code : key;
    return by.displayLabel() + u' ' + staleValueText(by, dataSet.rowValue(row, by.index()));
}

} // namespace

QString Provider::takeStoredValues(DataSet &dataSet, const std::vector<GuardedRow> &rows, RowId found)
{
    const Field &key = dataSet.fieldByName(m_keyField);
    const auto labelsOfFound = [&] {
        QStringList labels;
        for (const GuardedRow &r : rows)
            if (r.row == found)
                for (const int f : *r.guarded)
                    labels << dataSet.field(f).displayLabel();
        return labels.join(QStringLiteral(", "));
    };
    QVariantList keys;
    for (const GuardedRow &r : rows)
        keys << dataSet.rowOldValue(r.row, key.index());
    std::vector<std::pair<QVariant, RowValues>> read;
    try {
        fb::Transaction tr(m_connection, fb::Transaction::Access::ReadOnly);
        read = readBack(dataSet, tr, keys);
        tr.commit();
    } catch (const fb::Error &e) {
        return kChangedSinceRead + u' ' + labelsOfFound() + QStringLiteral(".\nNada foi gravado.\n\n") + e.message();
    }
    QHash<QString, const RowValues *> storedOf;
    for (const auto &[k, values] : read)
        storedOf.insert(k.toString(), &values);

    struct Refused
    {
        QString name;
        QStringList changes;   // "Venda: era 3, agora é 5"
    };
    std::vector<Refused> refused;
    for (const GuardedRow &r : rows) {
        // one gone meanwhile is not there: its change fails as such on the next apply
        const RowValues *stored = storedOf.value(dataSet.rowOldValue(r.row, key.index()).toString());
        if (!stored)
            continue;
        QStringList changes;
        for (const int f : *r.guarded) {
            const auto now = std::find_if(stored->cbegin(), stored->cend(), [f](const auto &v) { return v.first == f; });
            const QVariant wasRead = dataSet.rowOldValue(r.row, f);
            if (now == stored->cend() || now->second == wasRead)
                continue;
            const Field &field = dataSet.field(f);
            changes << QStringLiteral("%1: era %2, agora é %3")
                           .arg(field.displayLabel(), staleValueText(field, wasRead), staleValueText(field, now->second));
        }
        if (changes.isEmpty() && r.row != found)
            continue;   // as it was read: written on the next apply
        refused.push_back({rowNamed(dataSet, r.row, key), changes});
        dataSet.rebaseRow(r.row, *stored, *r.guarded);
    }
    if (refused.empty())   // gone meanwhile, or a query whose rows cannot be read by key
        return kChangedSinceRead + u' ' + labelsOfFound() + QStringLiteral(".\nNada foi gravado.");

    if (refused.size() == 1) {
        QString message = kChangedSinceRead;
        for (const QString &change : std::as_const(refused.front().changes))
            message += u'\n' + change + u'.';
        return message + QStringLiteral("\nNada foi gravado. O registro foi lido de novo: confira e digite a correção "
                                        "outra vez.");
    }
    QString message = QStringLiteral("Outra estação alterou %1 registros depois que eles foram lidos:").arg(refused.size());
    const std::size_t listed = std::min(refused.size(), std::size_t(kStaleRowsListed));
    for (std::size_t i = 0; i < listed; ++i) {
        const Refused &r = refused[i];
        message += u'\n' + r.name;
        if (!r.changes.isEmpty())
            message += QStringLiteral(" — ") + r.changes.join(QStringLiteral("; "));
        message += u'.';
    }
    if (refused.size() > listed)
        message += QStringLiteral("\ne mais %1.").arg(refused.size() - listed);
    return message + QStringLiteral("\nNada foi gravado. Os registros foram lidos de novo: confira e digite as correções "
                                    "outra vez.");
}

} // namespace velto
