/*
 * Exercises Provider, which reads a query into a DataSet and writes the dataset's pending changes
 * back, against a database rebuilt from kSchema before every test. Two attachments are held:
 * m_conn is the provider's own, and m_other plays another workstation that changes rows between
 * the read and the apply and then checks what was stored. The tests cover how fields are made and
 * bound, and how written rows come back (own columns with the write, joined tables only when
 * needed). They also cover the rollback of a whole apply with every change kept pending, the guard
 * on columns the database keeps, and reading in slices driven by the event loop.
 */
#include "common/abort.h"
#include "common/money.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/cadastro/exportacao.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "anotherworkstation.h"
#include "tills.h"

#include <QtTest>

#include <thread>

using namespace velto;
using velto::test::TestDatabase;

namespace {

// Several tests rest on these triggers. PRODUTO_BI gives a product without a code 1000 plus the
// next sequence value, so the first insert gets 1001. FICHA_BI gives 500 plus the id. FICHA_BU
// upper-cases NOME and counts ALTERADO up from 0, and CK_FICHA_ALTERADO refuses that count once it
// reaches 5, as for row 2, which already holds 4. LIVRE has no key, and its first two rows differ
// only in B.
const char *kSchema = R"(
CREATE TABLE GRUPO (ID INTEGER NOT NULL CONSTRAINT PK_GRUPO PRIMARY KEY, NOME VARCHAR(30));
CREATE SEQUENCE SEQ_CODIGO;
CREATE TABLE PRODUTO (
  ID INTEGER NOT NULL CONSTRAINT PK_PRODUTO PRIMARY KEY,
  CODIGO INTEGER,
  NOME VARCHAR(30) NOT NULL,
  PRECO NUMERIC(18,4),
  GRUPO_ID INTEGER CONSTRAINT FK_PRODUTO_GRUPO REFERENCES GRUPO(ID),
  OBS VARCHAR(30));
SET TERM ^ ;
CREATE TRIGGER PRODUTO_BI FOR PRODUTO BEFORE INSERT AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN NEW.CODIGO = 1000 + NEXT VALUE FOR SEQ_CODIGO;
END^
SET TERM ; ^
CREATE TABLE HOOK_LOG (PRODUTO_ID INTEGER, ACAO VARCHAR(10));
CREATE TABLE FICHA (
  ID INTEGER NOT NULL CONSTRAINT PK_FICHA PRIMARY KEY,
  CODIGO INTEGER,
  NOME VARCHAR(30),
  SIGLA CHAR(3),
  VALOR NUMERIC(18,4),
  TAXA DOUBLE PRECISION,
  DIA DATE,
  HORA TIMESTAMP,
  OBS BLOB SUB_TYPE TEXT,
  ALTERADO INTEGER CONSTRAINT CK_FICHA_ALTERADO CHECK (ALTERADO < 5));
SET TERM ^ ;
CREATE TRIGGER FICHA_BI FOR FICHA BEFORE INSERT AS
BEGIN
  IF (NEW.CODIGO IS NULL) THEN NEW.CODIGO = 500 + NEW.ID;
END^
CREATE TRIGGER FICHA_BU FOR FICHA BEFORE UPDATE AS
BEGIN
  NEW.NOME = UPPER(NEW.NOME);
  NEW.ALTERADO = COALESCE(OLD.ALTERADO, 0) + 1;
END^
SET TERM ; ^
INSERT INTO FICHA VALUES (1, 1, 'Primeira', 'AB', 1.5, 0.25, '2024-03-01', '2024-03-01 10:30:00', 'texto longo', NULL);
INSERT INTO FICHA VALUES (2, 2, 'Segunda', NULL, NULL, NULL, NULL, NULL, NULL, 4);
INSERT INTO FICHA VALUES (3, 3, 'Terceira', 'XYZ', -2, 1e10, '1999-12-31', '1999-12-31 23:59:59', NULL, 0);
CREATE TABLE LIVRE (A INTEGER, B VARCHAR(10), C NUMERIC(18,4), D DATE);
CREATE TABLE CONTA (
  ID INTEGER NOT NULL CONSTRAINT PK_CONTA PRIMARY KEY,
  NOME VARCHAR(30),
  GRUPO_ID INTEGER,
  LIMITE NUMERIC(18,4),
  SALDO NUMERIC(18,4),
  COPIAS INTEGER);
INSERT INTO CONTA VALUES (1, 'Ana', 1, 500, 100, 10);
INSERT INTO CONTA VALUES (2, 'Bia', 2, 500, 0, 0);
INSERT INTO CONTA VALUES (3, 'Caio', 1, 500, NULL, NULL);
INSERT INTO GRUPO VALUES (1, 'Revistas');
INSERT INTO GRUPO VALUES (2, 'Jornais');
INSERT INTO PRODUTO VALUES (1, 1, 'Veja', 12.5, 1, 'primeira');
INSERT INTO PRODUTO VALUES (2, 2, 'Folha', 4.0, 2, NULL);
INSERT INTO PRODUTO VALUES (3, 3, 'Época', 11.9, 1, NULL);
INSERT INTO LIVRE VALUES (1, 'x', NULL, '2024-01-01');
INSERT INTO LIVRE VALUES (1, 'y', NULL, '2024-01-01');
INSERT INTO LIVRE VALUES (2, NULL, 3.5, NULL);
COMMIT;
)";

// Queries of the table's own columns only: each written row comes back whole with its write
// (rows with a blob are read as they come, the others after the writes).
const QString kOwnColumns = QStringLiteral("SELECT ID, CODIGO, NOME, SIGLA, VALOR, TAXA, DIA, HORA, OBS, ALTERADO "
                                           "FROM FICHA ORDER BY ID");
// Holds the same columns as kOwnColumns minus OBS, so each test fed by addOwnColumnQueries runs
// once with a text blob and once without.
const QString kOwnColumnsWithoutBlob = QStringLiteral("SELECT ID, CODIGO, NOME, SIGLA, VALOR, TAXA, DIA, HORA, ALTERADO "
                                                      "FROM FICHA ORDER BY ID");

// Adds the query column and its two rows to a data-driven test; it must be called from a _data
// slot, where addColumn and newRow are allowed.
void addOwnColumnQueries()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("with a text blob") << kOwnColumns;
    QTest::newRow("without blobs") << kOwnColumnsWithoutBlob;
}

// Accounts whose SALDO and COPIAS the database keeps from other rows, read with a joined
// column or by the table's own columns alone (each written row then comes back whole).
const QString kAccountsJoined = QStringLiteral(
    "SELECT C.ID, C.NOME, C.GRUPO_ID, G.NOME AS GRUPO_NOME, C.LIMITE, C.SALDO, C.COPIAS "
    "FROM CONTA C LEFT JOIN GRUPO G ON G.ID = C.GRUPO_ID ORDER BY C.ID");
// Reads CONTA's own columns with no join, so the provider may take each written row back with its
// write.
const QString kAccountsOwn = QStringLiteral("SELECT ID, NOME, GRUPO_ID, LIMITE, SALDO, COPIAS FROM CONTA ORDER BY ID");
// One refused row's message is built as kChangedSinceRead, then the column lines, then kReadAgain.
const QString kChangedSinceRead = QStringLiteral("Outra estação alterou este registro depois que ele foi lido:\n");
const QString kReadAgain = QStringLiteral("\nNada foi gravado. O registro foi lido de novo: confira e digite a correção "
                                          "outra vez.");
// %1 takes the number of refused rows. One line per row follows, then kManyReadAgain.
const QString kManyChangedSinceRead = QStringLiteral("Outra estação alterou %1 registros depois que eles foram lidos:\n");
const QString kManyReadAgain = QStringLiteral("\nNada foi gravado. Os registros foram lidos de novo: confira e digite as "
                                              "correções outra vez.");

// Same pattern as addOwnColumnQueries: each account test runs over both the joined query and the
// own-column query.
void addAccountQueries()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("joined") << kAccountsJoined;
    QTest::newRow("own columns") << kAccountsOwn;
}

// "ID=FIELD=value" typed into a row, "ID+FIELD=value" into a new row, "ID-" deletes it.
void typeInto(DataSet &ds, const QString &change)
{
    // The first =, + or - marks where the id ends. In "1=SALDO=110" it sits at index 1, giving id
    // 1, then field SALDO and text 110.
    const qsizetype at = change.indexOf(QRegularExpression(QStringLiteral("[=+-]")));
    const int id = change.left(at).toInt();
    if (change.at(at) == u'-') {
        QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
        ds.deleteRecord();
        return;
    }
    // section(u'=', -1) takes what follows the last =, so a typed value must not itself hold an =.
    // A delete ("5-") returns before this point and needs no field.
    const QString field = change.mid(at + 1).section(u'=', 0, 0);
    const QString text = change.section(u'=', -1);
    if (change.at(at) == u'+') {
        ds.append();
        ds.fieldByName(QStringLiteral("ID")).setValue(id);
    } else {
        QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
        ds.edit();
    }
    // setEditText goes through the field's text conversion, as typing does, so "110" lands as
    // money on SALDO and "2" as an integer on GRUPO_ID.
    ds.fieldByName(field).setEditText(text);
    ds.post();
}

const QString kQuery = QStringLiteral(
    "SELECT P.ID, P.CODIGO, P.NOME, P.PRECO, P.GRUPO_ID, G.NOME AS GRUPO_NOME, P.OBS "
    "FROM PRODUTO P LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID ");

// Runs the query on the given connection and returns the first column of the first row, or a null
// QVariant when no row comes back.
QVariant scalar(fb::Connection &c, const QString &sql, const QVariantList &values = {})
{
    const fb::QueryResult r = c.query(sql, values);
    return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
}

// Products 4 to 3003 beside the three of the schema, their names in no particular order.
constexpr int kManyRows = 3003;
constexpr int kSlice = 100;

// The name MOD(I * 7919, 10007), padded to five digits, scatters the names so that their order
// differs from the order of ids. GRUPO_ID alternates between 1 and 2 with the parity of I. Ids 4
// to kManyRows added to the schema's three give 3003 rows.
void addManyProducts(fb::Connection &c)
{
    c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= %1) DO BEGIN "
                             "INSERT INTO PRODUTO (ID, CODIGO, NOME, PRECO, GRUPO_ID) VALUES "
                             "(:I, :I, 'P' || LPAD(MOD(:I * 7919, 10007), 5, '0'), :I, MOD(:I, 2) + 1); "
                             "I = I + 1; END END")
                  .arg(kManyRows));
}

// Rows of a table read by an attachment so far, by sequential scans and by index, as the
// server counts them.
QPair<qint64, qint64> rowsRead(fb::Connection &monitor, qint64 attachment, const char *table)
{
    // The MON$ tables count reads per attachment and table. Callers pass m_other as the monitor,
    // so asking does not add to the reads of the attachment being watched. The tests compare
    // counts taken before and after an apply, never absolute counts.
    const fb::QueryResult r = monitor.query(
        QStringLiteral("SELECT R.MON$RECORD_SEQ_READS, R.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS A "
                       "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
                       "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                       "WHERE A.MON$ATTACHMENT_ID = ? AND T.MON$TABLE_NAME = ?"),
        {attachment, QLatin1String(table)});
    // An attachment that has not yet touched the table has no row here, which counts as zero
    // reads.
    if (r.rows.isEmpty())
        return {0, 0};
    return {r.rows.first().value(0).toLongLong(), r.rows.first().value(1).toLongLong()};
}

// Lets the event loop turn until the read going on is over.
bool readOn(DataSet &ds)
{
    // Each processEvents lets a pending slice run. If the dataset is still loading after 100000
    // turns the loop returns false, so a stuck read fails the caller's QVERIFY instead of hanging
    // the suite.
    for (int turns = 0; ds.isLoading(); ++turns) {
        if (turns > 100000)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

void turnEventLoop()
{
    // Twenty turns give any slice still scheduled a chance to run, so the caller can then check
    // that no rows arrived.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Reads every cell by position through valueAt, whatever the current record is, so two datasets
// can be compared in one QCOMPARE.
QList<QVariantList> allRows(const DataSet &ds)
{
    QList<QVariantList> rows;
    for (int pos = 0; pos < ds.rowCount(); ++pos) {
        QVariantList row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << ds.valueAt(pos, f);
        rows << row;
    }
    return rows;
}

} // namespace

// Each test gets a new database in init, so rows changed by one test are never seen by the next.
class TestProvider : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup only after both connections to it.
    std::unique_ptr<TestDatabase> m_db;
    // The provider's attachment: every Provider here reads and writes through it. rowsRead and
    // openTransactions find its work by its attachment id.
    std::unique_ptr<fb::Connection> m_conn;
    // Has its own attachment, so m_conn's transactions do not see its writes until they commit,
    // and it can read what m_conn committed.
    std::unique_ptr<fb::Connection> m_other;   // another workstation

    // Records what makeProvider's reconcile hook saw: how many times it ran, and the kind, message
    // and id of the last refused change.
    struct Reconcile
    {
        int calls = 0;
        ChangeKind kind = ChangeKind::Insert;
        QString message;
        QVariant id;
    };

    // The accounts read by `query`, SALDO and COPIAS marked as the database's own; what an
    // apply refuses goes to `reported`.
    std::unique_ptr<Provider> accounts(const QString &query, DataSet &ds, QString *reported)
    {
        // The fields exist only after open, so their definitions are marked afterwards.
        // asWrittenIfUnchanged marks SALDO and COPIAS as the guarded columns. Each label is the
        // name a refusal message gives, and the display format gives SALDO's values there the form
        // 100,00.
        auto p = std::make_unique<Provider>(*m_conn, query);
        p->reconcileError = [reported](const UpdateRecord &, const QString &message) { *reported = message; };
        p->open(ds);
        ds.fieldByName(QStringLiteral("SALDO")).def().asWrittenIfUnchanged().withDisplayFormat(QStringLiteral(",##0.00")).label =
            QStringLiteral("Saldo");
        ds.fieldByName(QStringLiteral("COPIAS")).def().asWrittenIfUnchanged().label = QStringLiteral("Cópias");
        return p;
    }
    // Another workstation's write, committed.
    void otherWrites(const QString &sql)
    {
        // runUnitOfWork runs the statement in a transaction of m_other's and commits it, so
        // m_conn's next transaction sees the change.
        fb::runUnitOfWork(*m_other, [&](fb::Transaction &tr) { fb::Statement(*m_other, sql).execute(tr); });
    }
    // An account as stored: "NOME/LIMITE/SALDO/COPIAS", "-" for an empty value.
    QString account(int id)
    {
        // The CAST to INTEGER drops the four decimal places of LIMITE and SALDO, and each COALESCE
        // turns an empty value into -, giving a text such as NOME/500/100/10.
        return scalar(*m_other, QStringLiteral("SELECT COALESCE(NOME, '-') || '/' || COALESCE(CAST(LIMITE AS INTEGER), '-')"
                                               " || '/' || COALESCE(CAST(SALDO AS INTEGER), '-') || '/' || COALESCE(COPIAS, '-')"
                                               " FROM CONTA WHERE ID = ?"),
                      {id})
            .toString();
    }

    // The default tail orders by id. Tests may pass their own WHERE or ORDER BY, which follows
    // kQuery's trailing space.
    std::unique_ptr<Provider> makeProvider(Reconcile *reconcile, const QString &where = QStringLiteral("ORDER BY P.ID"))
    {
        auto p = std::make_unique<Provider>(*m_conn, kQuery + where);
        p->reconcileError = [reconcile](const UpdateRecord &r, const QString &message) {
            ++reconcile->calls;
            reconcile->kind = r.kind();
            reconcile->message = message;
            // A deleted row has no current values, so its id is taken from the old ones.
            reconcile->id = r.kind() == ChangeKind::Delete ? r.oldValue(QStringLiteral("ID")) : r.value(QStringLiteral("ID"));
        };
        return p;
    }

private slots:
    void init()
    {
        // The empty database comes first. kSchema then goes through isql, whose SET TERM lines the
        // trigger bodies need. Both connections are attached up front, before any test uses their
        // attachment ids.
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        m_db->isql(QString::fromUtf8(kSchema));
        m_conn = std::make_unique<fb::Connection>(m_db->params());
        m_conn->attach();
        m_other = std::make_unique<fb::Connection>(m_db->params());
        m_other->attach();
    }

    void cleanup()
    {
        // The connections are closed before the database they point at is dropped.
        m_other.reset();
        m_conn.reset();
        m_db.reset();
    }

    void opensWithFieldsFromTheQueryOrGivenInCode()
    {
        Reconcile rec;
        // With CODIGO set to 2, products 2 and 3 match, and they come back ordered by name.
        auto provider = makeProvider(&rec, QStringLiteral("WHERE P.CODIGO >= :CODIGO ORDER BY P.NOME"));
        provider->setParam(QStringLiteral("CODIGO"), 2);
        DataSet ds;
        provider->open(ds);
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Folha"));   // the server's order
        // NOME comes from PRODUTO and is NOT NULL there, so it is a data field and required.
        // GRUPO_NOME comes from the joined GRUPO, so it is a joined field. PRECO's NUMERIC(18,4)
        // is read as Money.
        QCOMPARE(ds.fieldByName(QStringLiteral("NOME")).kind(), FieldKind::Data);
        QVERIFY(ds.fieldByName(QStringLiteral("NOME")).isRequired());
        QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).kind(), FieldKind::Joined);
        QCOMPARE(ds.fieldByName(QStringLiteral("PRECO")).type(), FieldType::Money);
        QCOMPARE(ds.fieldByName(QStringLiteral("PRECO")).asMoney(), Money::fromUnits(4));

        // values by position fill the distinct names in order
        provider->clearParams();
        // With the names cleared, the single value fills CODIGO by position, leaving only product
        // 3.
        provider->setParamValues({3});
        provider->open(ds);
        QCOMPARE(ds.recordCount(), 1);
        // Sets CODIGO back to 2 for the next open, which must then read two rows into the declared
        // fields.
        provider->setParamValues({2});

        // fields given in code bind by name; one the query lacks is an error
        DataSet declared;
        // Declared fields bind to query columns by name. ESTOQUE is calculated, so no column has
        // to provide it.
        declared.addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
        declared.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30));
        declared.addField(FieldDef(QStringLiteral("ESTOQUE"), FieldType::Integer).asCalculated());
        provider->open(declared);
        QCOMPARE(declared.recordCount(), 2);
        declared.close();
        // FALTA is a data field that no column of the query provides, so open throws DataError and
        // the dataset is left closed.
        declared.addField(FieldDef(QStringLiteral("FALTA"), FieldType::Integer));
        try {
            provider->open(declared);
            QFAIL("opened without FALTA");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("Campo 'FALTA' não encontrado"));
        }
        QVERIFY(!declared.isActive());
    }

    // The load reads the client's buffer straight into the columns: every type must come out
    // as the layer reads it value by value (padded CHAR, scales, dates, times, text blobs).
    void loadsEveryColumnTypeAsTheLayerReadsIt()
    {
        // Takes one column of each type the client reads, so the buffered load can be checked
        // against the value-by-value read of query().
        m_conn->execute(QStringLiteral(
            "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N2 NUMERIC(9,2), "
            "N6 NUMERIC(18,6), F FLOAT, X DOUBLE PRECISION, C CHAR(3), V VARCHAR(10), D DATE, T TIME, "
            "TS TIMESTAMP, L BOOLEAN, M BLOB SUB_TYPE TEXT)"));
        // Edge values: a large BIGINT, seven decimals in a scale-6 column, a leap day, fractional
        // seconds, an early timestamp, accented text in CHAR and VARCHAR, and a blob with a line
        // break.
        m_conn->execute(QStringLiteral(
            "INSERT INTO TIPOS VALUES (1, -7, 9007199254740993, -12.34, 1.2345675, 0.5, -2.25, 'ção', 'Época', "
            "'2024-02-29', '23:59:58.123', '1858-11-17 00:00:01', TRUE, 'linha 1' || ASCII_CHAR(10) || 'linha 2')"));
        // Row 2 holds a one-character CHAR(3) and an empty VARCHAR. Row 3 is null everywhere but
        // the key.
        m_conn->execute(QStringLiteral("INSERT INTO TIPOS (ID, C, V) VALUES (2, 'a', '')"));
        m_conn->execute(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (3)"));
        const QString sql = QStringLiteral("SELECT * FROM TIPOS ORDER BY ID");
        Provider provider(*m_conn, sql);
        DataSet ds;
        provider.open(ds);
        const fb::QueryResult expected = m_conn->query(sql);
        QCOMPARE(ds.recordCount(), 3);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < ds.fieldCount(); ++col) {
                const QVariant want = expected.rows[row][col];
                const QVariant got = ds.valueAt(row, col);
                // A null must meet a null. Other values compare as QVariants, so a value of
                // another type fails.
                QVERIFY2(got.isNull() == want.isNull() && (got.isNull() || got == want),
                         qPrintable(QStringLiteral("row %1, %2: %3 against %4").arg(row).arg(ds.field(col).name(),
                                                                                         got.toString(), want.toString())));
            }
        }
        QCOMPARE(ds.valueAt(0, ds.fieldByName(QStringLiteral("C")).index()).toString(), QStringLiteral("ção"));
        // CHAR keeps its padding: 'a' comes back followed by two spaces, as the value-by-value
        // read gives it.
        QCOMPARE(ds.valueAt(1, ds.fieldByName(QStringLiteral("C")).index()).toString(), QStringLiteral("a  "));
        // N6 holds the value at scale 6, and as Money with four places it reads 12346 raw, that is
        // 1.2346.
        QCOMPARE(ds.valueAt(0, ds.fieldByName(QStringLiteral("N6")).index()).value<Money>(), Money::fromRaw(12346));
    }

    // Fields declared in code are filled by name, whatever their order and the query's: each
    // value in its own field, a column of another type converted, a column no field names left
    // out, a calculated field calculated. A value that does not convert fails the read, and the
    // dataset is left closed.
    void declaredFieldsAreFilledByNameInTheirOwnOrder()
    {
        const QString sql = QStringLiteral(
            "SELECT ID, CODIGO, NOME, SIGLA, VALOR, TAXA, DIA, HORA, OBS, ALTERADO FROM FICHA ORDER BY ID");
        DataSet ds;
        // Declares the fields in an order unlike the query's, with OBS left out. The parameter
        // sets NOME's type, so the second run can ask for a name as an integer.
        const auto declare = [&ds](FieldType nome) {
            ds.close();
            ds.clearFields();
            ds.addField(FieldDef(QStringLiteral("HORA"), FieldType::DateTime));
            ds.addField(FieldDef(QStringLiteral("SEGUINTE"), FieldType::Integer).asCalculated());
            ds.addField(FieldDef(QStringLiteral("NOME"), nome, 30));
            ds.addField(FieldDef(QStringLiteral("CODIGO"), FieldType::String, 10));   // an integer read as text
            ds.addField(FieldDef(QStringLiteral("VALOR"), FieldType::Money));
            ds.addField(FieldDef(QStringLiteral("ALTERADO"), FieldType::LargeInt));
            ds.addField(FieldDef(QStringLiteral("SIGLA"), FieldType::FixedChar, 3));
            ds.addField(FieldDef(QStringLiteral("DIA"), FieldType::Date));
            ds.addField(FieldDef(QStringLiteral("TAXA"), FieldType::Float));
            ds.addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
        };
        declare(FieldType::String);
        // SEGUINTE is filled for each row from ID and checked below as ID + 1.
        ds.onCalcFields = [](DataSet &d) {
            d.fieldByName(QStringLiteral("SEGUINTE")).setValue(d.fieldByName(QStringLiteral("ID")).asInteger() + 1);
        };
        Provider provider(*m_conn, sql);
        provider.open(ds);
        const fb::QueryResult expected = m_conn->query(sql);
        QCOMPARE(ds.recordCount(), int(expected.rows.size()));
        for (int row = 0; row < ds.recordCount(); ++row) {
            for (int col = 0; col < expected.columns.size(); ++col) {
                // Columns with no declared field, OBS here, are skipped. The values compare as
                // text because CODIGO is read as a string and the other types convert.
                const Field *f = ds.findField(expected.columns[col].alias);
                if (!f)
                    continue;
                const QVariant want = expected.rows[row][col];
                const QVariant got = ds.valueAt(row, f->index());
                QVERIFY2(got.isNull() == want.isNull() && (got.isNull() || got.toString() == want.toString()),
                         qPrintable(QStringLiteral("row %1, %2: %3 against %4")
                                        .arg(row).arg(f->name(), got.toString(), want.toString())));
            }
            QCOMPARE(ds.valueAt(row, ds.fieldByName(QStringLiteral("SEGUINTE")).index()).toInt(),
                     expected.rows[row][0].toInt() + 1);
        }
        QCOMPARE(ds.fieldByName(QStringLiteral("CODIGO")).type(), FieldType::String);

        // a name that does not convert, between the row's other values
        declare(FieldType::Integer);
        // The first NOME does not convert to an integer, so open throws DataError partway through
        // the read and must leave the dataset closed.
        try {
            provider.open(ds);
            QFAIL("a name was read as a number");
        } catch (const DataError &) {
        }
        QVERIFY(!ds.isActive());
    }

    void onlyChangedColumnsAreWritten()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        // m_other changes OBS of this row before the edit, and the provider must not write it back
        // over that change.
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        // another workstation changes another column of the same row meanwhile
        m_other->execute(QStringLiteral("UPDATE PRODUTO SET OBS = 'da outra' WHERE ID = 1"));
        ds.edit();
        // The text is typed with a decimal comma, as the edit-text conversion expects, and 13,75
        // is stored as 137500 raw.
        ds.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("13,75"));
        ds.post();
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT OBS FROM PRODUTO WHERE ID = 1")).toString(), QStringLiteral("da outra"));
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT PRECO FROM PRODUTO WHERE ID = 1")).value<Money>(), Money::fromRaw(137500));
        // the written row comes back as stored: the other column now shows the stored value
        QCOMPARE(ds.fieldByName(QStringLiteral("OBS")).asString(), QStringLiteral("da outra"));
        // Back to Unchanged, the row holds the stored values, so nothing is left pending.
        QCOMPARE(ds.rowState(), RowState::Unchanged);
    }

    // An update of a joined query takes the row's own columns back with its write; only one
    // that writes a column the joins go by, or a computed column reads, reads the joined
    // tables again. Either way the row holds what is stored, the other workstation's change
    // of another column included.
    void updatedRowsOfAJoinedQueryHoldWhatIsStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readAgain");
        QTest::addColumn<QString>("grupoNome");
        QTest::addColumn<qint64>("dobro");   // raw money
        // dobro is PRECO * 2 in raw money: 12.5 * 2 = 25, which is 250000 raw. With PRECO typed as
        // 10 it becomes 200000, which shows the computed column was read again.
        QTest::newRow("own column alone") << "NOME" << "Veja Nova" << false << "Revistas" << qint64(250000);
        // GRUPO_ID 2 must bring group 2's name, which only a new read of GRUPO can give.
        QTest::newRow("column the join goes by") << "GRUPO_ID" << "2" << true << "Jornais" << qint64(250000);
        QTest::newRow("column a computed one reads") << "PRECO" << "10" << true << "Revistas" << qint64(200000);
    }
    void updatedRowsOfAJoinedQueryHoldWhatIsStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, readAgain);
        QFETCH(QString, grupoNome);
        QFETCH(qint64, dobro);
        Provider provider(*m_conn, QStringLiteral("SELECT P.ID, P.NOME, P.PRECO, P.GRUPO_ID, G.NOME AS GRUPO_NOME, "
                                                  "P.OBS, P.PRECO * 2 AS DOBRO "
                                                  "FROM PRODUTO P LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID ORDER BY P.ID"));
        DataSet ds;
        provider.open(ds);
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        otherWrites(QStringLiteral("UPDATE PRODUTO SET OBS = 'da outra' WHERE ID = 1"));
        ds.edit();
        ds.fieldByName(field).setEditText(text);
        ds.post();
        // Counts the GRUPO rows m_conn's attachment has read by both paths. A rise over the apply
        // means the joined tables were read again.
        const auto gruposLidos = [this] {
            const QPair<qint64, qint64> r = rowsRead(*m_other, m_conn->attachmentId(), "GRUPO");
            return r.first + r.second;
        };
        const qint64 before = gruposLidos();
        QCOMPARE(provider.apply(ds), 0);
        QCOMPARE(gruposLidos() > before, readAgain);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.fieldByName(field).asString(), text);
        QCOMPARE(ds.fieldByName(QStringLiteral("OBS")).asString(), QStringLiteral("da outra"));
        QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).asString(), grupoNome);
        QCOMPARE(ds.fieldByName(QStringLiteral("DOBRO")).asMoney().raw(), dobro);
        DataSet again;
        // A fresh read of the same SQL into another dataset is the reference, and the applied rows
        // must match it cell by cell.
        Provider(*m_conn, provider.sql()).open(again);
        QCOMPARE(allRows(ds), allRows(again));
    }

    void insertGetsTheCodeAndJoinedColumnsTheServerFilled()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        // Sorted by NOME, the new row's place may move once it is written, so a bookmark leads
        // back to it.
        ds.setIndexFieldNames(QStringLiteral("NOME"));
        ds.append();
        ds.fieldByName(QStringLiteral("ID")).setValue(10);
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Quatro Rodas"));
        ds.fieldByName(QStringLiteral("GRUPO_ID")).setValue(2);
        ds.post();
        const Bookmark mark = ds.bookmark();
        // CODIGO is left empty for PRODUTO_BI to fill: the sequence's first value plus 1000 gives
        // 1001.
        QVERIFY(ds.fieldByName(QStringLiteral("CODIGO")).isNull());
        QCOMPARE(provider->apply(ds), 0);
        ds.gotoBookmark(mark);
        QCOMPARE(ds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1001);
        QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).asString(), QStringLiteral("Jornais"));
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 10")).toString(), QStringLiteral("Quatro Rodas"));
    }

    // Every value as the server stored it, triggers' included, as a new read of the rows
    // gives them; and the rows take further edits.
    void rowsWrittenFromOwnColumnsHoldWhatTheServerStored_data() { addOwnColumnQueries(); }

    void rowsWrittenFromOwnColumnsHoldWhatTheServerStored()
    {
        QFETCH(QString, query);
        Provider provider(*m_conn, query);
        DataSet ds;
        provider.open(ds);
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        ds.edit();
        // FICHA_BU upper-cases NOME and sets ALTERADO to 1 on this first update. OBS exists only
        // in the blob query.
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("minúsculas"));
        if (Field *obs = ds.findField(QStringLiteral("OBS")))
            obs->setValue(QStringLiteral("outro texto"));
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("ID"), {2}));
        ds.deleteRecord();
        ds.append();
        ds.fieldByName(QStringLiteral("ID")).setValue(10);
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Nova"));
        // SIGLA is CHAR(3), so 'N' is stored padded, and the comparison with a fresh read below
        // includes the padding.
        ds.fieldByName(QStringLiteral("SIGLA")).setValue(QStringLiteral("N"));
        ds.fieldByName(QStringLiteral("HORA")).setValue(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        ds.post();
        QCOMPARE(provider.apply(ds), 0);

        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        QCOMPARE(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("MINÚSCULAS"));
        QCOMPARE(ds.fieldByName(QStringLiteral("ALTERADO")).asInteger(), 1);
        QCOMPARE(ds.rowState(), RowState::Unchanged);
        QVERIFY(ds.locate(QStringLiteral("ID"), {10}));
        // ID 10 with no CODIGO gets 500 + 10 from FICHA_BI.
        QCOMPARE(ds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 510);
        DataSet again;
        Provider(*m_conn, query).open(again);
        QCOMPARE(allRows(ds), allRows(again));

        // the stored values are the originals of the next edit
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        // The next update counts ALTERADO on to 2, so the stored 1 must have been the original
        // this edit went over.
        ds.edit();
        ds.fieldByName(QStringLiteral("VALOR")).setEditText(QStringLiteral("2,5"));
        ds.post();
        QCOMPARE(provider.apply(ds), 0);
        QCOMPARE(ds.fieldByName(QStringLiteral("ALTERADO")).asInteger(), 2);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM FICHA WHERE ID = 1")).toString(), QStringLiteral("MINÚSCULAS"));
    }

    // A failure after rows came back whole leaves every row as the user left it, pending; a
    // row another workstation deleted is reported.
    void rowsWrittenFromOwnColumnsStayAsTypedWhenTheApplyFails_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("secondId");
        QTest::addColumn<QString>("message");
        // For each query there are two cases. Row 2 has ALTERADO 4, so FICHA_BU would make it 5
        // and CK_FICHA_ALTERADO refuses it. Row 3 is deleted by m_other before the apply.
        for (const auto &[name, query] : {std::pair{"with a text blob", kOwnColumns}, std::pair{"without blobs", kOwnColumnsWithoutBlob}}) {
            QTest::addRow("refused by the server, %s", name) << query << 2 << QStringLiteral("CK_FICHA_ALTERADO");
            QTest::addRow("deleted meanwhile, %s", name)
                << query << 3 << QStringLiteral("Registro não encontrado ou alterado por outro usuário");
        }
    }

    void rowsWrittenFromOwnColumnsStayAsTypedWhenTheApplyFails()
    {
        QFETCH(QString, query);
        QFETCH(int, secondId);
        QFETCH(QString, message);
        Provider provider(*m_conn, query);
        QString reported;
        provider.reconcileError = [&](const UpdateRecord &, const QString &m) { reported = m; };
        DataSet ds;
        provider.open(ds);
        // The row is deleted before any edit, and only the second case edits it.
        m_other->execute(QStringLiteral("DELETE FROM FICHA WHERE ID = 3"));
        for (const int id : {1, secondId}) {
            QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
            ds.edit();
            ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("editada"));
            ds.post();
        }
        // Two rows are edited and one fails. Apply returns the number of failures, and the whole
        // transaction is undone, so row 1 keeps its stored name.
        QCOMPARE(provider.apply(ds), 1);
        QVERIFY2(reported.contains(message), qPrintable(reported));
        QCOMPARE(ds.changeCount(), 2);
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        QCOMPARE(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("editada"));
        // ALTERADO is still null, as read, so row 1 was not replaced by what the undone write
        // returned; it would otherwise hold 1.
        QVERIFY(ds.fieldByName(QStringLiteral("ALTERADO")).isNull());
        QCOMPARE(ds.rowState(), RowState::Modified);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM FICHA WHERE ID = 1")).toString(), QStringLiteral("Primeira"));
    }

    void failingRowRollsBackEverythingAndKeepsItPending()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        // The hook writes through the apply's transaction, so its rows are kept or undone along
        // with the apply.
        provider->beforeUpdateRecord = [this](const UpdateRecord &r, fb::Transaction &tr) {
            fb::Statement st(*m_conn, QStringLiteral("INSERT INTO HOOK_LOG (PRODUTO_ID, ACAO) VALUES (:ID, :ACAO)"));
            // A deleted row has only old values, so its id comes from them.
            st.setValue(QStringLiteral("ID"), r.kind() == ChangeKind::Delete ? r.oldValue(QStringLiteral("ID")) : r.value(QStringLiteral("ID")));
            st.setValue(QStringLiteral("ACAO"), QString::number(int(r.kind())));
            st.execute(tr);
        };
        DataSet ds;
        provider->open(ds);
        QVERIFY(ds.locate(QStringLiteral("ID"), {2}));
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Folha de S. Paulo"));
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("ID"), {3}));
        ds.deleteRecord();
        ds.append();
        ds.fieldByName(QStringLiteral("ID")).setValue(20);
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Sem grupo"));
        ds.fieldByName(QStringLiteral("GRUPO_ID")).setValue(999);   // the server refuses it
        ds.post();

        // Three changes and one refusal: the foreign key error on the insert makes the reconcile
        // hook run once, with the insert's kind and id 20.
        QCOMPARE(provider->apply(ds), 1);
        QCOMPARE(rec.calls, 1);
        QCOMPARE(rec.kind, ChangeKind::Insert);
        QCOMPARE(rec.id.toInt(), 20);
        QVERIFY2(rec.message.contains(QStringLiteral("FK_PRODUTO_GRUPO")), qPrintable(rec.message));
        // nothing reached the database, the hook's rows neither; every change still pending
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 2")).toString(), QStringLiteral("Folha"));
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).toInt(), 3);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM HOOK_LOG")).toInt(), 0);
        // All three changes, the update, the delete and the insert, are still pending.
        QCOMPARE(ds.changeCount(), 3);

        // mended, the same changes go through, the hook's writes with them
        QVERIFY(ds.locate(QStringLiteral("ID"), {20}));
        ds.edit();
        ds.fieldByName(QStringLiteral("GRUPO_ID")).setValue(1);
        ds.post();
        // The hook now commits with the apply, leaving one HOOK_LOG row per change, three in all.
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 2")).toString(), QStringLiteral("Folha de S. Paulo"));
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE ID = 3")).toInt(), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM HOOK_LOG")).toInt(), 3);
    }

    // Whatever a before-update hook throws fails the apply through the reconcile hook, after
    // the rollback, with every change pending; only the silent abort goes straight through.
    void hookExceptionsFailTheApply_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");   // empty: passes through, no reconcile
        QTest::newRow("database error") << 0 << "do servidor";
        QTest::newRow("data error") << 1 << "dos dados";
        QTest::newRow("program's error") << 2 << "do programa";
        QTest::newRow("standard exception") << 3 << "std";
        QTest::newRow("logic error") << 4 << "logic";
        // An int is no exception class, so the test expects the generic message.
        QTest::newRow("not an exception class") << 5 << "Erro desconhecido.";
        QTest::newRow("silent abort") << 6 << "";
    }

    void hookExceptionsFailTheApply()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Reconcile rec;
        auto provider = makeProvider(&rec);
        provider->beforeUpdateRecord = [this, kind](const UpdateRecord &r, fb::Transaction &tr) {
            // the first row is written before the second one's hook throws
            if (r.value(QStringLiteral("ID")).toInt() == 1) {
                fb::Statement(*m_conn, QStringLiteral("INSERT INTO HOOK_LOG (PRODUTO_ID) VALUES (1)")).execute(tr);
                return;
            }
            // Each kind's message must reach the reconcile hook as it was thrown; the int has none
            // to give.
            switch (kind) {
            case 0: throw fb::Error(QStringLiteral("do servidor"));
            case 1: throw DataError(QStringLiteral("dos dados"));
            case 2: throw Error(QStringLiteral("do programa"));
            case 3: throw std::runtime_error("std");
            case 4: throw std::logic_error("logic");
            case 5: throw 42;
            default: throw Abort();
            }
        };
        DataSet ds;
        provider->open(ds);
        for (int id : {1, 2}) {
            QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
            ds.edit();
            ds.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("mudou"));
            ds.post();
        }
        if (message.isEmpty()) {
            // The rollback happens before Abort escapes, so the checks after this branch hold in
            // both cases.
            QVERIFY_THROWS_EXCEPTION(Abort, provider->apply(ds));
            QCOMPARE(rec.calls, 0);
        } else {
            QCOMPARE(provider->apply(ds), 1);
            QCOMPARE(rec.calls, 1);
            QCOMPARE(rec.message, message);
            QCOMPARE(rec.id.toInt(), 2);
        }
        QCOMPARE(ds.changeCount(), 2);
        // The first row's update and its HOOK_LOG row were undone along with the failure.
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE OBS = 'mudou'")).toInt(), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM HOOK_LOG")).toInt(), 0);
    }

    // Another workstation's change of the same row commits while the apply waits for it: in
    // the transaction of a unit of work the conflict is the unit's, which runs the apply
    // again and writes; in a transaction of the caller's own it is the row's refusal, told
    // to the reconcile hook with the change kept pending.
    void conflictInAUnitOfWorkRunsItAgain_data()
    {
        QTest::addColumn<bool>("unitOfWork");
        QTest::newRow("unit of work") << true;
        QTest::newRow("caller's own transaction") << false;
    }

    void conflictInAUnitOfWorkRunsItAgain()
    {
        QFETCH(bool, unitOfWork);
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Nova"));
        ds.post();

        // m_other updates row 1 in a transaction left open, so m_conn's update of the same row has
        // to wait on it.
        const auto otherHeld = velto::test::writingTransaction(*m_other);
        fb::Transaction &other = *otherHeld;
        fb::Statement(*m_other, QStringLiteral("UPDATE PRODUTO SET OBS = 'da outra' WHERE ID = 1")).execute(other);
        std::thread commitLater([&other] {
            QThread::msleep(500);   // the apply waits for the row by then
            other.commit();
        });
        int attempts = 0, failed = -1;
        if (unitOfWork) {
            // After the update conflict the unit of work must run the body again, and attempts
            // counts the runs.
            fb::runUnitOfWork(*m_conn, [&](fb::Transaction &tr) {
                ++attempts;
                failed = provider->apply(ds, tr);
            });
        } else {
            const auto trHeld = velto::test::writingTransaction(*m_conn);
            fb::Transaction &tr = *trHeld;
            ++attempts;
            // A single attempt in the caller's own transaction: the conflict can only come back as
            // the row's refusal.
            failed = provider->apply(ds, tr);
        }
        commitLater.join();

        if (unitOfWork) {
            QCOMPARE(attempts, 2);
            QCOMPARE(failed, 0);
            QCOMPARE(rec.calls, 0);
            QCOMPARE(ds.changeCount(), 0);
            QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 1")).toString(), QStringLiteral("Nova"));
        } else {
            QCOMPARE(failed, 1);
            QCOMPARE(rec.calls, 1);
            // The message carries the server's own conflict text.
            QVERIFY2(rec.message.contains(QStringLiteral("update conflicts with concurrent update")), qPrintable(rec.message));
            QCOMPARE(ds.changeCount(), 1);
            QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 1")).toString(), QStringLiteral("Veja"));
        }
        // The OBS that m_other committed survives in both cases.
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT OBS FROM PRODUTO WHERE ID = 1")).toString(), QStringLiteral("da outra"));
    }

    void rowGoneFromTheDatabaseIsReported()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        // The row is gone from the database but still in the dataset, so the update finds no row
        // to change.
        m_other->execute(QStringLiteral("DELETE FROM PRODUTO WHERE ID = 1"));
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Nova"));
        ds.post();
        QCOMPARE(provider->apply(ds), 1);
        QCOMPARE(rec.message, QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
        QCOMPARE(ds.changeCount(), 1);

        // without a reconcile hook the failure is thrown, never silent
        provider->reconcileError = nullptr;
        QVERIFY_THROWS_EXCEPTION(DataError, provider->apply(ds));
    }

    // ---- columns the database keeps from other rows ----

    // A balance corrected over a value another workstation changed since it was read: refused
    // with the message, nothing of the apply written; the row takes the database's values
    // (its other change still typed), the other rows stay pending, a second cursor on the
    // rows sees them; typed again over the value shown, everything goes.
    void changeOverAValueChangedSinceReadIsRefused_data() { addAccountQueries(); }

    void changeOverAValueChangedSinceReadIsRefused()
    {
        QFETCH(QString, query);
        DataSet ds;
        QString reported;
        auto provider = accounts(query, ds, &reported);
        DataSet view;
        // A cloned cursor over the same rows shows that the values read back reach every cursor.
        view.cloneCursor(ds);
        // Rows 2 and 1 are changed, then m_other moves row 1's SALDO from 100 to 101 and LIMITE to
        // 600 behind the read.
        typeInto(ds, QStringLiteral("2=NOME=Bia Souza"));
        typeInto(ds, QStringLiteral("1=SALDO=110"));
        typeInto(ds, QStringLiteral("1=NOME=Ana Lima"));
        otherWrites(QStringLiteral("UPDATE CONTA SET SALDO = 101, LIMITE = 600 WHERE ID = 1"));

        QCOMPARE(provider->apply(ds), 1);
        // The message names the column by its label and shows both values in its display format:
        // 100,00 as read, 101,00 now.
        QCOMPARE(reported, kChangedSinceRead + QStringLiteral("Saldo: era 100,00, agora é 101,00.") + kReadAgain);
        QCOMPARE(account(1), QStringLiteral("Ana/600/101/10"));
        QCOMPARE(account(2), QStringLiteral("Bia/500/0/0"));
        // Row 1 is pending for its typed name and row 2 for its own change, and neither is
        // written.
        QCOMPARE(ds.changeCount(), 2);
        for (DataSet *cursor : {&ds, &view}) {
            QVERIFY(cursor->locate(QStringLiteral("ID"), {1}));
            QCOMPARE(cursor->fieldByName(QStringLiteral("SALDO")).asMoney(), Money::fromUnits(101));
            QCOMPARE(cursor->fieldByName(QStringLiteral("LIMITE")).asMoney(), Money::fromUnits(600));
            QCOMPARE(cursor->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana Lima"));
            QCOMPARE(cursor->rowState(), RowState::Modified);
        }

        // Typed over the 101 now shown, SALDO is no longer stale, and the whole apply goes
        // through, row 2 included.
        typeInto(ds, QStringLiteral("1=SALDO=111"));
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(account(1), QStringLiteral("Ana Lima/600/111/10"));
        QCOMPARE(account(2), QStringLiteral("Bia Souza/500/0/0"));
    }

    // Which changes the guard lets through: only a guarded column changed by this apply is
    // written over the value read (also an empty one); a row another workstation deleted is
    // told apart; new and deleted rows go by key as ever.
    void guardedColumnsGoOnlyOverTheValueRead_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");      // the other workstation's write first
        QTest::addColumn<QString>("refusal");    // the start of the message; empty: written
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("stored");     // the account afterwards
        // the rows returned whole take another way only where a row is refused or read back
        for (const auto &[name, query] : {std::pair{"joined", kAccountsJoined}, std::pair{"own columns", kAccountsOwn}}) {
            const bool joined = query == kAccountsJoined;
            if (joined)
                QTest::addRow("unchanged since read, %s", name)
                    << query << "1=SALDO=110" << "" << "" << 1 << "Ana/500/110/10";
            // LIMITE is not guarded, so the other workstation's change to it does not stop SALDO.
            QTest::addRow("another column changed since read, %s", name)
                << query << "1=SALDO=110" << "UPDATE CONTA SET LIMITE = 600 WHERE ID = 1" << "" << 1 << "Ana/600/110/10";
            // SALDO was not typed, so the change to it since the read is kept and the typed NOME
            // is written beside it.
            QTest::addRow("not changed by this apply, %s", name)
                << query << "1=NOME=Ana Lima" << "UPDATE CONTA SET SALDO = 101 WHERE ID = 1" << "" << 1
                << "Ana Lima/500/101/10";
            if (joined) {
                // COPIAS is typed while SALDO changed since the read; only the typed guarded
                // column is compared, so the write goes.
                QTest::addRow("the other of two changed since read, %s", name)
                    << query << "1=COPIAS=12" << "UPDATE CONTA SET SALDO = 101 WHERE ID = 1" << "" << 1 << "Ana/500/101/12";
                QTest::addRow("empty, still empty, %s", name)
                    << query << "3=COPIAS=4" << "UPDATE CONTA SET LIMITE = 600 WHERE ID = 3" << "" << 3 << "Caio/600/-/4";
            }
            // COPIAS was null when read, and m_other fills it with 1, so the null no longer
            // matches and the change is refused. The empty value shows as (vazio).
            QTest::addRow("empty, filled since read, %s", name)
                << query << "3=COPIAS=4" << "UPDATE CONTA SET COPIAS = 1 WHERE ID = 3" << kChangedSinceRead + "Cópias: era (vazio), agora é 1."
                << 3 << "Caio/500/-/1";
            // A deleted row gets the not-found message, not the changed-since-read one, and stored
            // is empty because no account is left.
            QTest::addRow("deleted since read, %s", name)
                << query << "1=SALDO=110" << "DELETE FROM CONTA WHERE ID = 1"
                << "Registro não encontrado ou alterado por outro usuário" << 1 << "";
            // "9+SALDO=50" inserts row 9 with SALDO only. New rows are written by key, with no
            // guard.
            QTest::addRow("new row, %s", name) << query << "9+SALDO=50" << "" << "" << 9 << "-/-/50/-";
            if (joined)
                QTest::addRow("deleted by this apply, %s", name)
                    << query << "1-" << "UPDATE CONTA SET SALDO = 101 WHERE ID = 1" << "" << 1 << "";
        }
    }

    void guardedColumnsGoOnlyOverTheValueRead()
    {
        QFETCH(QString, query);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QFETCH(QString, refusal);
        QFETCH(int, id);
        QFETCH(QString, stored);
        DataSet ds;
        QString reported;
        auto provider = accounts(query, ds, &reported);
        typeInto(ds, typed);
        if (!other.isEmpty())
            otherWrites(other);
        // A refused case expects exactly one failure, with the reported message beginning with
        // refusal.
        QCOMPARE(provider->apply(ds), refusal.isEmpty() ? 0 : 1);
        QVERIFY2(refusal.isEmpty() ? reported.isEmpty() : reported.startsWith(refusal), qPrintable(reported));
        QCOMPARE(account(id), stored);
        // written or refused over a changed value, the row shows what is stored, nothing pending
        if (!stored.isEmpty()) {
            QCOMPARE(ds.changeCount(), 0);
            QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
            QStringList shown;
            // Builds the row as shown in the form that account() returns: money divided by 10000
            // gives whole units, and a null gives -.
            for (const char *f : {"NOME", "LIMITE", "SALDO", "COPIAS"}) {
                const Field &field = ds.fieldByName(QLatin1String(f));
                shown << (field.isNull() ? QStringLiteral("-")
                          : field.type() == FieldType::Money ? QString::number(field.asMoney().raw() / 10000)
                                                             : field.asString());
            }
            QCOMPARE(shown.join(u'/'), stored);
        } else if (!refusal.isEmpty()) {
            QCOMPARE(ds.changeCount(), 1);   // gone: the change stays as typed
        }
    }

    // Several rows of one apply typed over values another workstation changed since they were
    // read: one refusal names them all (how many, the first five in the order typed, an empty
    // value as "(vazio)"), nothing is written, each of them takes what the database holds (its
    // other changes still typed) and the rows not refused stay pending; applied again, the
    // pending ones go and none is refused twice.
    void staleRowsOfOneApplyAreRefusedTogether_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("other");        // the other workstation's write first
        QTest::addColumn<QString>("said");
        QTest::addColumn<QList<int>>("pending");   // accounts still changed after the refusal
        QTest::addColumn<QStringList>("written");  // "ID=account" once applied again
        // One message line per refused row. chopped(1) drops the last line's newline, because the
        // closing text brings its own.
        const auto line = [](int id, const char *changes) { return QStringLiteral("ID %1 — %2.\n").arg(id).arg(QString::fromUtf8(changes)); };
        for (const auto &[name, query] : {std::pair{"joined", kAccountsJoined}, std::pair{"own columns", kAccountsOwn}}) {
            // Rows are typed in the order 4, 2, 1, 6, and m_other changes 1, 4 and 6. The three
            // are named in typing order, and row 2 stays pending.
            QTest::addRow("three of four, in the order typed, %s", name)
                << query << QStringList{"4=SALDO=44", "2=SALDO=5", "1=SALDO=110", "6=SALDO=66"}
                << "UPDATE CONTA SET SALDO = SALDO + 1 WHERE ID IN (1, 4, 6)"
                << kManyChangedSinceRead.arg(3) + line(4, "Saldo: era 40,00, agora é 41,00")
                       + line(1, "Saldo: era 100,00, agora é 101,00") + line(6, "Saldo: era 60,00, agora é 61,00").chopped(1)
                       + kManyReadAgain
                << QList<int>{2} << QStringList{"1=Ana/500/101/10", "2=Bia/500/5/0", "4=Davi/500/41/4", "6=Fabio/500/61/6"};
            QStringList allNine;
            for (int id = 1; id <= 9; ++id)
                allNine << QStringLiteral("%1=SALDO=7").arg(id);
            // Nine rows are typed and seven change since the read. The message names the first
            // five and counts the other two. Row 3's null SALDO becomes 1 through COALESCE.
            QTest::addRow("seven of nine: five named, two counted, %s", name)
                << query << allNine << "UPDATE CONTA SET SALDO = COALESCE(SALDO, 0) + 1 WHERE ID NOT IN (5, 9)"
                << kManyChangedSinceRead.arg(7) + line(1, "Saldo: era 100,00, agora é 101,00")
                       + line(2, "Saldo: era 0,00, agora é 1,00") + line(3, "Saldo: era (vazio), agora é 1,00")
                       + line(4, "Saldo: era 40,00, agora é 41,00") + line(6, "Saldo: era 60,00, agora é 61,00")
                       + QStringLiteral("e mais 2.") + kManyReadAgain
                << QList<int>{5, 9} << QStringList{"3=Caio/500/1/-", "5=Eva/500/7/5", "8=Hugo/500/81/8", "9=Iris/500/7/9"};
        }
        // Row 1 has two stale columns on one line, separated by ;. Row 5's COPIAS was emptied, so
        // its new value shows as (vazio).
        QTest::newRow("two columns of one row, another emptied since read")
            << kAccountsJoined << QStringList{"1=SALDO=110", "1=COPIAS=12", "5=COPIAS=6", "2=NOME=Bia Souza"}
            << "UPDATE CONTA SET SALDO = IIF(ID = 1, 101, SALDO), COPIAS = NULL WHERE ID IN (1, 5)"
            << kManyChangedSinceRead.arg(2) + line(1, "Saldo: era 100,00, agora é 101,00; Cópias: era 10, agora é (vazio)")
                   + line(5, "Cópias: era 5, agora é (vazio)").chopped(1) + kManyReadAgain
            << QList<int>{2} << QStringList{"1=Ana/500/101/-", "2=Bia Souza/500/0/0", "5=Eva/500/50/-"};
        // Row 1 is refused for SALDO, and its typed NOME must survive the refusal and the new
        // read, to be written by the second apply.
        QTest::newRow("a refused row keeps its other change typed")
            << kAccountsOwn << QStringList{"1=NOME=Ana Lima", "1=SALDO=110", "3=COPIAS=4"}
            << "UPDATE CONTA SET SALDO = IIF(ID = 1, 101, SALDO), COPIAS = IIF(ID = 3, 1, COPIAS) WHERE ID IN (1, 3)"
            << kManyChangedSinceRead.arg(2) + line(1, "Saldo: era 100,00, agora é 101,00")
                   + line(3, "Cópias: era (vazio), agora é 1").chopped(1) + kManyReadAgain
            << QList<int>{1} << QStringList{"1=Ana Lima/500/101/10", "3=Caio/500/-/1"};
        QTest::newRow("one of two, emptied since read")
            << kAccountsJoined << QStringList{"1=COPIAS=12", "2=SALDO=5"} << "UPDATE CONTA SET COPIAS = NULL WHERE ID = 1"
            << kChangedSinceRead + QStringLiteral("Cópias: era 10, agora é (vazio).") + kReadAgain << QList<int>{2}
            << QStringList{"1=Ana/500/100/-", "2=Bia/500/5/0"};
    }

    void staleRowsOfOneApplyAreRefusedTogether()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, typed);
        QFETCH(QString, other);
        QFETCH(QString, said);
        QFETCH(QList<int>, pending);
        QFETCH(QStringList, written);
        // Adds accounts 4 to 9 with LIMITE 500, SALDO ten times the id and COPIAS equal to the id,
        // so nine rows are there to type into.
        otherWrites(QStringLiteral("INSERT INTO CONTA SELECT 3 + ID, TRIM(NOME), GRUPO_ID, 500, 10 * (3 + ID), 3 + ID FROM "
                                   "(SELECT 1 ID, 'Davi' NOME, 1 GRUPO_ID FROM RDB$DATABASE UNION ALL SELECT 2, 'Eva', 2 FROM "
                                   "RDB$DATABASE UNION ALL SELECT 3, 'Fabio', 1 FROM RDB$DATABASE UNION ALL SELECT 4, 'Gil', 2 "
                                   "FROM RDB$DATABASE UNION ALL SELECT 5, 'Hugo', 1 FROM RDB$DATABASE UNION ALL SELECT 6, "
                                   "'Iris', 2 FROM RDB$DATABASE)"));
        DataSet ds;
        QString reported;
        auto provider = accounts(query, ds, &reported);
        int refusals = 0;
        // Replaces the hook that accounts() set, so the test can count the refusals.
        provider->reconcileError = [&](const UpdateRecord &, const QString &message) {
            ++refusals;
            reported = message;
        };
        for (const QString &t : std::as_const(typed))
            typeInto(ds, t);
        otherWrites(other);
        const auto stored = [this] {
            QStringList all;
            for (int id = 1; id <= 9; ++id)
                all << account(id);
            return all;
        };
        // The state of all nine accounts before the apply, so the test can prove nothing was
        // written.
        const QStringList before = stored();
        // a row as the dataset shows it, in the form of account()
        const auto shown = [&ds](int id) {
            if (!ds.locate(QStringLiteral("ID"), {id}))
                return QStringLiteral("<not found>");
            QStringList values;
            for (const char *f : {"NOME", "LIMITE", "SALDO", "COPIAS"}) {
                const Field &field = ds.fieldByName(QLatin1String(f));
                values << (field.isNull() ? QStringLiteral("-")
                           : field.type() == FieldType::Money ? QString::number(field.asMoney().raw() / 10000)
                                                              : field.asString());
            }
            return values.join(u'/');
        };

        QCOMPARE(provider->apply(ds), 1);
        QCOMPARE(refusals, 1);
        QCOMPARE(reported, said);
        QCOMPARE(stored(), before);   // nothing written
        for (int id = 1; id <= 9; ++id) {
            QVERIFY(ds.locate(QStringLiteral("ID"), {id}));
            if (pending.contains(id))
                QCOMPARE(ds.rowState(), RowState::Modified);
            else   // refused and read again, or never typed: as stored
                QCOMPARE(shown(id), account(id));
        }
        QCOMPARE(ds.changeCount(), int(pending.size()));

        // On the second apply the refused rows were read again and hold no change, so only the
        // pending ones go and no new refusal comes.
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(refusals, 1);
        QCOMPARE(ds.changeCount(), 0);
        for (const QString &w : std::as_const(written)) {
            const int id = w.section(u'=', 0, 0).toInt();
            QCOMPARE(account(id), w.section(u'=', 1));
            QCOMPARE(shown(id), account(id));
        }
    }

    // A row another workstation holds while the apply writes it: the apply waits. When the
    // other commits a new balance, the unit of work runs again and the guard refuses the
    // change, once (not run again and again as a conflict); rolled back, the change goes.
    // Inside the caller's unit of work the conflict is the unit's to run again.
    void rowHeldByAnotherWorkstationIsWaitedFor_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("callersUnit");
        QTest::newRow("committed") << true << false;
        QTest::newRow("rolled back") << false << false;
        QTest::newRow("committed, in the caller's unit of work") << true << true;
    }

    void rowHeldByAnotherWorkstationIsWaitedFor()
    {
        QFETCH(bool, commit);
        QFETCH(bool, callersUnit);
        DataSet ds;
        QString reported;
        auto provider = accounts(kAccountsJoined, ds, &reported);
        typeInto(ds, QStringLiteral("1=SALDO=110"));
        // holder runs the update on an attachment of its own and keeps the row locked while the
        // apply waits; commit decides whether it ends by committing.
        velto::test::OpenTransaction holder(m_db->params(), QStringLiteral("UPDATE CONTA SET SALDO = 101 WHERE ID = 1"),
                                            std::chrono::milliseconds(500), commit);
        QVERIFY(holder.holding());
        int attempts = 0, failed = -1;
        if (callersUnit) {
            fb::runUnitOfWork(*m_conn, [&](fb::Transaction &tr) {
                ++attempts;
                failed = provider->apply(ds, tr);
            });
        } else {
            failed = provider->apply(ds);
        }
        // holder is ended only after the apply returns; any failure on its side is then reported.
        holder.end();
        QVERIFY2(holder.failure().isEmpty(), qPrintable(holder.failure()));
        // After the rollback the row keeps 100, which matches what was read, so the typed 110 is
        // written.
        if (!commit) {
            QCOMPARE(failed, 0);
            QCOMPARE(account(1), QStringLiteral("Ana/500/110/10"));
            return;
        }
        QCOMPARE(failed, 1);
        QCOMPARE(reported, kChangedSinceRead + QStringLiteral("Saldo: era 100,00, agora é 101,00.") + kReadAgain);
        QCOMPARE(account(1), QStringLiteral("Ana/500/101/10"));
        QCOMPARE(ds.fieldByName(QStringLiteral("SALDO")).asMoney(), Money::fromUnits(101));
        // Nothing is left pending: the refused row was read again with 101.
        QCOMPARE(ds.changeCount(), 0);
        if (callersUnit)
            QCOMPARE(attempts, 2);
    }

    void freeSqlFindsRowsByAllOriginalValues()
    {
        Provider provider(*m_conn, QStringLiteral("SELECT A, B, C, D FROM LIVRE ORDER BY A, B"));
        // LIVRE has no key, so rows are found by every original value, a null included.
        provider.setLocate(Provider::Locate::ByAllValues);
        DataSet ds;
        provider.open(ds);
        QCOMPARE(ds.fieldByName(QStringLiteral("B")).kind(), FieldKind::Data);
        // (1,'x') and (1,'y') differ only in B; C is null in both
        QVERIFY(ds.locate(QStringLiteral("B"), {QStringLiteral("y")}));
        ds.edit();
        ds.fieldByName(QStringLiteral("C")).setValue(QVariant::fromValue(Money::fromUnits(5)));
        ds.post();
        ds.last();   // (2, null, 3.5, null)
        ds.deleteRecord();
        // The update must touch only the row with B = 'y', and the delete only the last row,
        // leaving two rows.
        QCOMPARE(provider.apply(ds), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT C FROM LIVRE WHERE B = 'y'")).value<Money>(), Money::fromUnits(5));
        QVERIFY(scalar(*m_other, QStringLiteral("SELECT C FROM LIVRE WHERE B = 'x'")).isNull());
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM LIVRE")).toInt(), 2);
    }

    void readOnlyAndEditDisabledProviders()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        // A read-only provider makes the dataset refuse both append and edit.
        provider->setReadOnly(true);
        DataSet ds;
        provider->open(ds);
        QVERIFY_THROWS_EXCEPTION(DataError, ds.append());
        QVERIFY_THROWS_EXCEPTION(DataError, ds.edit());

        provider->setReadOnly(false);
        // With modifications off, editing a stored row is refused, but delete and append still go.
        // The count stays 3: one row deleted, one added.
        provider->setModificationsAllowed(false);
        provider->open(ds);
        try {
            ds.edit();
            QFAIL("a stored row was put into edit");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("Modificações não são permitidas"));
        }
        ds.deleteRecord();
        ds.append();
        ds.fieldByName(QStringLiteral("ID")).setValue(30);
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Nova"));
        ds.post();
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).toInt(), 3);
    }

    void refreshReadsTheCurrentRowAgain()
    {
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        QVERIFY(ds.locate(QStringLiteral("ID"), {2}));
        m_other->execute(QStringLiteral("UPDATE PRODUTO SET NOME = 'Folha Nova', GRUPO_ID = 1 WHERE ID = 2"));
        // refreshRow reads the current row again, joined column included, so GRUPO_ID 1 now brings
        // group 1's name.
        provider->refreshRow(ds);
        QCOMPARE(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Folha Nova"));
        QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).asString(), QStringLiteral("Revistas"));
        QCOMPARE(ds.changeCount(), 0);
        ds.edit();
        ds.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("x"));
        ds.post();
        // A row with a pending change cannot be refreshed, so DataError is thrown.
        QVERIFY_THROWS_EXCEPTION(DataError, provider->refreshRow(ds));
    }

    // Written rows of a joined query are read back by their keys first, whatever the index
    // statistics say: here they were taken while the tables were empty, and a plan by them
    // starts from the small joined table and reads every product of each group for each batch.
    void writtenRowsAreReadBackByTheirKeysWhateverTheStatistics()
    {
        addManyProducts(*m_conn);
        Reconcile rec;
        auto provider = std::make_unique<Provider>(
            *m_conn, QStringLiteral("SELECT P.ID, P.CODIGO, P.NOME, P.GRUPO_ID, G.NOME AS GRUPO_NOME "
                                    "FROM PRODUTO AS P JOIN GRUPO G ON G.ID = P.GRUPO_ID WHERE P.ID < 0"));
        DataSet ds;
        provider->open(ds);
        constexpr int kWritten = 10;
        for (int i = 1; i <= kWritten; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("ID")).setValue(5000 + i);
            ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Nova %1").arg(i));
            // Odd i gives group 2 and even i gives group 1, matching the names checked below.
            ds.fieldByName(QStringLiteral("GRUPO_ID")).setValue(i % 2 + 1);
            ds.post();
        }
        const auto lidos = [this](const char *table) { return rowsRead(*m_other, m_conn->attachmentId(), table); };
        const QPair<qint64, qint64> produtos = lidos("PRODUTO"), grupos = lidos("GRUPO");
        QCOMPARE(provider->apply(ds), 0);
        // During the apply neither table may be scanned sequentially, and the products read by
        // index may number at most one per written row.
        QCOMPARE(lidos("GRUPO").first, grupos.first);
        QCOMPARE(lidos("PRODUTO").first, produtos.first);
        QVERIFY2(lidos("PRODUTO").second - produtos.second <= kWritten,
                 qPrintable(QStringLiteral("%1 products read").arg(lidos("PRODUTO").second - produtos.second)));
        // and they hold what the server stored, joined columns included
        ds.first();
        for (int i = 1; i <= kWritten; ++i, ds.next()) {
            QCOMPARE(ds.fieldByName(QStringLiteral("CODIGO")).asInteger(),
                     scalar(*m_other, QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE ID = ?"), {5000 + i}).toLongLong());
            QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).asString(),
                     i % 2 ? QStringLiteral("Jornais") : QStringLiteral("Revistas"));
        }
    }

    // However many rows an apply writes, they are read back through statements made for a few
    // batch sizes, each batch filled up to its size: the connection caches a handful of texts,
    // not one for every number of rows, and every row holds what the server stored.
    void rowsReadBackThroughFewStatements()
    {
        addManyProducts(*m_conn);
        Reconcile rec;
        auto provider = makeProvider(&rec);
        DataSet ds;
        provider->open(ds);
        Field &grupo = ds.fieldByName(QStringLiteral("GRUPO_ID"));
        const qsizetype cached = m_conn->preparedStatementCount();
        // The row counts sit around the read-back's batch sizes. Each apply turns GRUPO_ID between
        // 1 and 2 on the first rows.
        for (const int rows : {1, 2, 3, 5, 17, 64, 65, 201, 250}) {
            ds.first();
            for (int i = 0; i < rows; ++i, ds.next()) {
                ds.edit();
                // 3 minus the value swaps 1 and 2.
                grupo.setValue(3 - grupo.asInteger());
                ds.post();
            }
            QCOMPARE(provider->apply(ds), 0);
            ds.first();
            for (int i = 0; i < rows; ++i, ds.next())
                QCOMPARE(ds.fieldByName(QStringLiteral("GRUPO_NOME")).asString(),
                         grupo.asInteger() == 1 ? QStringLiteral("Revistas") : QStringLiteral("Jornais"));
        }
        QCOMPARE(rec.calls, 0);
        // one update, and the read-back's batches of 1, 4, 16, 64 and 200 keys
        QVERIFY2(m_conn->preparedStatementCount() - cached <= 6,
                 qPrintable(QString::number(m_conn->preparedStatementCount() - cached)));
    }

    // ---- reading in slices ----

    // The transactions the provider's connection holds open (a read going on holds one).
    qint64 openTransactions()
    {
        return scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?"),
                      {m_conn->attachmentId()})
            .toLongLong();
    }

    std::unique_ptr<Provider> slicedProvider(Reconcile *reconcile)
    {
        addManyProducts(*m_conn);
        auto p = makeProvider(reconcile);
        p->setSlice(kSlice, 600000);   // slices by rows only
        return p;
    }

    void slicedReadGivesTheRowsOfAReadAtOnce()
    {
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        DataSet atOnce;
        provider->open(atOnce);

        DataSet sliced;
        provider->openInSlices(sliced);
        // openInSlices returns with the first slice read and leaves the rest to the event loop.
        // The read's transaction stays open until then.
        QCOMPARE(sliced.rowCount(), kSlice);
        QVERIFY(sliced.isLoading());
        QCOMPARE(sliced.recNo(), 0);
        QCOMPARE(openTransactions(), 1);

        QSignalSpy resets(&sliced, &DataSet::reset);
        QSignalSpy appended(&sliced, &DataSet::rowsAppended);
        QSignalSpy finished(&sliced, &DataSet::loadFinished);
        QVERIFY(readOn(sliced));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(finished.count(), 1);
        // each slice follows the one before, none larger than asked
        int next = kSlice;
        // Each slice must start where the one before ended, plus one. Ending at 3003 shows that no
        // row was skipped or read twice.
        for (const QList<QVariant> &a : std::as_const(appended)) {
            QCOMPARE(a[0].toInt(), next);
            QVERIFY(a[1].toInt() - a[0].toInt() < kSlice);
            next = a[1].toInt() + 1;
        }
        QCOMPARE(next, kManyRows);
        QCOMPARE(allRows(sliced), allRows(atOnce));
        QCOMPARE(sliced.recNo(), 0);
        // Once the last slice is read the transaction is closed, and the current record never
        // moved from the first row.
        QCOMPARE(openTransactions(), 0);

        // a result that fits in the first slice is read at once
        provider->setSql(kQuery + QStringLiteral("WHERE P.ID <= 3 ORDER BY P.ID"));
        provider->openInSlices(sliced);
        QVERIFY(!sliced.isLoading());
        QCOMPARE(sliced.rowCount(), 3);
        QCOMPARE(openTransactions(), 0);
    }

    // A read handed a transaction that already read reads in it, so both see one snapshot, and
    // ends it; read in slices or, for a sorted dataset, at once.
    void slicedReadRunsInTheTransactionHandedOver_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("in slices") << false;
        QTest::newRow("sorted, at once") << true;
    }

    void slicedReadRunsInTheTransactionHandedOver()
    {
        QFETCH(bool, sorted);
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        DataSet ds;
        if (sorted) {
            provider->open(ds);
            ds.setIndexFieldNames(QStringLiteral("NOME"));
        }
        // The snapshot reads the count before m_other inserts 9001, so its view predates that row.
        auto snapshot = std::make_unique<fb::Transaction>(*m_conn, fb::Transaction::Access::Snapshot);
        QCOMPARE(scalar(*m_conn, QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).toInt(), kManyRows);
        fb::QueryResult seen;
        fb::Statement(*m_conn, QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).fetch(*snapshot, seen);
        m_other->execute(QStringLiteral("INSERT INTO PRODUTO (ID, NOME) VALUES (9001, 'depois')"));
        // The transaction is moved in. The read uses its snapshot and ends it.
        provider->openInSlices(ds, std::move(snapshot));
        QVERIFY(readOn(ds));
        QCOMPARE(ds.rowCount(), kManyRows);
        QVERIFY(!ds.locate(QStringLiteral("ID"), {9001}));
        QCOMPARE(openTransactions(), 0);
        // A read given no transaction starts a new one and sees the new row.
        provider->openInSlices(ds);
        QVERIFY(readOn(ds));
        QCOMPARE(ds.rowCount(), kManyRows + 1);
    }

    // A text read for the first time is prepared in the transaction that reads its rows: the
    // read starts one transaction, not one to prepare and another to read.
    void slicedReadPreparesInItsOwnReadTransaction_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("own transaction") << false;
        QTest::newRow("transaction handed over") << true;
    }

    void slicedReadPreparesInItsOwnReadTransaction()
    {
        QFETCH(bool, handedOver);
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        const QString current = QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
        // The lambda keeps the last transaction number seen. Each call returns how many
        // transactions began since, leaving out the one its own query started.
        auto started = [&, last = scalar(*m_conn, current).toLongLong()]() mutable {
            const qint64 now = scalar(*m_conn, current).toLongLong();
            const qint64 between = now - last - 1;   // the query asking is one of them
            last = now;
            return between;
        };
        DataSet ds;
        for (const QString &where : {QStringLiteral("WHERE P.ID <= 3 ORDER BY P.ID"), QStringLiteral("ORDER BY P.ID")}) {
            provider->setSql(kQuery + where);
            const qsizetype cached = m_conn->preparedStatementCount();
            for (int run = 0; run < 2; ++run) {
                started();
                if (handedOver)
                    provider->openInSlices(ds, std::make_unique<fb::Transaction>(*m_conn, fb::Transaction::Access::ReadOnly));
                else
                    provider->openInSlices(ds);
                QVERIFY(readOn(ds));
                QCOMPARE(ds.rowCount(), where.startsWith(QLatin1String("WHERE")) ? 3 : kManyRows);
                // Exactly one transaction per read, whether the text was just prepared or already
                // cached.
                QCOMPARE(started(), 1);
                QCOMPARE(openTransactions(), 0);
            }
            // Two runs of the same text leave one more prepared statement, because the second run
            // reuses the first one's.
            QCOMPARE(m_conn->preparedStatementCount() - cached, 1);
        }
    }

    void everyRowOperationReadsTheRestFirst_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"record count", "locate", "locate by key", "sort", "last", "walk to eof", "apply", "clone",
                               "export"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    void everyRowOperationReadsTheRestFirst()
    {
        QFETCH(QString, operation);
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        DataSet ds;
        provider->openInSlices(ds);
        QVERIFY(ds.isLoading());
        Field &id = ds.fieldByName(QStringLiteral("ID"));
        Field &nome = ds.fieldByName(QStringLiteral("NOME"));

        // Each of these operations needs every row, so it must read the remaining slices before it
        // acts. The checks after the branch confirm that the read finished.
        if (operation == u"record count") {
            QCOMPARE(ds.recordCount(), kManyRows);
        } else if (operation == u"locate") {
            QVERIFY(ds.locate(QStringLiteral("ID"), {3000}));
            QCOMPARE(id.asInteger(), 3000);
        } else if (operation == u"locate by key") {
            QVERIFY(ds.locateByKey(QStringLiteral("ID"), 3000));
            QCOMPARE(id.asInteger(), 3000);
        } else if (operation == u"sort") {
            ds.setIndexFieldNames(QStringLiteral("NOME"));
            ds.first();
            QCOMPARE(nome.asString(), scalar(*m_other, QStringLiteral("SELECT MIN(NOME) FROM PRODUTO")).toString());
            ds.last();
            QCOMPARE(nome.asString(), scalar(*m_other, QStringLiteral("SELECT MAX(NOME) FROM PRODUTO")).toString());
        } else if (operation == u"last") {
            ds.last();
            QCOMPARE(id.asInteger(), kManyRows);
        } else if (operation == u"walk to eof") {
            int walked = 0;
            for (ds.first(); !ds.eof(); ds.next())
                ++walked;
            QCOMPARE(walked, kManyRows);
        } else if (operation == u"apply") {
            ds.setRecNo(10);
            ds.edit();
            nome.setValue(QStringLiteral("Aplicado"));
            ds.post();
            QCOMPARE(provider->apply(ds), 0);
            QCOMPARE(scalar(*m_other, QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = 11")).toString(),
                     QStringLiteral("Aplicado"));
            QCOMPARE(ds.changeCount(), 0);
        } else if (operation == u"clone") {
            QCOMPARE(ds.clone()->rowCount(), kManyRows);
        } else if (operation == u"export") {
            QCOMPARE(linhasCadastro(ds, QLatin1Char(';')).size(), kManyRows + 1);   // the titles first
        }
        QVERIFY(!ds.isLoading());
        QCOMPARE(ds.rowCount(), kManyRows);
        QCOMPARE(openTransactions(), 0);
        turnEventLoop();   // nothing more comes
        QCOMPARE(ds.rowCount(), kManyRows);
    }

    void editWhileReadingIsKept()
    {
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        DataSet ds;
        provider->openInSlices(ds);
        // Row 50 is put into edit while slices are still arriving.
        ds.setRecNo(50);
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Editado"));
        QVERIFY(readOn(ds));   // the rest arrives while the row is being edited
        QVERIFY(ds.isEditing());
        QCOMPARE(ds.recNo(), 50);
        ds.post();
        QCOMPARE(ds.rowCount(), kManyRows);
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.valueAt(50, ds.fieldByName(QStringLiteral("NOME")).index()).toString(), QStringLiteral("Editado"));
        // The rows after the edited one came in order: position 51 holds id 52.
        QCOMPARE(ds.valueAt(51, ds.fieldByName(QStringLiteral("ID")).index()).toInt(), 52);

        // an edit posted between slices, and a deletion, are kept too
        provider->openInSlices(ds);
        ds.setRecNo(20);
        ds.edit();
        ds.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("entre partes"));
        ds.post();
        ds.setRecNo(30);
        // Deleting the row at position 30, id 31, between slices leaves 3002 rows and a second
        // pending change.
        ds.deleteRecord();
        QVERIFY(readOn(ds));
        QCOMPARE(ds.rowCount(), kManyRows - 1);
        QCOMPARE(ds.changeCount(), 2);
        QCOMPARE(provider->apply(ds), 0);
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT OBS FROM PRODUTO WHERE ID = 21")).toString(),
                 QStringLiteral("entre partes"));
        QCOMPARE(scalar(*m_other, QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE ID = 31")).toInt(), 0);
    }

    void closeOrNewReadStopsTheRead_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"close", "new read", "dataset gone", "stop"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void closeOrNewReadStopsTheRead()
    {
        QFETCH(QString, how);
        Reconcile rec;
        auto provider = slicedProvider(&rec);
        auto ds = std::make_unique<DataSet>();
        provider->openInSlices(*ds);
        QVERIFY(ds->isLoading());
        QCOMPARE(openTransactions(), 1);

        // The first slice's rows are expected to stay, unless the read is closed or replaced by
        // another.
        int expected = kSlice;
        if (how == u"close") {
            ds->close();
            expected = 0;
        } else if (how == u"new read") {
            provider->setSql(kQuery + QStringLiteral("WHERE P.ID <= 3 ORDER BY P.ID"));
            provider->openInSlices(*ds);
            expected = 3;
        } else if (how == u"dataset gone") {
            // Destroying the dataset partway through the read must still end the transaction and
            // the slices.
            ds.reset();
        } else {
            ds->stopLoading();   // the rows read stay
        }
        // However the read stopped, the provider's attachment holds no transaction.
        QCOMPARE(openTransactions(), 0);
        turnEventLoop();   // no slice left to run
        if (ds) {
            QVERIFY(!ds->isLoading());
            QCOMPARE(ds->rowCount(), expected);
        }
    }

    void failureWhileReadingKeepsTheRowsRead()
    {
        addManyProducts(*m_conn);
        // Records the message boxes shown, so the test can check the box the failure raises.
        test::ScriptedMessages boxes;
        // the natural order: the 2000th row divides by zero
        Provider provider(*m_conn, QStringLiteral("SELECT ID, 1000 / (ID - 2000) AS Q FROM PRODUTO"));
        provider.setSlice(kSlice, 600000);
        DataSet ds;
        provider.openInSlices(ds);
        QVERIFY(ds.isLoading());
        QVERIFY(readOn(ds));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().icon, Messages::Icon::Error);
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("divide by zero")),
                 qPrintable(boxes.shown.first().text));
        // At least one slice arrived before the failing row, and rows from the failure on are
        // missing.
        QVERIFY(ds.rowCount() >= kSlice);
        QVERIFY(ds.rowCount() < 2000);
        QCOMPARE(ds.valueAt(ds.rowCount() - 1, 0).toInt(), ds.rowCount());   // every row before the failure, in order
        QCOMPARE(openTransactions(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
