/*
 * Builds the Campo descriptions of table fields and turns a list of them into dataset fields,
 * query text and new-row defaults. The builders differ only in the FieldDef type, size and formats
 * they set. tabelaJuntada derives its select list from the same field list, so adding a field to
 * the list also adds its column to the query.
 */
#include "data/tdma/campos.h"

#include "common/masks.h"
#include "data/dataset/dataset.h"

namespace velto::dm {

namespace {
Campo campo(const QString &nome, FieldType tipo, int tamanho, const QString &rotulo)
{
    Campo c;
    c.def = FieldDef(nome, tipo, tamanho, rotulo);
    return c;
}
} // namespace

Campo &Campo::comZero()
{
    // A money field gets Money() so its default keeps the field's value type; every other type
    // gets integer 0.
    padrao = def.type == FieldType::Money ? QVariant::fromValue(Money()) : QVariant(0);
    return *this;
}

Campo chave()
{
    // ID carries no label and is both required and filled by the server.
    return campo(QStringLiteral("ID"), FieldType::Integer, 0, QString()).obrigatorio().doServidor();
}

Campo codigo()
{
    return campo(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")).doServidor();
}

Campo inteiro(const QString &nome, const QString &rotulo)
{
    return campo(nome, FieldType::Integer, 0, rotulo);
}

Campo texto(const QString &nome, int tamanho, const QString &rotulo)
{
    return campo(nome, FieldType::String, tamanho, rotulo);
}

Campo fixo(const QString &nome, int tamanho, const QString &rotulo)
{
    return campo(nome, FieldType::FixedChar, tamanho, rotulo);
}

Campo memo(const QString &nome, const QString &rotulo)
{
    return campo(nome, FieldType::Memo, 0, rotulo);
}

Campo dinheiro(const QString &nome, const QString &rotulo)
{
    Campo c = campo(nome, FieldType::Money, 0, rotulo);
    c.def.withDisplayFormat(QStringLiteral(",##0.00")).withEditFormat(QStringLiteral("0.00"));
    return c;
}

Campo data(const QString &nome, const QString &rotulo)
{
    return dataSemMascara(nome, rotulo).comMascara(masks::Date.toString());
}

Campo dataSemMascara(const QString &nome, const QString &rotulo)
{
    return campo(nome, FieldType::Date, 0, rotulo);
}

Campo hora(const QString &nome, const QString &rotulo)
{
    return campo(nome, FieldType::Time, 0, rotulo);
}

QString consultaJuntada(const QString &alias, const QList<Campo> &campos, const QString &from)
{
    QStringList colunas;
    for (const Campo &c : campos) {
        // Calculated fields have no column, so they are left out of the select list.
        if (c.def.kind == FieldKind::Calculated)
            continue;
        // Origin "P.NOME" for a field named NOME is emitted as is; for a field named PRODUTO_NOME
        // it becomes "P.NOME AS PRODUTO_NOME", so the dataset sees the field's own name.
        if (c.origem.isEmpty())
            colunas << alias + QLatin1Char('.') + c.def.name;
        else if (c.origem.section(QLatin1Char('.'), -1) == c.def.name)
            colunas << c.origem;
        else
            colunas << c.origem + QStringLiteral(" AS ") + c.def.name;
    }
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QLatin1Char(' ') + from;
}

Tabela tabelaInteira(const QString &nome, QList<Campo> campos)
{
    return {nome, QStringLiteral("SELECT * FROM %1 ").arg(nome), QStringLiteral("WHERE ID = 0"), std::move(campos)};
}

Tabela tabelaJuntada(const QString &nome, const QString &alias, QList<Campo> campos, const QString &from)
{
    // The condition is qualified with the alias because a joined query can expose more than one ID
    // column.
    Tabela t{nome, QString(), QStringLiteral("WHERE %1.ID = 0").arg(alias), std::move(campos)};
    t.selecao = consultaJuntada(alias, t.campos, from);
    return t;
}

void definirCampos(DataSet &dataSet, const QList<Campo> &campos)
{
    // The dataset is closed before its fields are cleared and redefined in list order.
    dataSet.close();
    dataSet.clearFields();
    for (const Campo &c : campos)
        dataSet.addField(c.def);
}

void aplicarPadroes(DataSet &dataSet, const QList<Campo> &campos)
{
    for (const Campo &c : campos)
        if (!c.padrao.isNull())
            dataSet.fieldByName(c.def.name).setValue(c.padrao);
}

} // namespace velto::dm
