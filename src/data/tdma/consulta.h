#pragma once

#include "data/dataset/field.h"
#include "data/firebird/transaction.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class TdmA;

namespace velto {

class DataSet;
class Field;

// Rows found by code for one caller that looks the same codes up row after row (an import),
// read in one read-only transaction of its own: a code is read once and then answered from
// here, a miss included. It is handed to each lookup that may use it; no other lookup sees it.
class RememberedLookups
{
public:
    explicit RememberedLookups(fb::Connection &connection);

    // The row remembered for `sql` run with `value` (empty: remembered as a miss); null when
    // that lookup was not run yet.
    const std::optional<QVariantMap> *find(const QString &sql, const QString &value) const;
    void remember(const QString &sql, const QString &value, std::optional<QVariantMap> row);
    fb::Transaction &reading() { return m_reading; }

private:
    QHash<QString, std::optional<QVariantMap>> m_rows;
    fb::Transaction m_reading;
};

// The code and name lookups of a register (ASSUNTO, FORNECEDOR...): a typed code finds the row
// whose CODIGO equals it, a typed name the first row whose NOME contains its first 28
// characters. Values are parameters, never part of the SQL text.
class ConsultaRegistro
{
public:
    // `colunas`: the select list ("ID, CODIGO, NOME").
    ConsultaRegistro(QString tabela, QString colunas = QStringLiteral("ID, CODIGO, NOME"));

    // The found row's values by column name; nothing for a miss or an empty text. A code
    // goes to the database as typed (so "007" finds 7; text that is no number is refused
    // there). `coluna` is CODIGO, or CODIGOF for a supplier's own number. With `remembered`, a
    // code looked up there before is not read again.
    std::optional<QVariantMap> porCodigo(TdmA &dm, const QString &texto,
                                         const QString &coluna = QStringLiteral("CODIGO"),
                                         RememberedLookups *remembered = nullptr) const;
    std::optional<QVariantMap> porNome(TdmA &dm, const QString &texto) const;

    // The same, for dialogs: a miss raises "Não encontrou".
    QVariantMap codigoOuFalha(TdmA &dm, const QString &texto) const;
    QVariantMap nomeOuFalha(TdmA &dm, const QString &texto) const;

    // "%" + the first 28 characters of `texto` + "%".
    static QString parteNome(const QString &texto);

private:
    QString m_tabela;
    QString m_colunas;
};

// What a typed text is looked up by.
enum class LookupBy { Code, OwnNumber, Name };

// One reference of a dataset's rows to a register: the columns <prefix>_ID, <prefix>_CODIGO,
// <prefix>_NOME (and <prefix>_CODIGOF for registers that keep the supplier's own number).
// Typing into the code, own-number or name column looks the register up; a hit fills the
// reference from the found row, a miss or an empty text clears it. The same description tells
// a register window which columns take a picked or pasted row.
struct LookupBinding
{
    QString table;              // "FORNECEDOR"
    QString prefix;             // the columns' prefix; the table's name when empty
    bool ownNumber = false;     // the register keeps CODIGOF, looked up and filled too
    QStringList extra;          // further register columns the hooks below read
    DataSet *source = nullptr;  // the register's dataset in TdmA: a pick or paste reads its current row

    // False: the typed text is dropped and the row keeps its values (no query runs).
    std::function<bool(const DataSet &)> enabled;
    // Runs on a hit before anything is written; a throw refuses it and the row stays as it was.
    std::function<void(const QVariantMap &found)> accept;
    // Runs after a hit is written, to copy more of the found row.
    std::function<void(DataSet &, const QVariantMap &found)> complete;

    QString column(const QString &suffix) const;   // "CODIGO" -> "FORNECEDOR_CODIGO"
    QStringList typedColumns() const;               // code, own number, name
    // (this dataset's column, the register's column) for every reference column.
    QList<QPair<QString, QString>> copyPairs() const;
};

// One lookup of `b` in the current row of `cds`, as typing `text` into its column would run it;
// a code looked up in `remembered` before is answered from there.
void consultarReferencia(TdmA &dm, DataSet &cds, const LookupBinding &b, LookupBy by, const QString &text,
                         RememberedLookups *remembered = nullptr);

// Binds the lookups of `b` to the typed columns of `cds`. `dm` null: the data module living
// when the text is typed.
void LigarConsultaRegistro(DataSet &cds, const LookupBinding &b, TdmA *dm = nullptr);

// The plain register reference: typing into <PREFIXO>_CODIGO or <PREFIXO>_NOME of `cds` looks
// the register `tabela` up; a hit sets the typed field (the code as typed, the full name
// found) and fills <PREFIXO>_ID and the other column; a miss or an empty text clears the three.
void LigarConsultaRegistro(DataSet &cds, const QString &tabela, const QString &prefixo = QString());

// The edit row of a dataset as a rule that fills a row reads and writes it, field by field (a
// rule that fills other rows too takes the row as a parameter: value(field), set(field, value)).
struct EditedRow
{
    QVariant value(const Field &f) const { return f.value(); }
    void set(Field &f, const QVariant &v) const { f.setValue(v); }
};

// The columns of a new edition (or invoice item) that its product found completes.
struct EditionColumns
{
    Field &CODIGO_BARRAS;
    const Field &EDICAO_CAPA;
    Field &ISBN, &PRECO;
};

// A new edition or invoice item takes the product's barcode when it has none of its own; a
// periodical's (EAN-13 prefix 977) gets the cover number as its five-digit add-on. Then the
// product's ISBN and price, read and written in `row` (an EditedRow, or a row filled elsewhere).
template<class Row>
void completarEdicao(const Row &row, const EditionColumns &c, const QVariant &barrasProduto, const QVariant &isbn,
                     const QVariant &preco)
{
    const QString barras = barrasProduto.toString();
    if (c.CODIGO_BARRAS.stringOf(row.value(c.CODIGO_BARRAS)).isEmpty() && !barras.isEmpty()) {
        const QString capa = c.EDICAO_CAPA.stringOf(row.value(c.EDICAO_CAPA)).trimmed();
        QString novo = barras;
        if (!capa.isEmpty() && barras.startsWith(QLatin1String("977")))
            novo += (QStringLiteral("00000") + capa).right(5);
        row.set(c.CODIGO_BARRAS, novo);
    }
    row.set(c.ISBN, isbn);
    row.set(c.PRECO, preco);
}

// The same in the edit row of `edicao`, from a product found by its columns' names.
void completarEdicao(DataSet &edicao, const QVariantMap &produto);

} // namespace velto
