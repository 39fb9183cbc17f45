#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace velto::fb { class Connection; }

namespace velto::schema {

// The objects of a database by name: what the program needs of one, or what one holds.
struct DatabaseObjects
{
    QMap<QString, QStringList> tables;   // each table with its columns
    QStringList generators;
    QStringList triggers;
    QStringList procedures;
};

// The program's database as the scripts beside this file make it: every table with its
// columns, the generators, the triggers and the procedures. A test compares it with a
// database made from the scripts, both ways.
const DatabaseObjects &programDatabase();

// The user objects of the database `connection` is on (system objects left out), read from
// the system tables in one read-only transaction.
DatabaseObjects readObjects(fb::Connection &connection);

// What `present` lacks of `required`, one line each in Portuguese: "Tabela GRUPO", "Coluna
// EDICAO.PRECO", "Generator SEQ_GRUPO", "Trigger TR_GRUPO_BI", "Procedure AJUSTAR_SALDO".
// The columns of a missing table are not listed apart.
QStringList missingObjects(const DatabaseObjects &present, const DatabaseObjects &required = programDatabase());

} // namespace velto::schema
