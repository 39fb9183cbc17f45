#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <vector>

class TdmA;

namespace velto {

class DataSet;
class Field;

namespace fb { class Transaction; }

namespace dm {

// What a return-call item's edition lookup reads of an edition: the edition's, its product's
// and the product's registers' columns as (the item's field, its source), in the order
// selected; a hit copies each into its field.
const QList<QPair<QString, QString>> &editionLookupColumns();
// Selected after them: the edition's recall kind, which a hit copies too, then its four figures
// in TdmA::EditionFigures' order, which the item's copies to settle are worked out from.
const QString &editionLookupTail();
constexpr int kEditionLookupFigures = 4;

} // namespace dm

// The batches of the editions a return-call file names (every edition row of a line's
// supplier, product number and edition number), each with what the item's edition lookup
// reads of it, read many lines a statement; an import fills an item per batch from them as
// the lookup of the batch's code fills it.
class ImportedEditions
{
public:
    // A line's edition as staged: its supplier's code, its product's number, its own number.
    struct Numbers
    {
        QVariant fornecedorCodigo, produtoCodigof, edicaoCodigof;
    };
    // One batch: its key and code, and the lookup's columns read of it (the edition lookup's
    // columns, then the tail).
    struct Batch
    {
        qint64 id = 0;
        qint64 code = 0;
        std::vector<QVariant> found;
    };

    // Lines read a statement.
    static constexpr int kLines = 100;

    explicit ImportedEditions(TdmA &dm);

    // Every line's batches in the order of their codes, read in `transaction`: several
    // statements, so a snapshot transaction makes them one read.
    std::vector<std::vector<Batch>> read(fb::Transaction &transaction, const std::vector<Numbers> &lines) const;
    // The item being inserted in cdsCEItem, as the edition lookup of the batch's code fills it
    // on a hit.
    void fill(const Batch &batch) const;

    // The statement that reads the batches of `lines` lines, their numbers in the parameters
    // :F<i>, :P<i> and :E<i>; each row gives the line's place first, then the lookup's columns.
    static QString statementText(int lines);

private:
    TdmA &m_dm;
    std::vector<Field *> m_fields;   // of cdsCEItem, the lookup's columns but the figures
};

} // namespace velto
