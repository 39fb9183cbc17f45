// Movements posted per second through the schema's triggers, by the administrator and by a
// seller, whose quantity and balance changes also pass the guards' call-stack check.
#include "isqlclient.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using velto::test::ServerUser;
using velto::test::TestDatabase;

namespace {

QString saleBlock(int rows)
{
    return QStringLiteral("SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                          "  WHILE (I < %1) DO BEGIN\n"
                          "    INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                          " VALUES (1, 100, 100, 8, 1, 2.5);\n"
                          "    I = I + 1;\n"
                          "  END\nEND^\nSET TERM ;^\nCOMMIT;\n")
        .arg(rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        TestDatabase db;
        db.isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'F');\n"
            "INSERT INTO PRODUTO (ID, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
            " VALUES (100, 'P', 100, 1, 1, 1, 1);\n"
            "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA) VALUES (100, 100, '1');\n"
            "INSERT INTO CLIENTE (ID, NOME) VALUES (100, 'C');\nCOMMIT;\n"));
        ServerUser seller(db);
        db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name()));

        const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
        QElapsedTimer timer;
        timer.start();
        db.isql(saleBlock(rows));
        const double admin = rows * 1000.0 / qMax<qint64>(1, timer.elapsed());
        timer.restart();
        seller.isql(saleBlock(rows));
        const double user = rows * 1000.0 / qMax<qint64>(1, timer.elapsed());
        std::printf("movements_per_second_sysdba: %.0f\nmovements_per_second_seller: %.0f\n", admin, user);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
