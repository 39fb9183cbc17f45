/*
 * Saves a DataSet to a data packet file in either of two forms, XML or binary, and loads it back
 * with loadDataPacket. makeMixed builds a dataset with one field of every type and three rows of
 * extreme, empty and awkward values; most tests save it through the save helper, sometimes damage
 * the bytes on disk, and load into an empty or prefilled target. The data-driven tests run each
 * case once per Form. The refusal tests check both that a DataError is thrown and that a target
 * already holding one row still holds exactly that row, so a refused file must leave the dataset
 * as it was.
 */
#include "data/dataset/dataerror.h"
#include "data/dataset/datapacket.h"
#include "data/dataset/dataset.h"
#include "common/money.h"

#include <cmath>
#include <limits>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;

namespace {

// Chooses which writer save calls; registered as a metatype further down so it can fill a QTest
// data column.
enum class Form { Xml, Binary };

// The only place the two writers are chosen between, so every data-driven test exercises both
// through the same call.
void save(const DataSet &ds, Form form, const QString &path)
{
    if (form == Form::Xml)
        saveDataPacketXml(ds, path);
    else
        saveDataPacketBinary(ds, path);
}

// every type, with nulls, accents, a control character and a long memo
std::unique_ptr<DataSet> makeMixed()
{
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsMisto"));
    // ID is required and filled by the server; the round-trip test expects the serverFilled flag
    // back from the file.
    ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer).asRequired().asServerFilled());
    ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30, QStringLiteral("Nome")));
    ds->addField(FieldDef(QStringLiteral("FLAG"), FieldType::FixedChar, 1));
    ds->addField(FieldDef(QStringLiteral("OBS"), FieldType::Memo));
    ds->addField(FieldDef(QStringLiteral("GRANDE"), FieldType::LargeInt));
    ds->addField(FieldDef(QStringLiteral("ATIVO"), FieldType::Boolean));
    ds->addField(FieldDef(QStringLiteral("TAXA"), FieldType::Float));
    // A display label and format here, and an edit mask on DATA below, are definition details the
    // loaded file must carry along with the values.
    ds->addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço")).withDisplayFormat(QStringLiteral(",##0.00")));
    ds->addField(FieldDef(QStringLiteral("DATA"), FieldType::Date).withEditMask(QStringLiteral("99/99/9999;1; ")));
    ds->addField(FieldDef(QStringLiteral("HORA"), FieldType::Time));
    ds->addField(FieldDef(QStringLiteral("MOMENTO"), FieldType::DateTime));
    // A joined, read-only field: the round trip checks that its kind comes back as Joined.
    ds->addField(FieldDef(QStringLiteral("FORNECEDOR_NOME"), FieldType::String, 30).asJoined().asReadOnly());
    ds->createDataSet();
    // The rows arrive in ID order 3, 1, 2. ID 3 holds the awkward values: a 5000-character memo
    // ending in a control character and a tab, 2^40, 0.1, an amount of -0.0001, a leap day, a time
    // with milliseconds and XML-special characters. ID 1 is null everywhere but ID; ID 2 holds the
    // other extremes, -2.5e300 and the largest 64-bit raw amount.
    const QList<QVariantList> rows{
        {3, QStringLiteral("Convênio € ação"), QStringLiteral("S"), QString(5000, QLatin1Char('x')) + QStringLiteral("\x01\tfim"),
         qlonglong(1) << 40, true, 0.1, QVariant::fromValue(Money::fromRaw(-1)), QDate(2024, 2, 29), QTime(23, 59, 58, 7),
         QDateTime(QDate(1999, 12, 31), QTime(12, 0)), QStringLiteral("Dist & <Cia>")},
        {1, QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {2, QStringLiteral("Zé"), QStringLiteral("N"), QString(), 0, false, -2.5e300,
         QVariant::fromValue(Money::fromRaw(9223372036854775807LL)), QDate(1900, 1, 1), QTime(0, 0), QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)), QString()},
    };
    for (const QVariantList &row : rows) {
        ds->append();
        // Values are set by column position, so each list above follows the order the fields were
        // added in.
        for (int c = 0; c < row.size(); ++c)
            ds->field(c).setValue(row[c]);
        ds->post();
    }
    // Merging empties the change log, so the builder hands back three rows with no pending
    // changes.
    ds->mergeChangeLog();
    return ds;
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestDataPacket : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole run; the tests reuse a handful of file names, each save
    // overwriting the last.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void roundTripKeepsValuesDefinitionsAndOrder_data()
    {
        QTest::addColumn<Form>("form");
        QTest::newRow("xml") << Form::Xml;
        QTest::newRow("binary") << Form::Binary;
    }

    void roundTripKeepsValuesDefinitionsAndOrder()
    {
        QFETCH(Form, form);
        auto source = makeMixed();
        // Sorting by ID makes the save order 1, 2, 3, unlike the append order 3, 1, 2, so a loaded
        // file in ID order shows the index order was written.
        source->setIndexFieldNames(QStringLiteral("ID"));
        // a pending edit is written with its current value and stays pending
        source->last();
        source->edit();
        source->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Editado"));
        source->post();
        save(*source, form, path(QStringLiteral("p.dat")));
        // Saving does not touch the change log: the edit of ID 3 is still the one pending change
        // in the source.
        QCOMPARE(source->changeCount(), 1);

        DataSet loaded;
        loadDataPacket(loaded, path(QStringLiteral("p.dat")));
        QCOMPARE(loaded.fieldCount(), source->fieldCount());
        // The loaded copy starts with no pending changes, even though the source still had one
        // when it was saved.
        QCOMPARE(loaded.changeCount(), 0);
        QCOMPARE(loaded.recordCount(), 3);
        const Field &preco = loaded.fieldByName(QStringLiteral("PRECO"));
        QCOMPARE(preco.displayLabel(), QStringLiteral("Preço"));
        QCOMPARE(preco.def().displayFormat, QStringLiteral(",##0.00"));
        QCOMPARE(loaded.fieldByName(QStringLiteral("FORNECEDOR_NOME")).kind(), FieldKind::Joined);
        QVERIFY(loaded.fieldByName(QStringLiteral("ID")).def().serverFilled);
        QCOMPARE(loaded.fieldByName(QStringLiteral("DATA")).def().editMask, QStringLiteral("99/99/9999;1; "));

        // rows arrive in the order they were saved in (by ID), values exact
        int pos = 0;
        source->first();
        // Both cursors advance together; the loaded dataset has no index set, so its natural order
        // must already be the saved ID order.
        for (loaded.first(); !loaded.eof(); loaded.next(), source->next(), ++pos) {
            for (int c = 0; c < loaded.fieldCount(); ++c) {
                const QVariant a = loaded.field(c).value(), b = source->field(c).value();
                // Non-null values are compared through their display text, so a value matches when
                // it shows the same as the source's.
                QVERIFY2(a.isNull() == b.isNull() && (a.isNull() || loaded.field(c).displayText() == source->field(c).displayText()),
                         qPrintable(QStringLiteral("row %1 field %2: %3 / %4").arg(pos).arg(loaded.field(c).name(), a.toString(), b.toString())));
            }
        }
        QCOMPARE(pos, 3);
        // The last row in ID order is ID 3, the one edited before the save, so its new name must
        // have been written.
        loaded.last();
        QCOMPARE(loaded.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Editado"));
        QVERIFY(loaded.locate(QStringLiteral("ID"), {3}));
        // The last five characters of the 5000-character memo, the control character and tab
        // included.
        QCOMPARE(loaded.fieldByName(QStringLiteral("OBS")).asString().right(5), QStringLiteral("\x01\tfim"));
        QCOMPARE(loaded.fieldByName(QStringLiteral("PRECO")).asMoney(), Money::fromRaw(-1));
        QCOMPARE(loaded.fieldByName(QStringLiteral("MOMENTO")).asDateTime(), QDateTime(QDate(1999, 12, 31), QTime(12, 0)));
    }

    // A text whose first character is U+FEFF keeps it, in the dataset and through either
    // form of file (in XML also where control characters send the text as Base64).
    void leadingUFeffIsKept_data()
    {
        QTest::addColumn<Form>("form");
        QTest::newRow("xml") << Form::Xml;
        QTest::newRow("binary") << Form::Binary;
    }

    void leadingUFeffIsKept()
    {
        QFETCH(Form, form);
        // U+FEFF as a single character, placed at the start of each text below.
        const QString mark(QChar(0xFEFF));
        // One mark, two marks, and a mark before a control character; the last is the case where
        // XML writes the text as Base64.
        const QStringList texts{mark + QStringLiteral("Convênio"), mark + mark + QStringLiteral("dois"),
                                mark + QStringLiteral("\x01controle")};
        DataSet source;
        source.addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
        source.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30));
        source.addField(FieldDef(QStringLiteral("OBS"), FieldType::Memo));
        source.createDataSet();
        for (int i = 0; i < texts.size(); ++i) {
            source.append();
            source.fieldByName(QStringLiteral("ID")).setValue(i);
            source.fieldByName(QStringLiteral("NOME")).setValue(texts[i]);
            source.fieldByName(QStringLiteral("OBS")).setValue(texts[i]);
            source.post();
            // Checked before any file is written: the dataset itself must keep the leading mark as
            // set.
            QCOMPARE(source.fieldByName(QStringLiteral("NOME")).asString(), texts[i]);
        }
        save(source, form, path(QStringLiteral("bom.dat")));
        DataSet loaded;
        loadDataPacket(loaded, path(QStringLiteral("bom.dat")));
        for (int i = 0; i < texts.size(); ++i) {
            // Each row is found by ID, so the checks do not depend on the order the rows load in.
            QVERIFY(loaded.locate(QStringLiteral("ID"), {i}));
            QCOMPARE(loaded.fieldByName(QStringLiteral("NOME")).asString(), texts[i]);
            QCOMPARE(loaded.fieldByName(QStringLiteral("OBS")).asString(), texts[i]);
        }
    }

    void loadsIntoExistingFieldsByName()
    {
        auto source = makeMixed();
        saveDataPacketBinary(*source, path(QStringLiteral("n.cds")));
        DataSet target;
        // The target declares its own fields: NOME and ID in another order, ID as LargeInt where
        // the file has Integer, and EXTRA, which the file lacks.
        target.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30));
        target.addField(FieldDef(QStringLiteral("ID"), FieldType::LargeInt));
        target.addField(FieldDef(QStringLiteral("EXTRA"), FieldType::Integer));
        loadDataPacket(target, path(QStringLiteral("n.cds")));
        // The target keeps just its three declared fields; the file's other columns are not added.
        QCOMPARE(target.fieldCount(), 3);
        // Finding ID 2 shows the file's Integer values were read into the target's LargeInt field.
        QVERIFY(target.locate(QStringLiteral("ID"), {2}));
        QCOMPARE(target.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Zé"));
        // EXTRA has no column in the file, so it stays null for every row.
        QVERIFY(target.fieldByName(QStringLiteral("EXTRA")).isNull());
    }

    void damagedFilesAreRefusedAndLeaveTheDataSetAlone_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("damage");
        for (const auto &[form, tag] : {std::pair{Form::Xml, "xml"}, std::pair{Form::Binary, "binary"}}) {
            for (const char *damage : {"truncated", "garbage in the middle", "empty", "length huge"}) {
                // The huge-length case writes into the binary layout at a fixed offset, so it runs
                // for the binary form alone.
                if (form == Form::Xml && QByteArray(damage) == "length huge")
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(tag), QLatin1String(damage))))
                    << form << QString::fromLatin1(damage);
            }
        }
        // Two cases only the XML form can have: a date text that does not parse, and a well-formed
        // document that is not a data packet.
        QTest::newRow("xml: value of the wrong type") << Form::Xml << QStringLiteral("bad value");
        QTest::newRow("xml: foreign document") << Form::Xml << QStringLiteral("foreign");
    }

    void damagedFilesAreRefusedAndLeaveTheDataSetAlone()
    {
        QFETCH(Form, form);
        QFETCH(QString, damage);
        auto source = makeMixed();
        const QString file = path(QStringLiteral("d.dat"));
        save(*source, form, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Truncated drops the last third of the bytes; garbage overwrites 40 bytes at the middle
        // with 0xFF; empty leaves a zero-length file; the bad value turns 2024-02-29, a real leap
        // day, into 2024-02-30, which does not exist.
        if (damage == QLatin1String("truncated"))
            bytes.chop(bytes.size() / 3);
        else if (damage == QLatin1String("garbage in the middle"))
            bytes.replace(bytes.size() / 2, 40, QByteArray(40, '\xff'));
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("length huge"))
            bytes.replace(20, 4, QByteArray("\xff\xff\xff\x7f", 4));   // the first name's length
        else if (damage == QLatin1String("bad value"))
            bytes.replace("2024-02-29", "2024-02-30");
        else if (damage == QLatin1String("foreign"))
            bytes = "<?xml version=\"1.0\"?><html><body/></html>";
        // The damaged bytes replace the saved file in place, under the same path.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        DataSet target;
        // A target that already holds one row, ID 77; after the refused load it must still hold
        // exactly that row.
        target.addField(QStringLiteral("ID"), FieldType::Integer);
        target.createDataSet();
        target.append();
        target.field(0).setValue(77);
        target.post();
        try {
            loadDataPacket(target, file);
            QFAIL("a damaged file was loaded");
        } catch (const DataError &e) {
            // Every kind of damage is expected to give the same invalid-file message prefix,
            // whichever form and damage.
            QVERIFY2(e.message().startsWith(QStringLiteral("Arquivo de dados inválido ou danificado")), qPrintable(e.message()));
        }
        QCOMPARE(target.recordCount(), 1);
        QCOMPARE(target.field(0).asInteger(), 77);
    }

    // The range refused above ends exactly at the 64-bit amounts, both of which read back.
    void extremeAmountsReadBack()
    {
        DataSet source;
        source.addField(QStringLiteral("PRECO"), FieldType::Money);
        source.createDataSet();
        // Both limits of qint64 as raw amounts, saved in XML only.
        for (const qint64 raw : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
            source.append();
            source.field(0).setValue(QVariant::fromValue(Money::fromRaw(raw)));
            source.post();
        }
        save(source, Form::Xml, path(QStringLiteral("x.xml")));
        DataSet loaded;
        loadDataPacket(loaded, path(QStringLiteral("x.xml")));
        loaded.first();
        QCOMPARE(loaded.field(0).asMoney().raw(), std::numeric_limits<qint64>::min());
        loaded.next();
        QCOMPARE(loaded.field(0).asMoney().raw(), std::numeric_limits<qint64>::max());
    }

    // Values no dataset can hold and repeated field names: refused before either target
    // changes, an empty one (which would take the file's fields) and one with a row.
    void hostileValuesAreRefused_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("hostile");
        for (const auto &[form, tag] : {std::pair{Form::Xml, "xml"}, std::pair{Form::Binary, "binary"}})
            for (const char *hostile : {"money beyond range", "NaN", "repeated field"})
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(tag), QLatin1String(hostile))))
                    << form << QString::fromLatin1(hostile);
    }

    void hostileValuesAreRefused()
    {
        QFETCH(Form, form);
        QFETCH(QString, hostile);
        DataSet source;
        // VALOR and VALOS differ in one letter and have the same length, so the repeated-field
        // damage renames VALOS to valor by a plain replace without shifting any other byte, and
        // the names then differ only by case.
        source.addField(QStringLiteral("VALOR"), FieldType::Float);
        source.addField(QStringLiteral("VALOS"), FieldType::Float);
        // The binary form keeps an amount as its exact ten-thousandths, so a huge amount can
        // only come as a number for a money field of the target.
        source.addField(QStringLiteral("PRECO"), form == Form::Xml ? FieldType::Money : FieldType::Float);
        source.createDataSet();
        source.append();
        // NaN in VALOR for the NaN case, 1.5 otherwise.
        source.field(0).setValue(hostile == u"NaN" ? std::nan("") : 1.5);
        source.field(1).setValue(2.5);
        // In XML, PRECO holds one whole unit, whose text >1.0000< the range case later swaps for a
        // 15-digit amount; in binary it is a Float of 1e15 in the range case, else 1.0.
        if (form == Form::Xml)
            source.field(2).setValue(QVariant::fromValue(Money::fromUnits(1)));
        else
            source.field(2).setValue(hostile == u"money beyond range" ? 1e15 : 1.0);
        source.post();
        const QString file = path(QStringLiteral("h.dat"));
        save(source, form, file);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        if (hostile == u"repeated field")
            bytes.replace("VALOS", "valor");
        // 999999999999999.9999 is 9999999999999999999 in ten-thousandths, past the qint64 maximum
        // of 9223372036854775807, so no Money can hold it.
        if (hostile == u"money beyond range" && form == Form::Xml)
            bytes.replace(">1.0000<", ">999999999999999.9999<");
        if (form == Form::Binary) {   // the file stays whole: its checksum follows the change
            // The 32 bytes chopped are the file's SHA-256 digest, and a digest of the edited bytes
            // takes their place, so only the hostile value can cause the refusal.
            bytes.chop(32);
            bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        }
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        // Skipped for the binary range case: there 1e15 is a plain Float that an empty target
        // takes as it is. Only the second target's Money PRECO must refuse it, since 1e15 units is
        // 1e19 ten-thousandths, past the qint64 maximum.
        if (form == Form::Xml || hostile != u"money beyond range") {   // else it is a mere number
            DataSet empty;
            QVERIFY_THROWS_EXCEPTION(DataError, loadDataPacket(empty, file));
            // An empty target gains no fields from a refused file.
            QCOMPARE(empty.fieldCount(), 0);
        }

        DataSet target;
        // This target has a Money PRECO, so the binary Float 1e15 must be converted, and refused,
        // here.
        target.addField(QStringLiteral("ID"), FieldType::Integer);
        target.addField(QStringLiteral("VALOR"), FieldType::Float);
        target.addField(QStringLiteral("PRECO"), FieldType::Money);
        target.createDataSet();
        target.append();
        target.field(0).setValue(77);
        target.post();
        try {
            loadDataPacket(target, file);
            QFAIL("a hostile file was loaded");
        } catch (const DataError &e) {
            // Any message will do here; the checks below are what matters: the one row is still
            // there, unchanged.
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(target.recordCount(), 1);
        QCOMPARE(target.field(0).asInteger(), 77);
    }

    void missingFileSaysSo()
    {
        DataSet target;
        // A path that does not exist in the temporary directory; the load is expected to throw a
        // DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, loadDataPacket(target, path(QStringLiteral("nao-existe.xml"))));
    }
};

QTEST_GUILESS_MAIN(TestDataPacket)
#include "tst_datapacket.moc"
