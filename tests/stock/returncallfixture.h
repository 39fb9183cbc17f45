#pragma once

// One return call with items of known figures over a real database, for the scan box, the
// bulk commands and the close question: a total-recall and a partial-recall periodical and a
// total-recall book, each edition with its barcode; a second return call kept open, so a
// test sees that only the current one closes.

#include "registerfixture.h"

#include <QScopeGuard>
#include <QtTest>

namespace velto::test {

// An item of the return call: its edition (ID = CODIGO) and the three quantities.
struct FixtureItem
{
    int id;
    int edicao;
    int remessa;
    int encalhe;
    int venda;
};

class ReturnCallFixture
{
public:
    ReturnCallFixture()
    {
        m_fx.db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (200, 7, 700, 'Distribuidora', 'S');\n"
            "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora');\n"
            "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor');\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto');\n"
            "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
            " GRUPO_ID, PRECO) VALUES (200, 50, 5000, 'Revista Semanal', 200, 200, 200, 200, 200, 5);\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
            " GRUPO_ID, PRECO) VALUES (201, 51, 5100, 'Livro Avulso', 200, 200, 200, 200, 200, 10);\n"
            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
            " TIPO_RECOLHIMENTO) VALUES (301, 301, 3010, 200, '1', '7891000000301', 5, 'T');\n"
            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
            " TIPO_RECOLHIMENTO) VALUES (302, 302, 3020, 200, '2', '7891000000302', 5, 'P');\n"
            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
            " TIPO_RECOLHIMENTO) VALUES (303, 303, 3030, 201, '3', 'abc303', 10, 'T');\n"
            "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (400, 40, 4000);\n"
            "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (401, 41, 4100);\n"
            "COMMIT;\n"));
    }

    RegisterFixture &fx() { return m_fx; }
    TdmA &dm() { return m_fx.dm(); }
    DataSet &items() { return m_fx.dm().cdsCEItem; }

    // The return call 400 holds these items (and nothing else), read into cdsCEItem in ID
    // order; the editions' sold and settled figures start at 0 besides what the items add.
    void load(const QList<FixtureItem> &rows)
    {
        items().close();
        m_fx.exec(QStringLiteral("DELETE FROM CE_ITEM"));
        m_fx.exec(QStringLiteral("UPDATE CE SET FECHADA = 'N'"));
        for (const FixtureItem &r : rows)
            m_fx.exec(QStringLiteral("INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) "
                                     "VALUES (:ID, :ITEM, 400, :E, :R, :EN, :V)"),
                      {r.id, r.id, r.edicao, r.remessa, r.encalhe, r.venda});
        m_fx.exec(QStringLiteral("UPDATE EDICAO SET REMESSA = 0, ENCALHE = 0, VENDA = 0, PAGO = 0"));
        dm().provedor(items()).clearParams();   // a window's search may have left its own
        dm().provedor(items()).setSql(dm().sqldsCEItem.selecao + QStringLiteral("ORDER BY I.ID"));
        dm().Abrir(items());
        items().first();
    }

    // "ENCALHE/VENDA" of an item as the list holds it and as the database stores it.
    QString inList(int id)
    {
        DataSet &cds = items();
        const int idCol = cds.fieldByName(QStringLiteral("ID")).index();
        const int en = cds.fieldByName(QStringLiteral("ENCALHE")).index();
        const int ve = cds.fieldByName(QStringLiteral("VENDA")).index();
        for (int i = 0; i < cds.rowCount(); ++i)
            if (cds.valueAt(i, idCol).toInt() == id)
                return QStringLiteral("%1/%2").arg(cds.valueAt(i, en).toInt()).arg(cds.valueAt(i, ve).toInt());
        return QStringLiteral("missing");
    }
    QString stored(int id)
    {
        const auto r = dm().sqlcPrincipal.query(QStringLiteral("SELECT ENCALHE, VENDA FROM CE_ITEM WHERE ID = :ID"), {id});
        if (r.rows.isEmpty())
            return QStringLiteral("missing");
        return QStringLiteral("%1/%2").arg(r.rows.first().at(0).toInt()).arg(r.rows.first().at(1).toInt());
    }

    int currentId() { return int(items().fieldByName(QStringLiteral("ID")).asInteger()); }

    // The items of edition `edicao` cannot be saved while the returned guard lives: the
    // edition moves to a product of a supplier without own number, which an item requires.
    [[nodiscard]] auto unsavable(int edicao)
    {
        const int produto = m_fx.scalar(QStringLiteral("SELECT PRODUTO_ID FROM EDICAO WHERE ID = :ID"), {edicao}).toInt();
        m_fx.exec(QStringLiteral("INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (299, 99, 'Sem Numero')"));
        m_fx.exec(QStringLiteral("INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID,"
                                 " ASSUNTO_ID, GRUPO_ID) VALUES (299, 99, 9900, 'Avulso', 299, 200, 200, 200, 200)"));
        m_fx.exec(QStringLiteral("UPDATE EDICAO SET PRODUTO_ID = 299 WHERE ID = :ID"), {edicao});
        return qScopeGuard([this, edicao, produto] {
            m_fx.exec(QStringLiteral("UPDATE EDICAO SET PRODUTO_ID = :P WHERE ID = :ID"), {produto, edicao});
            m_fx.exec(QStringLiteral("DELETE FROM PRODUTO WHERE ID = 299"));
            m_fx.exec(QStringLiteral("DELETE FROM FORNECEDOR WHERE ID = 299"));
        });
    }

private:
    RegisterFixture m_fx;
};

} // namespace velto::test
