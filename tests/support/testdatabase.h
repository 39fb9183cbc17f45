#pragma once

#include "data/firebird/connectionparams.h"

#include <QString>
#include <QStringList>

class TdmA;

namespace velto::test {

// The administrator login the suites use, handed over by ./test through the environment.
struct ServerLogin
{
    QString server;   // "127.0.0.1/3050"
    QString user;
    QString password;
};

ServerLogin serverLogin();

// A fresh, uniquely named database for one test suite, dropped when the object dies, so
// suites can run in parallel. Created and dropped through the program's client layer; the
// program's schema is applied by isql unless an empty database is asked for, once per text of
// the schema: later databases of the same schema are copies of the first.
class TestDatabase
{
public:
    enum class Schema { Full, Empty };

    explicit TestDatabase(Schema schema = Schema::Full);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString path() const { return m_path; }               // path on the server
    QString connectionString() const;                    // "127.0.0.1/3050:/path"
    const ServerLogin &login() const { return m_login; }
    // Where the program's client layer connects to this database, as the administrator.
    velto::fb::ConnectionParams params() const;
    // Gives the data module this database and the administrator's login, as the login dialog
    // would; the caller connects.
    void fillLogin(TdmA &dm) const;

    // Runs a script through isql; throws std::runtime_error with isql's text on failure.
    QString isql(const QString &script) const;

private:
    void create(bool withSchema);

    ServerLogin m_login;
    QString m_path;
};

// 200 editions of one new product (supplier and product 100), run through isql: the editions'
// indexes keep the statistics of the empty tables until they are worked out again.
inline const QString kEditionsForStatistics = QStringLiteral(
    "INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'F');\n"
    "INSERT INTO PRODUTO (ID, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
    " VALUES (100, 'P', 100, 1, 1, 1, 1);\n"
    "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200) DO BEGIN"
    " INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (1000 + :I, 1000 + :I, 100, '1');"
    " I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n");

} // namespace velto::test
