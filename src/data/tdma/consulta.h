#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class TdmA;

namespace velto {

class DataSet;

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
    // there). `coluna` is CODIGO, or CODIGOF for a supplier's own number.
    std::optional<QVariantMap> porCodigo(TdmA &dm, const QString &texto,
                                         const QString &coluna = QStringLiteral("CODIGO")) const;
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

// Binds the lookups of a register's columns in another dataset: typing into
// <PREFIXO>_CODIGO or <PREFIXO>_NOME of `cds` looks the register `tabela` up; a hit sets the
// typed field (the code as typed, the full name found) and fills <PREFIXO>_ID and the other
// column; a miss or an empty text clears the three.
void LigarConsultaRegistro(DataSet &cds, const QString &tabela, const QString &prefixo = QString());

} // namespace velto
