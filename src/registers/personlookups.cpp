#include "registers/personlookups.h"

#include "common/error.h"
#include "common/system.h"
#include "data/tdma/tdma.h"
#include "framework/weblookupflow.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace velto {

namespace {

// A column of the current row as text; empty when there is no row.
QString rowText(const DataSet &cds, const QString &column)
{
    if (!cds.isActive() || cds.rowCount() == 0)
        return {};
    return cds.fieldByName(column).asString();
}

// The ID of the row at `pos`.
QVariant rowId(const DataSet &cds, int pos)
{
    const Field *id = cds.findField(QLatin1StringView("ID"));
    return id ? cds.valueAt(pos, id->index()) : QVariant();
}

// The row a lookup was asked for, found again when its answer comes: the same stored row
// (its place among the rows and its ID), or the same new row still being typed.
class AskedRow
{
public:
    explicit AskedRow(const DataSet &cds)
        : m_bookmark(cds.bookmark()), m_position(cds.recNo()),
          m_inserting(cds.state() == DataSetState::Insert),
          m_id(m_bookmark == NoBookmark ? QVariant() : rowId(cds, m_position))
    {
    }

    // Puts the dataset back on that row when it moved and nothing is being typed elsewhere;
    // refuses when the row is gone or cannot be reached, so the answer never lands elsewhere.
    void reach(DataSet &cds) const
    {
        if (isCurrent(cds))
            return;
        const int pos = m_inserting || !cds.isActive() || cds.isEditing() ? -1 : cds.positionOf(m_bookmark);
        if (pos >= 0 && rowId(cds, pos) == m_id) {
            cds.setRecNo(pos);
            if (isCurrent(cds))
                return;
        }
        throw Error(QStringLiteral("O registro consultado não está mais disponível: nada foi alterado."));
    }

private:
    bool isCurrent(const DataSet &cds) const
    {
        if (!cds.isActive() || cds.recNo() < 0)
            return false;
        if (m_inserting)
            return cds.state() == DataSetState::Insert && cds.recNo() == m_position;
        return cds.bookmark() == m_bookmark && rowId(cds, cds.recNo()) == m_id;
    }

    Bookmark m_bookmark;
    int m_position;
    bool m_inserting;
    QVariant m_id;
};

// Writes the values that are not empty, in the order given, into the row asked for.
void writeRow(DataSet &cds, const AskedRow &asked, std::initializer_list<std::pair<const char *, QString>> values)
{
    asked.reach(cds);
    if (!cds.isEditing())
        cds.edit();
    for (const auto &[column, value] : values)
        if (!value.isEmpty())
            cds.fieldByName(QString::fromLatin1(column)).setValue(value);
}

QStringList address(const DataSet &cds)
{
    QStringList parts;
    for (const char *column : {"ENDERECO", "NUMERO", "CIDADE", "UF", "CEP"})
        parts << rowText(cds, QString::fromLatin1(column));
    return parts;
}

} // namespace

void fillRowFromPostalCode(DataSet &cds, QWidget *window)
{
    cds.updateRecord();   // the CEP as typed, and nothing typed left to overwrite the answer
    const AskedRow asked(cds);
    const auto found = confirmPostalCode(rowText(cds, QStringLiteral("CEP")), window);
    if (!found)
        return;
    writeRow(cds, asked,
             {{"ENDERECO", found->street}, {"BAIRRO", found->district}, {"CIDADE", found->city}, {"UF", found->state}});
}

void fillRowFromCompanyRegistry(DataSet &cds, PersonKind kind, QWidget *window)
{
    cds.updateRecord();
    const AskedRow asked(cds);
    const bool seller = kind == PersonKind::Seller;
    const auto found = confirmCompany(rowText(cds, QStringLiteral("CNPJ")),
                                      seller ? CompanyCuts::Seller : CompanyCuts::Register, window);
    if (!found)
        return;
    writeRow(cds, asked,
             {{"NOME", seller ? QString() : found->name}, {"ENDERECO", found->street}, {"NUMERO", found->number},
              {"BAIRRO", found->district}, {"CIDADE", found->city}, {"UF", found->state}, {"CEP", found->postalCode}});
}

void openRouteToRow(TdmA &dm, const DataSet &cds)
{
    const auto shop = dm.Pesquisar(QStringLiteral("SELECT ENDERECO, NUMERO, CIDADE, UF, CEP FROM CONFIGURAR WHERE ID = 1"));
    const QStringList from = address(*shop);
    const QStringList to = address(cds);
    AbrirRota(from[0], from[1], from[2], from[3], from[4], to[0], to[1], to[2], to[3], to[4]);
}

} // namespace velto
