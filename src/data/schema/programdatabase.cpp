/*
 * Compares the schema the program needs with what a database holds. programDatabase builds the
 * required set once from built-in lists of table names with their columns, generators, triggers
 * and procedures. readObjects reads the same kinds of objects from the system tables, in one
 * read-only transaction, skipping system objects. missingObjects then lists each required object
 * absent from the present set as a Portuguese-labelled line, for example "Tabela CLIENTE" or
 * "Coluna CLIENTE.SALDO".
 */
#include "data/schema/programdatabase.h"

#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

namespace velto::schema {

namespace {

// Each table's name followed by its columns, as 010-tables.sql makes them.
constexpr const char *kTables[] = {
    "CONFIGURAR ID NOME_BANCA CONTATO ENDERECO NUMERO COMPLEMENTO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE "
    "EMAIL SITE SERVIDOR_SMTP LOGIN SENHA PORTA SSL MENSAGEM1 MENSAGEM2 MENSAGEM3 MENSAGEM4 PASTA_BACKUP PASTA_NOTA "
    "PASTA_CE PASTA_DOCUMENTOS PASTA_CAPA FECHAR_NOTA FECHAR_CE DICAS EXPURGO ETIQUETA_MARGEM_ESQUERDA "
    "ETIQUETA_MARGEM_DIREITA ETIQUETA_MARGEM_SUPERIOR ETIQUETA_MARGEM_INFERIOR ETIQUETA_LARGURA ETIQUETA_ALTURA "
    "ETIQUETA_ESPACO ETIQUETA_FONTE VERSAO_BANCO_DADOS",
    "PERMISSAO ID USUARIO PERMITE",
    "PESQUISA ID CODIGO NOME JANELA SQL",
    "ASSUNTO ID CODIGO NOME",
    "AUTOR ID CODIGO NOME",
    "EDITORA ID CODIGO NOME",
    "GRUPO ID CODIGO NOME",
    "HISTORICO ID CODIGO NOME CREDITO_DEBITO",
    "FORNECEDOR ID CODIGO CODIGOF NOME CONTATO ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO "
    "TIPO_ARQUIVO CADASTRO PAGAMENTO DESCONTO EMAIL SITE OBSERVACAO",
    "CLIENTE ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO CADASTRO "
    "PAGAMENTO LIMITE SALDO EMAIL SITE OBSERVACAO",
    "VENDEDOR ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO CADASTRO "
    "PAGAMENTO COMISSAO EMAIL SITE OBSERVACAO",
    "PRODUTO ID CODIGO CODIGOF NOME FORNECEDOR_ID EDITORA_ID AUTOR_ID ASSUNTO_ID GRUPO_ID CODIGO_BARRAS ISBN PRECO "
    "DESCONTO MINIMO LOCALIZACAO OBSERVACAO",
    "NOTA ID CODIGO CODIGOF EMISSAO ALTERACAO FECHADA USUARIO OBSERVACAO",
    "CE ID CODIGO CODIGOF EMISSAO ALTERACAO VENCIMENTO FECHADA USUARIO OBSERVACAO",
    "EDICAO ID CODIGO CODIGOF TITULO_CAPA PRODUTO_ID EDICAO_CAPA CODIGO_BARRAS ISBN PRECO LANCAMENTO RECOLHIMENTO "
    "TIPO_RECOLHIMENTO REMESSA ENCALHE VENDA PAGO NOTA_ID CE_ID CAPA OBSERVACAO",
    "NOTA_ITEM ID ITEM REMESSA NOTA_ID EDICAO_ID",
    "CE_ITEM ID ITEM REMESSA ENCALHE VENDA CE_ID EDICAO_ID",
    "MOVIMENTO ID VENDEDOR_ID CLIENTE_ID EDICAO_ID HISTORICO_ID COMPLEMENTO QUANTIDADE VALOR DATA HORA USUARIO",
    "ENCOMENDA ID CODIGO PRODUTO_ID CLIENTE_ID VENDEDOR_ID CADASTRO PEDIDO ESTOQUE ENTREGA EMAIL OBSERVACAO",
    "AJUSTAR_EM_CURSO TABELA ID ATIVO",
};

// SEQ_POSICAO is the generator runFreeSql sets back before each run.
constexpr const char *kGenerators =
    "SEQ_ASSUNTO SEQ_AUTOR SEQ_CE SEQ_CE_ITEM SEQ_CLIENTE SEQ_EDICAO SEQ_EDITORA SEQ_ENCOMENDA SEQ_FORNECEDOR "
    "SEQ_GRUPO SEQ_HISTORICO SEQ_MOVIMENTO SEQ_NOTA SEQ_NOTA_ITEM SEQ_PERMISSAO SEQ_PESQUISA SEQ_PRODUTO "
    "SEQ_VENDEDOR SEQ_POSICAO";

// 030-triggers.sql
constexpr const char *kTriggers =
    "TR_CONFIGURAR_BI TR_PERMISSAO_BI TR_PESQUISA_BI TR_ASSUNTO_BI TR_AUTOR_BI TR_EDITORA_BI TR_GRUPO_BI "
    "TR_HISTORICO_BI TR_FORNECEDOR_BI TR_CLIENTE_BI TR_VENDEDOR_BI TR_PRODUTO_BI TR_EDICAO_BI TR_NOTA_BI TR_CE_BI "
    "TR_NOTA_ITEM_BI TR_CE_ITEM_BI TR_MOVIMENTO_BI TR_ENCOMENDA_BI TR_PRODUTO_BU TR_EDICAO_BU TR_CLIENTE_BU "
    "TR_CONFIGURAR_BU TR_HISTORICO_BU TR_MOVIMENTO_BU TR_NOTA_ITEM_AIUD TR_CE_ITEM_AIUD TR_MOVIMENTO_AID";

// Procedures are compared by name only; procedures inside packages are not read.
constexpr const char *kProcedures = "AJUSTAR_EDICAO AJUSTAR_SALDO TRAVAR_CLIENTE";

QStringList objectNames(const char *list)
{
    // The literals are joined with a trailing space at each break, and SkipEmptyParts drops any
    // empty piece, so no empty name appears.
    return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
}

DatabaseObjects described()
{
    DatabaseObjects objects;
    for (const char *table : kTables) {
        QStringList columns = objectNames(table);
        // The first word is the table and the rest are its columns. "PERMISSAO ID USUARIO PERMITE"
        // gives the key PERMISSAO with ID, USUARIO and PERMITE.
        const QString name = columns.takeFirst();
        objects.tables.insert(name, columns);
    }
    objects.generators = objectNames(kGenerators);
    objects.triggers = objectNames(kTriggers);
    objects.procedures = objectNames(kProcedures);
    return objects;
}

// The first column of every row of `sql`, trimmed (the system tables pad their names).
QStringList firstColumn(fb::Transaction &reading, const QString &sql)
{
    // The statement runs on the connection of the transaction it is given, so every read here
    // shares one transaction.
    fb::Statement statement(reading.connection(), sql);
    fb::QueryResult rows;
    statement.fetch(reading, rows);
    QStringList values;
    for (const QList<QVariant> &row : std::as_const(rows.rows))
        values << row.value(0).toString().trimmed();
    return values;
}

} // namespace

const DatabaseObjects &programDatabase()
{
    // A function-local static, built by described() on first call only; later calls return the
    // same object.
    static const DatabaseObjects objects = described();
    return objects;
}

DatabaseObjects readObjects(fb::Connection &connection)
{
    DatabaseObjects objects;
    fb::Transaction reading(connection, fb::Transaction::Access::ReadOnly);
    // The LEFT JOIN keeps a table that has no columns, with a null field name. The filters leave
    // out system tables and views.
    fb::Statement columns(connection, QStringLiteral(
        "SELECT R.RDB$RELATION_NAME, F.RDB$FIELD_NAME FROM RDB$RELATIONS R "
        "LEFT JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
    fb::QueryResult rows;
    columns.fetch(reading, rows);
    for (const QList<QVariant> &row : std::as_const(rows.rows)) {
        // operator[] creates the entry even when the column is null, so a table without columns
        // still counts as present.
        QStringList &table = objects.tables[row.value(0).toString().trimmed()];
        if (!row.value(1).isNull())
            table << row.value(1).toString().trimmed();
    }
    objects.generators = firstColumn(
        reading, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    objects.triggers = firstColumn(
        reading, QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    objects.procedures = firstColumn(
        reading, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "AND RDB$PACKAGE_NAME IS NULL"));
    // Ends the read-only transaction explicitly; otherwise its destructor would roll it back.
    reading.commit();
    return objects;
}

QStringList missingObjects(const DatabaseObjects &present, const DatabaseObjects &required)
{
    QStringList missing;
    // A missing table gives one "Tabela" line and its columns are not checked. A present table
    // gives one "Coluna" line per absent column.
    for (auto table = required.tables.cbegin(); table != required.tables.cend(); ++table) {
        const auto found = present.tables.constFind(table.key());
        if (found == present.tables.cend()) {
            missing << QStringLiteral("Tabela ") + table.key();
            continue;
        }
        for (const QString &column : table.value())
            if (!found->contains(column))
                missing << QStringLiteral("Coluna %1.%2").arg(table.key(), column);
    }
    // Adds one line per wanted name not found, labelled with its kind, for example "Trigger
    // TR_CE_BI".
    const auto lacking = [&missing](const QStringList &wanted, const QStringList &there, const QString &kind) {
        for (const QString &name : wanted)
            if (!there.contains(name))
                missing << kind + u' ' + name;
    };
    lacking(required.generators, present.generators, QStringLiteral("Generator"));
    lacking(required.triggers, present.triggers, QStringLiteral("Trigger"));
    lacking(required.procedures, present.procedures, QStringLiteral("Procedure"));
    // Table lines come first, in the required map's order, then generators, triggers and
    // procedures. The list is empty when nothing is missing.
    return missing;
}

} // namespace velto::schema
