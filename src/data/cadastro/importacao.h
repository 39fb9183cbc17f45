#pragma once

#include <QString>

#include <functional>

namespace velto {

class DataSet;
class Field;

// The register import: a ";"-separated text file read by column position into a staging
// dataset, shown to the user, and only then appended to the register's own dataset.
namespace importacao {

// The staging fields that come before the register's own: the file's line number and what
// is wrong with the line (blank when nothing is). Rows whose ERRO is not blank are drawn red.
inline const QString CampoLinha = QStringLiteral("LINHA");
inline const QString CampoErro = QStringLiteral("ERRO");
inline constexpr int CamposProprios = 2;

// Whether a file's value reaches this field: data and joined columns the user may type into;
// never a key, code, balance or quantity the database keeps, nor a calculated value.
bool importado(const Field &campo);

// Rebuilds `importar` for the rows of `cadastro`: LINHA, ERRO, then one field per field of
// `cadastro` in the same order, name, type and label, none required, texts unlimited (so a
// text too long for its column is shown whole and reported, never cut).
void preparar(const DataSet &cadastro, DataSet &importar);

// Appends one staging row per line of the file after the first (the label line); a line
// without ";" holds no values and is skipped. Values are read by position and converted by
// type; an empty or missing value takes its type's fallback: no value for a whole number,
// 0 for an amount, today for a date, the current time, false, an empty text. A line with too
// few or too many pieces, a value that does not convert, a text longer than its column, a
// character the database cannot keep (outside Windows-1252, a control character) or a
// missing required value is kept with its line number and the reason in ERRO.
// The file's encoding is named by a Unicode signature; without one a valid UTF-8 file is
// UTF-8 and any other Windows-1252. `progresso` hears the line being read a few times a
// second. Throws when the file cannot be read, before any row is added.
void ler(const QString &arquivo, const DataSet &cadastro, DataSet &importar,
         const std::function<void(int linha, const QString &texto)> &progresso = {});

int linhasComErro(const DataSet &importar);

// Appends the staged rows without ERRO, in the staging set's current order, to `cadastro` as
// new rows, each through the register's own rules (new-row defaults, text rules, checks on
// post); they stay pending there until applied. All or none: when one is refused, the rows
// appended before it are taken back, the refused row's ERRO holds the reason and the error
// names its line. Returns the number of rows appended. `progresso` hears (rows done, rows)
// a few times a second.
int gravar(DataSet &importar, DataSet &cadastro, const std::function<void(int feitas, int total)> &progresso = {});

} // namespace importacao
} // namespace velto
