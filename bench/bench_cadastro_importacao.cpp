// The register import of 10,000 suppliers: the ";" file read into the staging rows and
// checked, the rows appended to the register through its own rules, then applied. Beside its
// floor against the bare Firebird client: the same rows inserted by one prepared statement in
// one transaction. Runs alternate between the two; CPU figures are this process's own.

#include "bareclient.h"

#include "data/cadastro/exportacao.h"
#include "data/cadastro/importacao.h"
#include "data/tdma/tdma.h"
#include "spread.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {


const char *const Seed =
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
    "INSERT INTO FORNECEDOR (NOME, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, CNPJ, IE, "
    "ATIVO, CADASTRO, PAGAMENTO, DESCONTO, EMAIL, SITE, OBSERVACAO) VALUES ("
    "'Distribuidora ' || :I, 'João ' || MOD(:I, 97), 'Rua das Acácias, ' || MOD(:I, 500), MOD(:I, 999), "
    "'Centro', 'São Paulo', 'SP', LPAD(MOD(:I * 7, 99999999), 8, '0'), '11' || LPAD(:I, 9, '0'), NULL, "
    "'11222333000181', 'ISENTO', 'S', DATE '2024-01-01' + MOD(:I, 365), DATE '2024-02-01' + MOD(:I, 28), "
    "MOD(:I, 100) / 4.0, 'contato' || :I || '@exemplo.com.br', 'www.exemplo.com.br', 'Observação ' || :I); "
    "I = I + 1; END END";

// The columns a file's line gives to a new supplier (key and code come from the database).
const char *const Columns = "NOME, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, FONE3, CNPJ, IE, "
                            "ATIVO, TIPO_ARQUIVO, CADASTRO, PAGAMENTO, DESCONTO, EMAIL, SITE, OBSERVACAO";

struct Sample
{
    double cpu = 0, wall = 0;
};

template <class F>
Sample measure(F &&f)
{
    QElapsedTimer t;
    const double c0 = bench::cpuSeconds();
    t.start();
    f();
    return {(bench::cpuSeconds() - c0) * 1000, double(t.nsecsElapsed()) / 1e6};
}

// The floor: each row's message, as the client fetched it, sent back through one prepared
// INSERT in one transaction.
void bareInsert(bench::BareClient &bare, Firebird::IMessageMetadata *meta, const std::vector<std::vector<unsigned char>> &rows)
{
    auto &st = bare.status();
    Firebird::ITransaction *tr = bare.begin();
    const QByteArray sql = QByteArray("INSERT INTO FORNECEDOR (") + Columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    Firebird::IStatement *insert = bare.attachment()->prepare(&st, tr, 0, sql.constData(), 3, 0);
    for (const auto &row : rows)
        insert->execute(&st, tr, meta, const_cast<unsigned char *>(row.data()), nullptr, nullptr);
    insert->free(&st);
    tr->commit(&st);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    const int Rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int Runs = argc > 2 ? std::atoi(argv[2]) : 5;
    test::TestDatabase db;
    TdmA dm;
    dm.Servidor = db.login().server;
    dm.BancoDados = db.path();
    dm.Usuario = db.login().user.toUpper();
    dm.Senha = db.login().password;
    dm.Conectar();
    dm.sqlcPrincipal.execute(QString::fromLatin1(Seed).arg(Rows));

    // the file: the register's own export of the seeded rows
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fornecedor.csv"));
    DataSet &cds = dm.cdsFornecedor;
    dm.provedor(cds).setSql(QStringLiteral("SELECT * FROM FORNECEDOR"));
    dm.Abrir(cds);
    exportarCadastro(cds, file, FormatoCadastro::CadastroCsv);

    // the floor's rows: the same values, fetched once as the client's messages
    bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
    std::vector<std::vector<unsigned char>> messages;
    Firebird::IMessageMetadata *meta = nullptr;
    bare.fetch((QByteArray("SELECT ") + Columns + " FROM FORNECEDOR ORDER BY ID").constData(),
               [&](const unsigned char *buf, Firebird::IMessageMetadata *m) {
                   if (!meta) {
                       meta = m;
                       meta->addRef();
                   }
                   messages.emplace_back(buf, buf + m->getMessageLength(&bare.status()));
               });

    std::vector<double> readCpu, appendCpu, applyCpu, totalCpu, totalWall, floorCpu, floorWall;
    int progress = 0;
    for (int run = 0; run < Runs; ++run) {
        const bool floorFirst = run % 2 == 1;
        const auto floor = [&] {
            const Sample s = measure([&] { bareInsert(bare, meta, messages); });
            floorCpu.push_back(s.cpu);
            floorWall.push_back(s.wall);
        };
        if (floorFirst)
            floor();
        dm.provedor(cds).setSql(QStringLiteral("SELECT * FROM FORNECEDOR WHERE ID = 0"));
        dm.Abrir(cds);
        DataSet &importar = dm.cdsImportar;
        int appended = 0;
        const Sample read = measure([&] {
            importacao::preparar(cds, importar);
            // the register window gives way to the event loop each time it shows progress
            importacao::ler(file, cds, importar, [&](int, const QString &) {
                ++progress;
                QCoreApplication::processEvents();
            });
        });
        const Sample append = measure([&] {
            // as the register window does: the new rows' keys in one round trip
            dm.reservarChaves(cds, importar.recordCount() - importacao::linhasComErro(importar));
            appended = importacao::gravar(importar, cds, [](int, int) { QCoreApplication::processEvents(); });
        });
        const Sample apply = measure([&] { dm.Aplicar(cds); });
        importar.close();
        if (appended != Rows || cds.changeCount() != 0) {
            std::fprintf(stderr, "import wrote %d rows, %d pending\n", appended, int(cds.changeCount()));
            return 1;
        }
        readCpu.push_back(read.cpu);
        appendCpu.push_back(append.cpu);
        applyCpu.push_back(apply.cpu);
        totalCpu.push_back(read.cpu + append.cpu + apply.cpu);
        totalWall.push_back(read.wall + append.wall + apply.wall);
        if (!floorFirst)
            floor();
        std::fprintf(stderr, "run %d: read %.0f, append %.0f, apply %.0f ms wall\n", run, read.wall, append.wall, apply.wall);
    }
    meta->release();

    std::printf("rows: %d\n", Rows);
    std::printf("progress_calls_per_run: %d\n", progress / Runs);
    std::printf("import_read_check_cpu_ms: %.1f\n", bench::median(readCpu));
    std::printf("import_append_cpu_ms: %.1f\n", bench::median(appendCpu));
    std::printf("import_apply_cpu_ms: %.1f\n", bench::median(applyCpu));
    std::printf("import_total: cpu %.1f ms, wall %.1f ms\n", bench::median(totalCpu), bench::median(totalWall));
    std::printf("bare_insert_floor: cpu %.1f ms, wall %.1f ms\n", bench::median(floorCpu), bench::median(floorWall));
    std::printf("import_vs_floor_wall: %.2f\n", bench::median(totalWall) / bench::median(floorWall));
    std::printf("import_vs_floor_cpu: %.2f\n", bench::median(totalCpu) / bench::median(floorCpu));
    return 0;
}
