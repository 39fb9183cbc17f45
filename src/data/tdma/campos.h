#pragma once

#include "data/dataset/field.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace velto {
class DataSet;
}

// The declarative field lists of the data module's tables: each table's file lists its fields
// the way its definition reads (name, type, size, label, required, default, mask, text rule).
namespace velto::dm {

// The text rules shared by several tables' fields.
enum class Texto {
    Nenhum,
    SimNao,           // "S"/"N"
    CreditoDebito,    // "C"/"D"
    TipoArquivo,      // the distributor file formats
    CpfCnpj,
    Fone,
    Recolhimento,     // "T"/"P" shown "Total"/"Parcial"
};

struct Campo
{
    FieldDef def;
    QVariant padrao;             // the value a new row starts with
    Texto texto = Texto::Nenhum;
    QString origem;              // where a joined query reads it ("P.NOME"); empty: the table's own

    // chained like FieldDef's, so a list reads as one statement per field
    Campo &obrigatorio() { def.asRequired(); return *this; }
    Campo &somenteLeitura() { def.asReadOnly(); return *this; }
    Campo &juntado() { def.asJoined(); return *this; }
    Campo &de(const QString &o) { def.asJoined(); origem = o; return *this; }   // joined, read from o
    Campo &calculado() { def.asCalculated(); return *this; }
    Campo &doServidor() { def.asServerFilled(); return *this; }
    // kept by the database from other rows: filled by it, and a correction is written only
    // over the value that was read
    Campo &mantidoPeloBanco() { def.asServerFilled().asWrittenIfUnchanged(); return *this; }
    Campo &comPadrao(const QVariant &v) { padrao = v; return *this; }
    Campo &comZero();   // 0 of the field's type (money or integer)
    Campo &comMascara(const QString &m) { def.withEditMask(m); return *this; }
    Campo &comTexto(Texto t) { texto = t; return *this; }
};

// Field builders; the label is the caption of grids, exports and the required-field message.
Campo chave();                                    // ID: key, required, filled from the generator
Campo codigo();                                   // CODIGO "Código", the database fills it when empty
Campo inteiro(const QString &nome, const QString &rotulo = QString());
Campo texto(const QString &nome, int tamanho, const QString &rotulo = QString());
Campo fixo(const QString &nome, int tamanho, const QString &rotulo = QString());   // char(n)
Campo memo(const QString &nome, const QString &rotulo = QString());
Campo dinheiro(const QString &nome, const QString &rotulo);   // shown ",##0.00", edited "0.00"
Campo data(const QString &nome, const QString &rotulo);       // masked "99/99/9999"
Campo dataSemMascara(const QString &nome, const QString &rotulo);
Campo hora(const QString &nome, const QString &rotulo);

// A table as the data module holds it: its update table, the design query (the text the query
// holds until a window replaces it) and its fields in order.
struct Tabela
{
    QString nome;        // "NOTA"
    QString selecao;     // the select list and joins, to which windows add their conditions
    QString condicao;    // "WHERE ID = 0": with selecao, the design query
    QList<Campo> campos;

    QString sql() const { return selecao + condicao; }
};

// A table read whole: "SELECT * FROM <nome> " and "WHERE ID = 0".
Tabela tabelaInteira(const QString &nome, QList<Campo> campos);
// A table read with joined columns: its select list follows its field list (consultaJuntada).
Tabela tabelaJuntada(const QString &nome, const QString &alias, QList<Campo> campos, const QString &from);

// "SELECT <every field but the calculated ones, read from its origin> " + from.
QString consultaJuntada(const QString &alias, const QList<Campo> &campos, const QString &from);

// Fields of a dataset, with the defaults of its new rows kept beside them.
void definirCampos(DataSet &dataSet, const QList<Campo> &campos);
// Writes the declared defaults into the row being inserted.
void aplicarPadroes(DataSet &dataSet, const QList<Campo> &campos);

} // namespace velto::dm
