/*
 * Tests the in-memory DataSet: fields and the handles that find them by name, value conversion on
 * write, whole-row appenders, the change log and its undo, calculated fields and hooks, sort
 * indexes, bookmarks, clone cursors that share rows but keep their own position and order, view
 * notifications and search by key. Most tests build a register with makeRegister and fill it with
 * addRow, which posts each row as a pending insert, then often call mergeChangeLog to start from
 * rows with no changes. Three data-driven tests share one table of values. The larger tests
 * compare the dataset with a reference they compute themselves, a stable_sort with the same
 * comparison or a walk by locate, over pseudo-random rows from a fixed seed, so every run sees the
 * same data.
 */
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldhandle.h"
#include "data/dataset/fieldvalue.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cstddef>
#include <new>
#include <numeric>
#include <vector>
#include <QtTest>

using namespace velto;

// Registered so an IndexDef can be a QTest data column in sortsBySeveralFields.
Q_DECLARE_METATYPE(velto::IndexDef)

namespace {

// A small register: ID, CODIGO, NOME(20), PRECO money, and a calculated DOBRO = 2 * PRECO.
std::unique_ptr<DataSet> makeRegister()
{
    // The name is given explicitly; the other datasets in this document are mostly made without
    // one.
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsTeste"));
    ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer).asRequired().asServerFilled());
    ds->addField(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código"));
    ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 20, QStringLiteral("Nome")).asRequired());
    ds->addField(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço"));
    // DOBRO is not typed by the user; the onCalcFields hook below fills it each time the dataset
    // calculates.
    ds->addField(FieldDef(QStringLiteral("DOBRO"), FieldType::Money).asCalculated());
    // Doubles PRECO: a PRECO of raw 12345 gives a DOBRO of raw 24690.
    ds->onCalcFields = [](DataSet &d) {
        d.fieldByName(QStringLiteral("DOBRO")).setValue(QVariant::fromValue(d.fieldByName(QStringLiteral("PRECO")).asMoney() * 2));
    };
    ds->createDataSet();
    return ds;
}

// Appends and posts one row, so on a fresh register each call leaves one pending insert; precoRaw
// is in ten-thousandths and defaults to zero.
void addRow(DataSet &ds, int id, int codigo, const QString &nome, qint64 precoRaw = 0)
{
    ds.append();
    ds.fieldByName(QStringLiteral("ID")).setValue(id);
    ds.fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
    ds.fieldByName(QStringLiteral("NOME")).setValue(nome);
    ds.fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromRaw(precoRaw)));
    ds.post();
}

// Walks from first to eof and leaves the cursor at the end; a caller that needs a position
// afterwards has to move there itself.
QStringList names(DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("NOME")).asString();
    return out;
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    // A field named in the code is the field of that name, whatever was found for the same
    // text before the fields changed, in any case of letters.
    void fieldsNamedInTheCodeAfterTheFieldsChange()
    {
        DataSet ds;
        ds.addField(QStringLiteral("A"), FieldType::Integer);
        ds.addField(QStringLiteral("B"), FieldType::String, 10);
        // One pointer is reused for every lookup below, so each result has to follow the current
        // fields rather than an earlier lookup of the same text.
        const char *nome = "B";
        // a handle, kept across the changes as a grid's colour hook keeps it
        const FieldHandle b{QLatin1StringView("B")}, c{QLatin1StringView("C")};
        // Looked up twice in a row: the second lookup of the same text must give the same field as
        // the first.
        QCOMPARE(ds.fieldByName(QLatin1String(nome)).index(), 1);
        QCOMPARE(ds.fieldByName(QLatin1String(nome)).index(), 1);
        QCOMPARE(&b.get(ds), &ds.field(1));
        QVERIFY(!c.find(ds));
        // After clearFields and re-adding in the opposite order, B is at 0 and A at 1, so the
        // earlier index 1 for B would now be wrong.
        ds.clearFields();
        ds.addField(QStringLiteral("B"), FieldType::String, 10);
        ds.addField(QStringLiteral("A"), FieldType::Integer);
        QCOMPARE(ds.fieldByName(QLatin1String(nome)).index(), 0);
        // A lower-case name finds the field A.
        QCOMPARE(ds.fieldByName(QLatin1String("a")).index(), 1);
        QVERIFY(!ds.findField(QLatin1String("C")));
        // A missing name: findField returns null where fieldByName throws a DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, ds.fieldByName(QLatin1String("C")));
        QCOMPARE(&b.get(ds), &ds.field(0));
        // Likewise for the handle: get throws where find returns null, until C is added below.
        QVERIFY_THROWS_EXCEPTION(DataError, c.get(ds));
        ds.addField(QStringLiteral("C"), FieldType::Integer);
        QCOMPARE(c.find(ds), &ds.field(2));

        // a cursor that takes another dataset's fields
        DataSet source;
        source.addField(QStringLiteral("C"), FieldType::Integer);
        source.addField(QStringLiteral("B"), FieldType::String, 10);
        source.addField(QStringLiteral("A"), FieldType::Integer);
        source.createDataSet();
        ds.createDataSet();
        // cloneCursor takes source's fields C, B, A, so B moves to index 1 and C to 0.
        ds.cloneCursor(source);
        QCOMPARE(ds.fieldByName(QLatin1String(nome)).index(), 1);
        QCOMPARE(ds.fieldByName(QLatin1String("C")).index(), 0);
        QCOMPARE(&b.get(ds), &ds.field(1));
        QCOMPARE(c.find(ds), &ds.field(0));
        // one handle over two datasets in turn
        QCOMPARE(&b.get(source), &source.field(1));
        // A third dataset with B alone: the same handle finds it at index 0 there.
        DataSet other;
        other.addField(QStringLiteral("B"), FieldType::String, 10);
        QCOMPARE(&b.get(other), &other.field(0));
        QVERIFY(!c.find(other));
    }

    // A handle kept while datasets come and go finds its field again on a new dataset made
    // where an old one stood, given as many fields in another order, and writes that field.
    void fieldHandleOnADataSetMadeWhereAnotherStood()
    {
        const FieldHandle b(QLatin1StringView("B"));
        // Raw storage sized and aligned for a DataSet, so the second DataSet is built at exactly
        // the address the first one had.
        alignas(DataSet) std::byte room[sizeof(DataSet)];
        DataSet *ds = new (room) DataSet;
        // The guard destroys whichever DataSet stands in room when the test ends, including on a
        // failing check.
        const auto destroy = qScopeGuard([&ds] { ds->~DataSet(); });
        ds->addField(QStringLiteral("A"), FieldType::Integer);
        ds->addField(QStringLiteral("B"), FieldType::String, 10);
        QCOMPARE(b.get(*ds).index(), 1);
        // The first dataset is destroyed by hand and its replacement built at the same address;
        // nothing tells the handle.
        ds->~DataSet();
        ds = new (room) DataSet;
        ds->addField(QStringLiteral("B"), FieldType::String, 10);
        ds->addField(QStringLiteral("A"), FieldType::Integer);
        ds->createDataSet();
        ds->append();
        // B is now at index 0, so the write must land in field 0 and not at index 1, where the
        // handle found B before.
        b.get(*ds).setValue(QStringLiteral("x"));
        ds->post();
        QCOMPARE(ds->field(0).asString(), QStringLiteral("x"));
        QVERIFY(ds->field(1).isNull());
    }

    // Whatever form the code gives a value in, the row keeps the field's own, posted and
    // read back; a null of any type is null, and what does not convert is refused.
    void valuesAreKeptInTheFieldsForm_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("kept");   // invalid: refused
        const QVariant refused;
        // Raw amounts are ten-thousandths: money(123456) is 12.3456.
        const auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        const QDate day(2026, 12, 15);
        const QTime noon(12, 30, 15, 250);
        const auto row = [](const char *name, FieldType t, const QVariant &given, const QVariant &kept) {
            QTest::newRow(name) << int(t) << given << kept;
        };
        row("text", FieldType::String, QStringLiteral("Capa Ação"), QStringLiteral("Capa Ação"));
        // Every field in this table is made with size 10, so the 13-character text keeps its first
        // 10 characters.
        row("text cut", FieldType::String, QStringLiteral("0123456789abc"), QStringLiteral("0123456789"));
        row("text empty", FieldType::String, QString(""), QString(""));
        row("text from int", FieldType::String, 42, QStringLiteral("42"));
        row("memo long", FieldType::Memo, QString(100000, QLatin1Char('x')), QString(100000, QLatin1Char('x')));
        row("memo long accented", FieldType::Memo, QString(100000, QChar(0xE7)), QString(100000, QChar(0xE7)));
        // A null QString stays a null QString, typed and null.
        row("text typed null", FieldType::String, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()));
        row("int", FieldType::Integer, 7, 7);
        row("int from short", FieldType::Integer, QVariant::fromValue(short(-3)), -3);
        row("int from longlong", FieldType::Integer, qlonglong(9), 9);
        row("int from text", FieldType::Integer, QStringLiteral("12"), 12);
        // 2^40 does not fit a 32-bit Integer, so the write is refused instead of cut.
        row("int too large", FieldType::Integer, qlonglong(1) << 40, refused);
        row("int typed null", FieldType::Integer, QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<int>()));
        // An untyped null given to an Integer is kept as a null int.
        row("null", FieldType::Integer, QVariant(), QVariant(QMetaType::fromType<int>()));
        row("largeint", FieldType::LargeInt, qlonglong(1) << 40, qlonglong(1) << 40);
        row("largeint from int", FieldType::LargeInt, 5, qlonglong(5));
        row("money", FieldType::Money, money(123456), money(123456));
        // 12.3456 becomes raw 123456 exactly; the whole number 3 becomes 30000, three units.
        row("money from double", FieldType::Money, 12.3456, money(123456));
        row("money from int", FieldType::Money, 3, money(30000));
        row("float", FieldType::Float, 2.5, 2.5);
        // Raw 25000 is 2.5 units, read into a Float as 2.5.
        row("float from money", FieldType::Float, money(25000), 2.5);
        row("bool", FieldType::Boolean, true, true);
        row("bool from int", FieldType::Boolean, 0, false);
        row("date", FieldType::Date, day, day);
        row("date from datetime", FieldType::Date, QDateTime(day, noon), day);
        row("date invalid", FieldType::Date, QDate(), refused);
        row("time", FieldType::Time, noon, noon);
        // Hour 25 makes an invalid QTime, which the field refuses.
        row("time invalid", FieldType::Time, QTime(25, 0), refused);
        row("datetime", FieldType::DateTime, QDateTime(day, noon), QDateTime(day, noon));
        // A date given to a DateTime field becomes midnight of that day.
        row("datetime from date", FieldType::DateTime, day, QDateTime(day, QTime(0, 0)));
        row("datetime invalid", FieldType::DateTime, QDateTime(), refused);
    }

    void valuesAreKeptInTheFieldsForm()
    {
        QFETCH(int, type);
        QFETCH(QVariant, given);
        QFETCH(QVariant, kept);
        DataSet ds;
        // The size of 10 is passed for every type; only the text fields cut values to it.
        Field &f = ds.addField(QStringLiteral("V"), FieldType(type), 10);
        ds.createDataSet();
        ds.append();
        // A refused value must throw while the row is still being appended, and nothing is posted.
        if (!kept.isValid()) {
            QVERIFY_THROWS_EXCEPTION(DataError, f.setValue(given));
            return;
        }
        f.setValue(given);
        ds.post();
        const QVariant read = f.value();
        QCOMPARE(read.isNull(), kept.isNull());
        if (kept.isNull())
            return;
        // The value read must have the field's own type: a short -3 given to an Integer reads back
        // as an int.
        QCOMPARE(read.metaType(), kept.metaType());
        // Money is compared as Money, not as the QVariant holding it.
        if (FieldType(type) == FieldType::Money)
            QCOMPARE(read.value<Money>(), kept.value<Money>());
        else
            QCOMPARE(read, kept);
        // the stored cell, written again from what it holds, stays as it was
        ds.edit();
        // Writing back the value read and posting must leave the stored cell unchanged; rowValue
        // reads the stored row at the current bookmark.
        f.setValue(read);
        ds.post();
        QCOMPARE(ds.rowValue(ds.bookmark(), 0).isNull(), false);
        QVERIFY(sameValue(ds.rowValue(ds.bookmark(), 0), kept));
    }

    // A row appended whole (as an import adds its rows) holds what one written value by value
    // holds, for every form of value; one that does not convert is refused both ways, and the
    // row stays whole, null from that value on. The fields a short row leaves out are null.
    void rowsAppendedWholeHoldWhatRowsWrittenValueByValueHold_data() { valuesAreKeptInTheFieldsForm_data(); }

    void rowsAppendedWholeHoldWhatRowsWrittenValueByValueHold()
    {
        QFETCH(int, type);
        QFETCH(QVariant, given);
        QFETCH(QVariant, kept);
        DataSet ds;
        ds.addField(QStringLiteral("N"), FieldType::Integer);
        ds.addField(QStringLiteral("V"), FieldType(type), 10);
        ds.addField(QStringLiteral("W"), FieldType::String, 10);
        ds.createDataSet();
        // V sits between N and W, so a refused V shows what becomes of the value after it.
        const std::vector<QVariant> values{1, given, QStringLiteral("depois")};
        {
            // The row count and cells are checked only after this block ends and the Appender is
            // gone.
            DataSet::Appender add(ds);
            // The first row is filled value by value; appendRow below adds the second whole from
            // the same vector.
            add.beginRow();
            bool refused = false;
            try {
                for (int i = 0; i < int(values.size()); ++i)
                    add.setValue(i, values[std::size_t(i)]);
            } catch (const DataError &) {
                refused = true;
            }
            // Setting V must be refused exactly when the shared table marks the value as refused.
            QCOMPARE(refused, !kept.isValid());
            if (refused)
                QVERIFY_THROWS_EXCEPTION(DataError, add.appendRow(values));
            else
                add.appendRow(values);
            // A row of one value, N = 2, leaving V and W for the dataset to null.
            add.appendRow(std::vector<QVariant>{2});
        }
        // Three rows in all, whether or not V was refused.
        QCOMPARE(ds.rowCount(), 3);
        const RowId byValue = ds.rowAt(0), whole = ds.rowAt(1), shortRow = ds.rowAt(2);
        for (int i = 0; i < 3; ++i) {
            const Column &c = ds.storedColumn(i);
            // Column by column, the whole row must match the value-by-value row in nullness and in
            // content.
            QCOMPARE(c.isNull(whole), c.isNull(byValue));
            QVERIFY2(c.equal(whole, byValue), qPrintable(ds.field(i).name()));
        }
        QCOMPARE(ds.rowValue(shortRow, 0).toInt(), 2);
        QVERIFY(ds.storedColumn(1).isNull(shortRow));
        QVERIFY(ds.storedColumn(2).isNull(shortRow));
    }

    // A value a field takes as it is needs neither conversion nor cut: what it takes is the
    // value itself, of its own type.
    void valuesTakenAsTheyAreAreTheValuesTaken_data() { valuesAreKeptInTheFieldsForm_data(); }

    void valuesTakenAsTheyAreAreTheValuesTaken()
    {
        QFETCH(int, type);
        QFETCH(QVariant, given);
        QFETCH(QVariant, kept);
        DataSet ds;
        const Field &f = ds.addField(QStringLiteral("V"), FieldType(type), 10);
        ds.createDataSet();
        if (!kept.isValid()) {
            // For a refused value takenAsItIs must say no; takenValue is not called for it.
            QVERIFY(!DataSet::takenAsItIs(f, given));
            return;
        }
        // takenValue gives what the field would store for the value given; unchanged is true when
        // that is the given value itself, of the same type.
        const QVariant taken = DataSet::takenValue(f, given);
        // a null is a null, whatever type it names
        const bool unchanged = given.isNull() ? taken.isNull()
                                              : taken.metaType() == given.metaType() && sameValue(taken, given);
        // Together with the next check, takenAsItIs must be true exactly when the value is a null
        // or comes through unchanged, for every row of the table.
        if (DataSet::takenAsItIs(f, given))
            QVERIFY(unchanged);
        // the forms a row is filled with most are taken as they are
        if (given.isNull() || unchanged)
            QVERIFY(DataSet::takenAsItIs(f, given));
    }

    // A cell given another's value in place holds what an assignment gives it, whatever each
    // held before, and keeps it when the other changes.
    void valuesAssignedInPlaceAreCopies()
    {
        // Thirteen values covering every stored kind, with both a null QString and an empty one,
        // and a typed null beside the untyped one.
        const QList<QVariant> values{QVariant(),
                                     QVariant(7),
                                     QVariant(qlonglong(1) << 40),
                                     QVariant(true),
                                     QVariant(2.5),
                                     QVariant::fromValue(Money::fromRaw(-123456)),
                                     QVariant(QDate(2026, 12, 16)),
                                     QVariant(QTime(12, 30)),
                                     QVariant(QStringLiteral("Revista Ação")),
                                     QVariant(QString()),
                                     QVariant(QMetaType::fromType<QString>()),
                                     QVariant(QDateTime(QDate(2026, 12, 16), QTime(8, 0))),
                                     QVariant(QByteArray("bytes"))};
        // Each value is assigned over each, 13 by 13, 169 pairs.
        for (const QVariant &before : values) {
            for (const QVariant &original : values) {
                // a text of its own, not one shared with the list
                const QString *text = original.typeId() == QMetaType::QString && !original.isNull()
                                          ? static_cast<const QString *>(original.constData())
                                          : nullptr;
                // Building from constData and size gives from a buffer no other QString holds, so
                // the isDetached check sees only what assignValue did with it.
                QVariant from = text ? QVariant(QString(text->constData(), text->size())) : original;
                QVariant cell = before;
                assignValue(cell, from);
                if (text && !text->isEmpty())   // the cell shares it, as a copy does
                    QVERIFY(!static_cast<const QString *>(from.constData())->isDetached());
                const QString pair = QString::fromLatin1(before.typeName()) + QStringLiteral(" <- ")
                                     + QString::fromLatin1(original.typeName());
                QVERIFY2(cell.metaType() == original.metaType() && cell.isNull() == original.isNull(),
                         qPrintable(pair));
                QVERIFY2(cell == original, qPrintable(pair));
                // The source is then changed, a text by appending, anything else by becoming 99,
                // and the cell must still equal the original.
                if (from.typeId() == QMetaType::QString)
                    from = from.toString() + QStringLiteral(" mudada");
                else
                    from = QVariant(99);
                QVERIFY2(cell == original, qPrintable(pair));
                QVariant again = cell;   // a copy of the copy shares what it holds safely
                cell = QVariant();
                QVERIFY2(again == original, qPrintable(pair));
            }
        }
    }

    // A stored row's integers and money are read in place as their values read.
    void storedNumbersReadAsTheirValues()
    {
        DataSet ds;
        Field &n = ds.addField(QStringLiteral("N"), FieldType::Integer);
        Field &l = ds.addField(QStringLiteral("L"), FieldType::LargeInt);
        Field &m = ds.addField(QStringLiteral("M"), FieldType::Money);
        ds.createDataSet();
        // The first row is null throughout; the others mix signs, 2^40 for LargeInt and raw
        // amounts of -12.3456 and 9.9999.
        const QList<QVariantList> rows{{QVariant(), QVariant(), QVariant()},
                                       {-3, qlonglong(1) << 40, QVariant::fromValue(Money::fromRaw(-123456))},
                                       {42, qlonglong(-7), QVariant::fromValue(Money::fromRaw(99999))}};
        for (const QVariantList &r : rows) {
            ds.append();
            n.setValue(r[0]);
            l.setValue(r[1]);
            m.setValue(r[2]);
            ds.post();
        }
        ds.first();
        for (const QVariantList &r : rows) {
            for (Field *f : {&n, &l, &m}) {
                const QVariant v = r[f->index()];
                // asInteger read from the stored row must equal integerOf applied to the value
                // written, for the money field too.
                QCOMPARE(f->asInteger(), f->integerOf(v));
                // asMoney of an integer field is that integer in whole units, so -3 reads as
                // Money::fromUnits(-3); a null reads as a default Money.
                const Money money = v.isNull() ? Money() : f == &m ? v.value<Money>() : Money::fromUnits(v.toLongLong());
                QCOMPARE(f->asMoney(), money);
            }
            // the same in the edit buffer
            ds.edit();
            QCOMPARE(m.asInteger(), m.integerOf(r[2]));
            // Cancel leaves the stored row as it was before the cursor moves on to the next one.
            ds.cancel();
            ds.next();
        }
    }

    // Many rows appended whole are read back as written, past the store's first blocks; a
    // dataset closed and filled again holds only its new rows.
    void manyRowsAppendedWholeAreReadBack()
    {
        DataSet ds;
        ds.addField(QStringLiteral("N"), FieldType::Integer);
        ds.addField(QStringLiteral("T"), FieldType::String, 20);
        ds.addField(QStringLiteral("P"), FieldType::Money);
        // Row i holds from + i, the text Linha followed by that number, and (from + i) * 100 raw.
        const auto fill = [&ds](int rows, int from) {
            DataSet::Appender add(ds);
            for (int i = 0; i < rows; ++i)
                add.appendRow(std::vector<QVariant>{from + i, QStringLiteral("Linha %1").arg(from + i),
                                                    QVariant::fromValue(Money::fromRaw(qint64(from + i) * 100))});
        };
        const auto check = [&ds](int rows, int from) {
            QCOMPARE(ds.rowCount(), rows);
            for (int i = 0; i < rows; ++i) {
                const RowId r = ds.rowAt(i);
                QCOMPARE(ds.rowValue(r, 0).toInt(), from + i);
                QCOMPARE(ds.rowValue(r, 1).toString(), QStringLiteral("Linha %1").arg(from + i));
                QCOMPARE(ds.rowValue(r, 2).value<Money>().raw(), qint64(from + i) * 100);
            }
        };
        ds.createDataSet();
        // Ten thousand rows: the last holds 10000, Linha 10000 and 1000000 raw.
        fill(10000, 1);
        check(10000, 1);
        // close and createDataSet start over; the second fill begins at 50000, so any row left
        // over from the first would show as a wrong value at its position.
        ds.close();
        ds.createDataSet();
        fill(300, 50000);
        check(300, 50000);
    }

    // Two values are the same when both are null, or both hold one value: an empty text is
    // not a null, a number is one whatever its integer type.
    void sameValueTellsNullsAndTypesApart_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        const auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        QTest::newRow("integers") << QVariant(7) << QVariant(7) << true;
        QTest::newRow("other integers") << QVariant(7) << QVariant(8) << false;
        QTest::newRow("int and large int") << QVariant(7) << QVariant(qlonglong(7)) << true;
        QTest::newRow("large ints") << QVariant(qlonglong(1) << 40) << QVariant((qlonglong(1) << 40) + 1) << false;
        QTest::newRow("texts") << QVariant(QStringLiteral("Preço")) << QVariant(QStringLiteral("Preço")) << true;
        QTest::newRow("other case") << QVariant(QStringLiteral("preço")) << QVariant(QStringLiteral("Preço")) << false;
        // A null QString and an empty QString count as the same value.
        QTest::newRow("null text and empty text") << QVariant(QString()) << QVariant(QString(u""_qs)) << true;
        // An empty text and an untyped null are not the same.
        QTest::newRow("empty text and null") << QVariant(QString(u""_qs)) << QVariant() << false;
        QTest::newRow("nulls") << QVariant() << QVariant() << true;
        QTest::newRow("money") << money(49000) << money(49000) << true;
        QTest::newRow("other money") << money(49000) << money(49900) << false;
        // A zero amount is a value, not a null.
        QTest::newRow("money and null") << money(0) << QVariant() << false;
        QTest::newRow("dates") << QVariant(QDate(2026, 1, 5)) << QVariant(QDate(2026, 1, 5)) << true;
    }

    void sameValueTellsNullsAndTypesApart()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        QCOMPARE(sameValue(a, b), same);
        QCOMPARE(sameValue(b, a), same);
    }

    // One hook of each kind records its name, so the list shows both which hooks ran and their
    // order.
    void hooksRunInOrderThroughInsertPostDelete()
    {
        auto ds = makeRegister();
        QStringList calls;
        ds->onNewRecord = [&](DataSet &d) {
            calls << QStringLiteral("new");
            // The value set here is a default: it leaves the row unmodified, as the isModified
            // check below expects.
            d.fieldByName(QStringLiteral("CODIGO")).setValue(99);
        };
        ds->beforePost = [&](DataSet &) { calls << QStringLiteral("beforePost"); };
        ds->afterPost = [&](DataSet &) { calls << QStringLiteral("afterPost"); };
        ds->beforeDelete = [&](DataSet &) { calls << QStringLiteral("beforeDelete"); };

        ds->insert();
        QCOMPARE(ds->state(), DataSetState::Insert);
        QCOMPARE(ds->fieldByName(QStringLiteral("CODIGO")).asInteger(), 99);
        QVERIFY(!ds->isModified());   // defaults alone
        ds->fieldByName(QStringLiteral("ID")).setValue(1);
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana"));
        ds->post();
        QCOMPARE(ds->state(), DataSetState::Browse);
        // No afterDelete hook is set, so beforeDelete is the last name recorded.
        ds->deleteRecord();
        QCOMPARE(calls, (QStringList{QStringLiteral("new"), QStringLiteral("beforePost"),
                                     QStringLiteral("afterPost"), QStringLiteral("beforeDelete")}));
    }

    // A throwing beforePost must leave the row as the user left it.
    void failingBeforePostKeepsTheRowBeingEdited()
    {
        auto ds = makeRegister();
        ds->beforePost = [](DataSet &) { throw DataError(QStringLiteral("recusado")); };
        ds->append();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("X"));
        QVERIFY_THROWS_EXCEPTION(DataError, ds->post());
        // The row stays in Insert with the typed value in place and nothing logged, so it can be
        // corrected and posted again.
        QCOMPARE(ds->state(), DataSetState::Insert);
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("X"));
        QCOMPARE(ds->changeCount(), 0);
    }

    // A missing required value gives a message naming the field's label, and a focus request for
    // that field.
    void requiredFieldNamesItsLabelAndAsksForFocus()
    {
        auto ds = makeRegister();
        QSignalSpy focus(ds.get(), &DataSet::focusRequested);
        ds->append();
        ds->fieldByName(QStringLiteral("ID")).setValue(1);
        // NOME is set to a null text explicitly, which counts as missing.
        ds->fieldByName(QStringLiteral("NOME")).setValue(QString());
        try {
            ds->post();
            QFAIL("posted without NOME");
        } catch (const DataError &e) {
            // The message names the display label Nome, not the field name NOME.
            QCOMPARE(e.message(), QStringLiteral("O campo 'Nome' deve ter um valor"));
        }
        // focusRequested is emitted once, carrying the field that has no value.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).value<Field *>(), &ds->fieldByName(QStringLiteral("NOME")));
    }

    // A new row holding only defaults is cancelled, not posted, when the cursor leaves it.
    void untouchedNewRowIsDroppedWhenLeaving()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        // A value set by onNewRecord alone does not count as typing.
        ds->onNewRecord = [](DataSet &d) { d.fieldByName(QStringLiteral("CODIGO")).setValue(5); };
        ds->append();
        ds->first();   // nothing typed: cancelled, not posted
        QCOMPARE(ds->recordCount(), 1);
        // The one change left is the pending insert of Ana from addRow.
        QCOMPARE(ds->changeCount(), 1);
    }

    // DOBRO follows PRECO in the edit buffer as it changes, and reverts with a cancel.
    void calculatedFieldsFollowEveryChange()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"), 12345);
        Field &dobro = ds->fieldByName(QStringLiteral("DOBRO"));
        // Raw 12345 doubled is 24690.
        QCOMPARE(dobro.asMoney(), Money::fromRaw(24690));
        ds->edit();
        ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromUnits(1)));
        QCOMPARE(dobro.asMoney(), Money::fromUnits(2));   // while editing
        // Cancel restores the stored PRECO, and DOBRO follows it back to 24690.
        ds->cancel();
        QCOMPARE(dobro.asMoney(), Money::fromRaw(24690));
        // Outside edit or insert state a field write is refused.
        QVERIFY_THROWS_EXCEPTION(DataError, ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("fora de edição")));
    }

    // Without automatic calculation a row being typed keeps its calculated fields until it is
    // posted, which gives them once from the row as posted, new or edited.
    void calculatedFieldsOncePerPost()
    {
        auto ds = makeRegister();
        int calls = 0;
        // The register's own hook is kept and wrapped, so calls can be counted while DOBRO is
        // still computed.
        const DataSet::Hook dobrar = ds->onCalcFields;
        ds->onCalcFields = [&calls, dobrar](DataSet &d) {
            ++calls;
            dobrar(d);
        };
        ds->setAutoCalcFields(false);
        Field &dobro = ds->fieldByName(QStringLiteral("DOBRO"));
        ds->append();
        // Reset after append, so only the field writes and the post are counted.
        calls = 0;
        ds->fieldByName(QStringLiteral("ID")).setValue(1);
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana"));
        ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromRaw(12345)));
        QCOMPARE(calls, 0);
        ds->post();
        QCOMPARE(calls, 1);
        QCOMPARE(dobro.asMoney(), Money::fromRaw(24690));
        ds->edit();
        ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromUnits(1)));
        QCOMPARE(dobro.asMoney(), Money::fromRaw(24690));   // not yet
        ds->post();
        QCOMPARE(dobro.asMoney(), Money::fromUnits(2));
        // Turned back on, a write during edit recalculates at once: 3 units doubled is 6.
        ds->setAutoCalcFields(true);
        ds->edit();
        ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromUnits(3)));
        QCOMPARE(dobro.asMoney(), Money::fromUnits(6));
        ds->cancel();
    }

    // Checks the kind, the old value and the changed fields of each pending change, and that
    // cancelUpdates undoes them all.
    void changeLogThroughInsertEditDeleteAndCancel()
    {
        auto ds = makeRegister();
        {
            // Rows from a Loader count as read, not inserted: the change count is still zero after
            // it.
            DataSet::Loader load(*ds);
            for (int i = 1; i <= 3; ++i) {
                load.beginRow();
                // Columns are given by position: ID, CODIGO and NOME; PRECO is left null.
                load.setValue(0, i);
                load.setValue(1, i * 10);
                load.setValue(2, QStringLiteral("Linha %1").arg(i));
            }
        }
        QCOMPARE(ds->changeCount(), 0);
        addRow(*ds, 4, 40, QStringLiteral("Nova"));                     // inserted
        QVERIFY(ds->locate(QStringLiteral("ID"), {1}));
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Mudou"));
        ds->post();                                                     // modified
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Mudou de novo"));
        ds->post();                                                     // still one change
        QVERIFY(ds->locate(QStringLiteral("ID"), {2}));
        ds->deleteRecord();                                             // deleted, hidden
        // Four rows less the deleted one give three shown, and three changes: one insert, one
        // modify, one delete.
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->changeCount(), 3);

        // The test expects the changes listed in this order: insert, modify, delete.
        const auto changes = ds->pendingChanges();
        QCOMPARE(changes.size(), std::size_t(3));
        QCOMPARE(changes[0].kind, ChangeKind::Insert);
        QCOMPARE(changes[1].kind, ChangeKind::Modify);
        QCOMPARE(changes[2].kind, ChangeKind::Delete);
        const int nome = ds->fieldByName(QStringLiteral("NOME")).index();
        // The two edits of row 1 fold into one change: the old value is still the one read, the
        // current value the last one posted.
        QCOMPARE(ds->rowOldValue(changes[1].row, nome).toString(), QStringLiteral("Linha 1"));
        QCOMPARE(ds->rowValue(changes[1].row, nome).toString(), QStringLiteral("Mudou de novo"));
        // Changes are tracked per field: NOME changed, CODIGO did not.
        QVERIFY(ds->rowFieldChanged(changes[1].row, nome));
        QVERIFY(!ds->rowFieldChanged(changes[1].row, ds->fieldByName(QStringLiteral("CODIGO")).index()));

        // cancelUpdates undoes all three: row 4 goes, row 1 gets its name back, row 2 shows again.
        ds->cancelUpdates();
        QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Linha 1"), QStringLiteral("Linha 2"), QStringLiteral("Linha 3")}));
    }

    void deletingAnInsertedRowLeavesNothingToApply()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        // An insert deleted before it is applied cancels out, leaving no change at all.
        ds->deleteRecord();
        QCOMPARE(ds->changeCount(), 0);
        QVERIFY(ds->isEmpty());
    }

    void mergeAcceptsCurrentValues()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        addRow(*ds, 2, 2, QStringLiteral("Bia"));
        // Deletes Bia, the current row after the last addRow.
        ds->deleteRecord();
        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana Maria"));
        ds->post();
        // Merging takes the current rows as the new base: no changes remain, and the old value of
        // NOME becomes the edited one.
        ds->mergeChangeLog();
        QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(ds->rowState(), RowState::Unchanged);
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Ana Maria"));
        ds->cancelUpdates();   // nothing left to undo
        QCOMPARE(names(*ds), QStringList{QStringLiteral("Ana Maria")});
    }

    // Rows written and then rolled back with their transaction are forgotten: they leave the
    // dataset and its clones with no change to apply, and a pending edit of another row stays.
    void forgottenRowsLeaveWithoutAChange()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        addRow(*ds, 2, 2, QStringLiteral("Bia"));
        const Bookmark bia = ds->bookmark();
        addRow(*ds, 3, 3, QStringLiteral("Caio"));
        const Bookmark caio = ds->bookmark();
        // All three rows become unchanged base rows before the clone is made and the edit is done.
        ds->mergeChangeLog();
        auto clone = ds->clone();
        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana Maria"));
        ds->post();

        // Bia and Caio leave without becoming deletes; only the edit of Ana remains in the log.
        ds->forgetRows({bia, caio});
        QCOMPARE(names(*ds), QStringList{QStringLiteral("Ana Maria")});
        // The clone made earlier loses the forgotten rows too.
        QCOMPARE(clone->recordCount(), 1);
        QCOMPARE(ds->changeCount(), 1);
        // Undoing the edit brings back the name Ana, and the forgotten rows do not come back.
        ds->cancelUpdates();
        QCOMPARE(names(*ds), QStringList{QStringLiteral("Ana")});
        QCOMPARE(ds->changeCount(), 0);
    }

    // Rows appended as inserted to a dataset whose read is still going on come after every
    // row of that read, which is read to its end first and stays as read.
    void rowsAppendedAsInsertedComeAfterARead()
    {
        // Each readSlice appends one row, IDs 2, 3 and 4 in turn: next goes 2 to 3 (true), 3 to 4
        // (true), 4 to 5 (false), so readAll stops after the row with 4.
        struct Feed : DataSet::RowFeed
        {
            DataSet &ds;
            int next = 2;
            explicit Feed(DataSet &d) : ds(d) {}
            bool readSlice() override
            {
                // A plain Appender, so these rows come as read, not as inserts.
                DataSet::Appender add(ds);
                add.beginRow();
                add.setValue(0, next);
                add.setValue(2, QStringLiteral("Lida %1").arg(next));
                return ++next <= 4;
            }
            void readAll() override
            {
                while (readSlice()) {
                }
            }
        };
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Lida 1"));
        ds->mergeChangeLog();
        // The feed is attached with no slice read yet, so the dataset is still loading.
        ds->startFeed(std::make_unique<Feed>(*ds));
        QVERIFY(ds->isLoading());
        {
            // Before this row goes in, rows 2 to 4 are read from the feed, so Nova comes fifth and
            // loading is over after the block.
            DataSet::Appender add(*ds, DataSet::Appender::AppendAs::Inserted);
            add.beginRow();
            add.setValue(0, 9);
            add.setValue(2, QStringLiteral("Nova"));
        }
        QVERIFY(!ds->isLoading());
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Lida 1"), QStringLiteral("Lida 2"), QStringLiteral("Lida 3"),
                                          QStringLiteral("Lida 4"), QStringLiteral("Nova")}));
        // Only the appended row is a change; the rows from the feed are not.
        QCOMPARE(ds->changeCount(), 1);
        QCOMPARE(ds->rowValue(ds->pendingChanges().front().row, 0).toInt(), 9);
    }

    // Rows appended as inserted are what posting each would leave: pending inserts in the
    // order added, their calculated fields worked out, in their sorted places, seen by a clone
    // and by the views in one append; a cancel takes them all out again.
    void rowsAppendedAsInsertedArePendingAsIfPosted_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("natural order") << false;
        QTest::newRow("sorted by name") << true;
    }

    void rowsAppendedAsInsertedArePendingAsIfPosted()
    {
        QFETCH(bool, sorted);
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Bia"));
        ds->mergeChangeLog();
        if (sorted)
            ds->setIndexFieldNames(QStringLiteral("NOME"));
        auto clone = ds->clone();
        QSignalSpy appended(ds.get(), &DataSet::rowsAppended);
        // The views are expected to hear of the whole block at once, either as one rowsAppended or
        // as one reset, never one signal per row.
        QSignalSpy reset(ds.get(), &DataSet::reset);
        {
            DataSet::Appender add(*ds, DataSet::Appender::AppendAs::Inserted);
            for (const auto &[id, nome] : {std::pair{2, "Caio"}, std::pair{3, "Ana"}}) {
                add.beginRow();
                add.setValue(0, id);
                add.setValue(2, QString::fromLatin1(nome));
                // PRECO is id * 10000 raw, id whole units; Ana, with id 3, gets 30000, so her
                // DOBRO is 60000.
                add.setValue(3, QVariant::fromValue(Money::fromRaw(id * 10000)));
            }
        }
        QCOMPARE(appended.size() + reset.size(), 1);
        QCOMPARE(ds->changeCount(), 2);
        const auto changes = ds->pendingChanges();
        QCOMPARE(changes[0].kind, ChangeKind::Insert);
        QCOMPARE(ds->rowValue(changes[0].row, 0).toInt(), 2);
        QCOMPARE(ds->rowValue(changes[1].row, 0).toInt(), 3);
        // Sorted by NOME: Ana, Bia, Caio; in natural order the rows keep their arrival: Bia, Caio,
        // Ana.
        QCOMPARE(names(*ds), sorted ? (QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")})
                                    : (QStringList{QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Ana")}));
        QVERIFY(ds->locate(QStringLiteral("ID"), {3}));
        QCOMPARE(ds->rowState(), RowState::Inserted);
        QCOMPARE(ds->fieldByName(QStringLiteral("DOBRO")).asMoney(), Money::fromRaw(60000));
        QCOMPARE(clone->recordCount(), 3);

        ds->cancelUpdates();
        QCOMPARE(names(*ds), QStringList{QStringLiteral("Bia")});
        QCOMPARE(clone->recordCount(), 1);
    }

    // Rows are appended as inserted only where a row may be inserted, and never over a row
    // being edited, which is posted first.
    void rowsAppendedAsInsertedFollowTheRights()
    {
        auto ds = makeRegister();
        ds->append();
        ds->fieldByName(QStringLiteral("ID")).setValue(1);
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana"));
        {
            DataSet::Appender add(*ds, DataSet::Appender::AppendAs::Inserted);
            // Opening the Appender has already posted Ana, the row being typed, leaving the
            // dataset in Browse.
            QCOMPARE(ds->state(), DataSetState::Browse);
        }
        QCOMPARE(ds->changeCount(), 1);
        // The first flag allows inserts (edits were denied by the middle one in the refusals
        // test), so with it off the Appender constructor throws.
        ds->setAllowedChanges(false, true, true);
        QVERIFY_THROWS_EXCEPTION(DataError, DataSet::Appender(*ds, DataSet::Appender::AppendAs::Inserted));
    }

    // Rows written and then discarded never show, nor count as changes; rows appended after
    // them show as usual, and a key lookup does not find the discarded ones.
    void discardedRowsNeverShow()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        ds->mergeChangeLog();
        QVERIFY(ds->locateByKey(QStringLiteral("ID"), 1));   // the keys known before the rows come
        const auto write = [&](DataSet::Appender &add, int id, const char *nome) {
            add.beginRow();
            add.setValue(0, id);
            add.setValue(2, QString::fromLatin1(nome));
        };
        {
            DataSet::Appender add(*ds, DataSet::Appender::AppendAs::Inserted);
            write(add, 2, "Bia");
            write(add, 3, "Caio");
            // discard drops both rows written in this block.
            add.discard();
        }
        QCOMPARE(ds->changeCount(), 0);
        QCOMPARE(names(*ds), QStringList{QStringLiteral("Ana")});
        QVERIFY(!ds->locateByKey(QStringLiteral("ID"), 2));
        {
            DataSet::Appender add(*ds, DataSet::Appender::AppendAs::Inserted);
            write(add, 4, "Duda");
        }
        QCOMPARE(ds->changeCount(), 1);
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Ana"), QStringLiteral("Duda")}));
        QVERIFY(ds->locateByKey(QStringLiteral("ID"), 4));
        // The discarded row 3 is still not found by key, even after later rows were appended.
        QVERIFY(!ds->locateByKey(QStringLiteral("ID"), 3));
    }

    // What a piece of code sets on the row being edited, in order, as the fields took it: a
    // cleared field as null, a long text cut, a number given as text converted; what runs
    // outside it or in a calculation is not taken down.
    void fieldWritesAreTakenDownAsTheFieldsTookThem()
    {
        auto ds = makeRegister();
        ds->append();
        // Set before fieldWritesOf starts, so this write is not recorded.
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("antes"));
        const DataSet::FieldWrites writes = ds->fieldWritesOf([&] {
            ds->fieldByName(QStringLiteral("CODIGO")).setValue(QStringLiteral("7"));
            ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("um nome longo demais para o campo"));
            ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromRaw(5)));
            ds->fieldByName(QStringLiteral("CODIGO")).clear();
        });
        // Four writes in order, each a field index and the value the field took: CODIGO's text 7
        // as int 7, NOME cut to its 20 characters, PRECO at index 3, then CODIGO cleared to null.
        QCOMPARE(writes.size(), std::size_t(4));
        QCOMPARE(writes[0].first, 1);
        QCOMPARE(writes[0].second, QVariant(7));
        QCOMPARE(writes[1].second.toString(), QStringLiteral("um nome longo demais"));
        QCOMPARE(writes[2].first, 3);
        QCOMPARE(writes[3].first, 1);
        QVERIFY(writes[3].second.isNull());
        // a refused write is not taken down, and what was set before it stays set
        QVERIFY_THROWS_EXCEPTION(DataError, ds->fieldWritesOf([&] {
            ds->fieldByName(QStringLiteral("CODIGO")).setValue(8);
            ds->fieldByName(QStringLiteral("CODIGO")).setValue(QStringLiteral("oito"));
        }));
        // The 8 set before the refused text stays in place.
        QCOMPARE(ds->fieldByName(QStringLiteral("CODIGO")).asInteger(), 8);
        ds->fieldByName(QStringLiteral("CODIGO")).setValue(9);
        // A block that writes nothing gives an empty list.
        QCOMPARE(ds->fieldWritesOf([] {}).size(), std::size_t(0));
    }

    void sortsBySeveralFields_data()
    {
        QTest::addColumn<IndexDef>("index");
        QTest::addColumn<QStringList>("expected");
        // rows: (CODIGO, NOME) = (2,"bia") (1,"Bia") (2,"ana") (1,"Ana") (3,"beto") (null,"Caio")
        IndexDef cs;
        cs.fields = QStringList{QStringLiteral("NOME")};
        // Case-sensitive order puts every capital first: Ana, Bia, Caio, then ana, beto, bia.
        QTest::newRow("case-sensitive: capitals first")
            << cs << QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("ana"), QStringLiteral("beto"), QStringLiteral("bia")};
        IndexDef ci;
        ci.fields = QStringList{QStringLiteral("NOME"), QStringLiteral("CODIGO")};
        ci.caseInsensitiveFields = QStringList{QStringLiteral("NOME")};
        // Ana and ana tie on the folded name; CODIGO 1 before 2 breaks the tie.
        QTest::newRow("case-insensitive, ties by code")
            << ci << QStringList{QStringLiteral("Ana"), QStringLiteral("ana"), QStringLiteral("beto"), QStringLiteral("Bia"), QStringLiteral("bia"), QStringLiteral("Caio")};
        IndexDef desc;
        desc.fields = QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")};
        desc.descFields = QStringList{QStringLiteral("CODIGO")};
        desc.caseInsensitive = true;
        // CODIGO runs 3, 2, 2, 1, 1 with the null last; within a code names ascend ignoring case,
        // so ana before bia and Ana before Bia.
        QTest::newRow("code descending, nulls last, name ascending")
            << desc << QStringList{QStringLiteral("beto"), QStringLiteral("ana"), QStringLiteral("bia"), QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")};
        IndexDef both;
        both.fields = QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")};
        both.descFields = QStringList{QStringLiteral("NOME")};
        both.caseInsensitiveFields = QStringList{QStringLiteral("NOME")};
        // The null CODIGO comes first, so Caio leads; within codes 1 and 2 names descend, Bia
        // before Ana and bia before ana.
        QTest::newRow("code ascending (nulls first), name descending")
            << both << QStringList{QStringLiteral("Caio"), QStringLiteral("Bia"), QStringLiteral("Ana"), QStringLiteral("bia"), QStringLiteral("ana"), QStringLiteral("beto")};
    }

    void sortsBySeveralFields()
    {
        QFETCH(IndexDef, index);
        QFETCH(QStringList, expected);
        auto ds = makeRegister();
        const QList<QPair<QVariant, QString>> rows{{2, QStringLiteral("bia")}, {1, QStringLiteral("Bia")},
                                                   {2, QStringLiteral("ana")}, {1, QStringLiteral("Ana")},
                                                   {3, QStringLiteral("beto")}, {QVariant(), QStringLiteral("Caio")}};
        int id = 0;
        for (const auto &[codigo, nome] : rows) {
            ds->append();
            ds->fieldByName(QStringLiteral("ID")).setValue(++id);
            ds->fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
            ds->fieldByName(QStringLiteral("NOME")).setValue(nome);
            ds->post();
        }
        // Every case uses one index name, so setIndexName always selects the index just added.
        index.name = QStringLiteral("INDEX");
        ds->addIndex(index);
        ds->setIndexName(QStringLiteral("INDEX"));
        QCOMPARE(names(*ds), expected);

        // the order holds for rows posted afterwards too
        addRow(*ds, 7, 0, QStringLiteral("AAA"));
        // Row AAA, with CODIGO 0, was posted after the index was chosen; selecting the index again
        // twice must give the same order both times.
        ds->setIndexName(QStringLiteral("INDEX"));
        const QStringList resorted = names(*ds);
        ds->setIndexName(QStringLiteral("INDEX"));
        QCOMPARE(names(*ds), resorted);

        ds->setIndexName(QString());   // natural order: as they came
        QCOMPARE(names(*ds).first(), QStringLiteral("bia"));
    }

    // A case-insensitive sort folds each text once; the order must be the one the comparison
    // of the texts themselves gives (accents, capitals, texts beyond the first 8 bytes, nulls,
    // both directions), and equal keys keep their arrival order.
    void foldedSortOrdersAsTheTextComparison_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("start");   // what every name starts with
        QTest::newRow("ascending") << false << QString();
        QTest::newRow("descending") << true << QString();
        QTest::newRow("shared start, ascending") << false << QStringLiteral("Revista Número ");
        QTest::newRow("shared start, descending") << true << QStringLiteral("REVISTA número ");
    }

    void foldedSortOrdersAsTheTextComparison()
    {
        QFETCH(bool, descending);
        QFETCH(QString, start);
        // Pieces chosen for folding: accented and unaccented letters, both sigmas, sharp s, a euro
        // sign, a space, an emoji, and a word in both cases.
        const QStringList pieces{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("á"), QStringLiteral("Á"),
                                 QStringLiteral("Ç"), QStringLiteral("ç"), QStringLiteral("z"), QStringLiteral("ß"),
                                 QStringLiteral("Σ"), QStringLiteral("ς"), QStringLiteral("€"), QStringLiteral(" "),
                                 QStringLiteral("revista "), QStringLiteral("REVISTA "), QStringLiteral("😀")};
        auto ds = std::make_unique<DataSet>();
        ds->addField(QStringLiteral("ID"), FieldType::Integer);
        ds->addField(QStringLiteral("NOME"), FieldType::String, 60);
        ds->createDataSet();
        QList<QVariant> values;
        quint32 seed = 12345;
        // A generator with a fixed seed, so the 400 names are the same on every run.
        const auto next = [&seed] { seed = seed * 1103515245 + 12345; return (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < 400; ++i) {
            QString nome = start;
            const int n = int(next() % 5);
            for (int k = 0; k < n; ++k)
                nome += pieces[int(next() % pieces.size())];
            // About one value in 17 is null.
            values << (next() % 17 == 0 ? QVariant() : QVariant(nome));
        }
        int id = 0;
        for (const QVariant &v : values) {
            ds->append();
            ds->fieldByName(QStringLiteral("ID")).setValue(++id);
            ds->fieldByName(QStringLiteral("NOME")).setValue(v);
            ds->post();
        }
        IndexDef index;
        index.name = QStringLiteral("NOMES");
        index.fields = QStringList{QStringLiteral("NOME")};
        index.caseInsensitive = true;
        if (descending)
            index.descFields = index.fields;
        ds->addIndex(index);
        ds->setIndexName(QStringLiteral("NOMES"));

        // The expected order: IDs 1 to 400, stable-sorted by compareUtf8 of the texts, so equal
        // names keep their arrival order as the index must.
        std::vector<int> expected(std::size_t(values.size()));
        std::iota(expected.begin(), expected.end(), 1);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const QVariant &x = values[a - 1], &y = values[b - 1];
            // Nulls sort before any text; in descending order the flipped comparison puts them
            // last.
            int c = x.isNull() || y.isNull() ? (x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1))
                                              : compareUtf8(x.toString().toUtf8(), y.toString().toUtf8(), true);
            return descending ? c > 0 : c < 0;
        });
        std::vector<int> got;
        for (ds->first(); !ds->eof(); ds->next())
            got.push_back(int(ds->fieldByName(QStringLiteral("ID")).asInteger()));
        QCOMPARE(got, expected);
    }

    // Orders of several keys of every kind over rows with many ties, nulls, negative numbers,
    // texts that share long starts or are the start of another, rows edited and deleted
    // before the sort: the order is the stable one the row comparison gives, key by key.
    void sortOrdersAsTheRowComparison_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("descending");
        QTest::addColumn<QStringList>("caseInsensitive");
        QTest::newRow("money descending, then name ignoring case")
            << QStringList{"PRECO", "NOME"} << QStringList{"PRECO"} << QStringList{"NOME"};
        QTest::newRow("code, then name with its case")
            << QStringList{"CODIGO", "NOME"} << QStringList{} << QStringList{};
        QTest::newRow("name ignoring case descending, code descending, weight")
            << QStringList{"NOME", "CODIGO", "PESO"} << QStringList{"NOME", "CODIGO"} << QStringList{"NOME"};
        QTest::newRow("weight descending, day, name, code")
            << QStringList{"PESO", "DIA", "NOME", "CODIGO"} << QStringList{"PESO"} << QStringList{"NOME"};
    }

    void sortOrdersAsTheRowComparison()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, descending);
        QFETCH(QStringList, caseInsensitive);
        DataSet ds;
        ds.addField(QStringLiteral("ID"), FieldType::Integer);
        ds.addField(QStringLiteral("CODIGO"), FieldType::Integer);
        ds.addField(QStringLiteral("NOME"), FieldType::String, 60);
        ds.addField(QStringLiteral("PRECO"), FieldType::Money);
        ds.addField(QStringLiteral("PESO"), FieldType::Float);
        ds.addField(QStringLiteral("DIA"), FieldType::Date);
        ds.createDataSet();
        // Starts that share long beginnings or differ only by case or accents; with the ends
        // below, some names are beginnings of others.
        const QStringList starts{QString(), QStringLiteral("Revista Semanal de "), QStringLiteral("REVISTA semanal DE Ação "),
                                 QStringLiteral("revista semanal de ação e"), QStringLiteral("ÁGUA")};
        const QStringList ends{QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("á"),
                               QStringLiteral("Ação e Aventura"), QStringLiteral("ação e aventura"), QStringLiteral("zz")};
        quint32 seed = 2024;
        const auto next = [&seed](int n) { seed = seed * 1103515245 + 12345; return int((seed >> 16) % quint32(n)); };
        const auto randomRow = [&](int id) {
            ds.fieldByName(QStringLiteral("ID")).setValue(id);
            // CODIGO is null about once in 9, otherwise from -3 to 3.
            ds.fieldByName(QStringLiteral("CODIGO")).setValue(next(9) == 0 ? QVariant() : QVariant(next(7) - 3));
            ds.fieldByName(QStringLiteral("NOME")).setValue(next(13) == 0 ? QVariant() : QVariant(starts[next(5)] + ends[next(7)]));
            // PRECO is null about once in 11, otherwise -2 to 2 times 10^12 raw plus 0 to 2: draws
            // of 4 and 1 give 2000000000001.
            ds.fieldByName(QStringLiteral("PRECO")).setValue(next(11) == 0 ? QVariant() : QVariant::fromValue(Money::fromRaw(qint64(next(5) - 2) * 1000000000000LL + next(3))));
            // -0.0 and 0.0 are both present, and the reference comparison treats them as equal.
            const double pesos[]{-2.5, -0.0, 0.0, 1e-300, 3.25, 1e300};
            ds.fieldByName(QStringLiteral("PESO")).setValue(next(10) == 0 ? QVariant() : QVariant(pesos[next(6)]));
            // Days 800 before to 400 after 1 January 2024, in steps of 400: draws 0 to 3 give
            // -800, -400, 0 and 400.
            ds.fieldByName(QStringLiteral("DIA")).setValue(next(10) == 0 ? QVariant() : QVariant(QDate(2024, 1, 1).addDays(next(4) * 400 - 800)));
        };
        for (int id = 1; id <= 600; ++id) {
            ds.append();
            randomRow(id);
            ds.post();
        }
        // some rows changed (their old values kept aside) and some deleted, pending
        for (int k = 0; k < 60; ++k) {
            // Each step picks a position below rowCount; every third step deletes, the others
            // rewrite the row keeping its ID.
            ds.setRecNo(next(ds.rowCount()));
            if (k % 3 == 0) {
                ds.deleteRecord();
            } else {
                ds.edit();
                randomRow(ds.fieldByName(QStringLiteral("ID")).asInteger());
                ds.post();
            }
        }
        std::vector<std::pair<int, QList<QVariant>>> rows;   // in arrival order
        for (ds.first(); !ds.eof(); ds.next()) {
            QList<QVariant> values;
            for (const QString &f : fields)
                values << ds.fieldByName(f).value();
            rows.emplace_back(ds.fieldByName(QStringLiteral("ID")).asInteger(), values);
        }
        // The reference: key by key, nulls first, the first nonzero comparison flipped for
        // descending keys; rows equal in every key keep arrival order through stable_sort.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
            for (int k = 0; k < fields.size(); ++k) {
                const QVariant &x = a.second[k], &y = b.second[k];
                int c = 0;
                if (x.isNull() || y.isNull())
                    c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
                else if (fields[k] == QLatin1String("NOME"))
                    c = compareUtf8(x.toString().toUtf8(), y.toString().toUtf8(), caseInsensitive.contains(fields[k]));
                else if (fields[k] == QLatin1String("PRECO"))
                    c = x.value<Money>().raw() < y.value<Money>().raw() ? -1 : x.value<Money>().raw() > y.value<Money>().raw();
                else if (fields[k] == QLatin1String("PESO"))
                    c = x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble();
                else if (fields[k] == QLatin1String("DIA"))
                    c = x.toDate() < y.toDate() ? -1 : x.toDate() > y.toDate();
                else
                    c = x.toInt() < y.toInt() ? -1 : x.toInt() > y.toInt();
                if (c != 0)
                    return descending.contains(fields[k]) ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> expected;
        for (const auto &r : rows)
            expected.push_back(r.first);

        IndexDef index;
        index.name = QStringLiteral("ORDEM");
        index.fields = fields;
        index.descFields = descending;
        index.caseInsensitiveFields = caseInsensitive;
        ds.addIndex(index);
        ds.setIndexName(QStringLiteral("ORDEM"));
        std::vector<int> got;
        for (ds.first(); !ds.eof(); ds.next())
            got.push_back(int(ds.fieldByName(QStringLiteral("ID")).asInteger()));
        QCOMPARE(got, expected);
    }

    // Rows posted while an index is active are placed by it, and the cursor stays on the row just
    // posted.
    void postedRowTakesItsSortedPlace()
    {
        auto ds = makeRegister();
        ds->setIndexFieldNames(QStringLiteral("NOME"));
        addRow(*ds, 1, 1, QStringLiteral("Carla"));
        addRow(*ds, 2, 2, QStringLiteral("Ana"));
        addRow(*ds, 3, 3, QStringLiteral("Bruno"));
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bruno"));   // current follows it
        // Bruno sits at position 1, between Ana and Carla.
        QCOMPARE(ds->recNo(), 1);
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    }

    // An edited row takes its place in the order, as a new one does, through whichever cursor
    // posted it: each cursor places it by its own order, the one that posted stays on it, the
    // other stays on the row it was on. A row whose keys still sort beside its neighbours stays.
    void editedRowTakesItsPlace_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("descending");
        QTest::addColumn<int>("id");          // the row edited
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("byClone");   // posted through the clone
        QTest::addColumn<QList<int>>("order");

        // rows: 1 (10 Carla), 2 (20 Ana), 3 (30 Bruno), 4 (40 Diana), 5 (20 Eva)
        const QString nome = QStringLiteral("NOME"), codigo = QStringLiteral("CODIGO");
        // Rows in NOME order are Ana, Bruno, Carla, Diana, Eva; Ana renamed Dora moves between
        // Diana and Eva, giving 3, 1, 4, 2, 5.
        QTest::newRow("ascending, to the middle") << nome << QStringList() << 2 << nome << QVariant("Dora") << false
                                                  << QList<int>{3, 1, 4, 2, 5};
        QTest::newRow("ascending, to the first") << nome << QStringList() << 5 << nome << QVariant("Abel") << false
                                                 << QList<int>{5, 2, 3, 1, 4};
        QTest::newRow("ascending, to the last") << nome << QStringList() << 2 << nome << QVariant("Zeca") << false
                                                << QList<int>{3, 1, 4, 5, 2};
        QTest::newRow("descending") << nome << QStringList{nome} << 3 << nome << QVariant("Fabio") << false
                                    << QList<int>{3, 5, 4, 1, 2};
        QTest::newRow("descending, to the last") << nome << QStringList{nome} << 5 << nome << QVariant("Aaron")
                                                 << false << QList<int>{4, 1, 3, 2, 5};
        // CODIGO then NOME descending: row 4 moves from 40 to 20 and sorts among the 20s by name,
        // Eva, Diana, Ana, giving 1, 5, 4, 2, 3.
        QTest::newRow("two columns, the second descending")
            << QStringLiteral("CODIGO;NOME") << QStringList{nome} << 4 << codigo << QVariant(20) << false
            << QList<int>{1, 5, 4, 2, 3};
        // Row 4 moves from 40 to 20 and goes after the rows already holding 20, rows 2 and 5.
        QTest::newRow("equal keys: after the rows of the key it joins")
            << codigo << QStringList() << 4 << codigo << QVariant(20) << false << QList<int>{1, 2, 5, 4, 3};
        // Row 1 moves from 10 to 20 but still sorts beside row 2, its neighbour, so it stays first
        // among the 20s.
        QTest::newRow("equal keys: stays among them") << codigo << QStringList() << 1 << codigo << QVariant(20)
                                                      << false << QList<int>{1, 2, 5, 3, 4};
        // PRECO is not part of the order, so row 2 keeps its place.
        QTest::newRow("a field outside the order: stays") << nome << QStringList() << 2 << QStringLiteral("PRECO")
                                                          << QVariant(7) << false << QList<int>{2, 3, 1, 4, 5};
        QTest::newRow("through a clone") << nome << QStringList() << 2 << nome << QVariant("Dora") << true
                                         << QList<int>{3, 1, 4, 2, 5};
        QTest::newRow("through a clone, descending, to the first")
            << nome << QStringList{nome} << 2 << nome << QVariant("Zeca") << true << QList<int>{2, 5, 4, 1, 3};
    }

    void editedRowTakesItsPlace()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, descending);
        QFETCH(int, id);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, byClone);
        QFETCH(QList<int>, order);
        auto ds = makeRegister();
        addRow(*ds, 1, 10, QStringLiteral("Carla"));
        addRow(*ds, 2, 20, QStringLiteral("Ana"));
        addRow(*ds, 3, 30, QStringLiteral("Bruno"));
        addRow(*ds, 4, 40, QStringLiteral("Diana"));
        addRow(*ds, 5, 20, QStringLiteral("Eva"));
        ds->mergeChangeLog();
        IndexDef index;
        index.name = QStringLiteral("INDEX");
        index.fields = IndexDef::splitNames(fields);
        index.descFields = descending;
        // Case is ignored in every case of the table.
        index.caseInsensitive = true;
        ds->addIndex(index);
        ds->setIndexName(index.name);
        auto clone = ds->clone();
        DataSet &posting = byClone ? *clone : *ds;
        DataSet &other = byClone ? *ds : *clone;
        // The other cursor sits on row 1, or on row 3 when row 3 is the one edited, so it is never
        // on the edited row.
        const int otherId = id == 3 ? 1 : 3;
        QVERIFY(other.locate(QStringLiteral("ID"), {otherId}));

        QVERIFY(posting.locate(QStringLiteral("ID"), {id}));
        posting.edit();
        posting.fieldByName(field).setValue(value);
        posting.post();

        // valueAt reads by position in the cursor's own order without moving the cursor.
        const auto ids = [](const DataSet &d) {
            QList<int> out;
            for (int pos = 0; pos < d.rowCount(); ++pos)
                out << d.valueAt(pos, 0).toInt();
            return out;
        };
        QCOMPARE(ids(posting), order);
        QCOMPARE(ids(other), order);
        QCOMPARE(posting.fieldByName(QStringLiteral("ID")).asInteger(), id);
        QCOMPARE(posting.recNo(), order.indexOf(id));
        QCOMPARE(other.fieldByName(QStringLiteral("ID")).asInteger(), otherId);
        QCOMPARE(other.recNo(), order.indexOf(otherId));
        // the order kept is the one a sort gives, up to rows of equal keys
        const QList<int> walked = ids(posting);
        ds->setIndexName(QString());
        ds->setIndexName(index.name);
        // The equal-keys cases are left out here: the order kept there is only required to be one
        // a sort allows up to ties.
        const bool ties = QByteArray(QTest::currentDataTag()).startsWith("equal keys");
        if (!ties)
            QCOMPARE(ids(*ds), walked);
    }

    // A cursor inserting a row keeps it where the clerk is typing it while a row posted through
    // another cursor takes its place around it; posted, the new row takes its own.
    void rowBeingInsertedStaysWhileAnotherMoves()
    {
        auto ds = makeRegister();
        ds->setIndexFieldNames(QStringLiteral("NOME"));
        for (const auto &[id, nome] : {std::pair{1, "Ana"}, std::pair{2, "Bruno"}, std::pair{3, "Carla"}})
            addRow(*ds, id, id, QString::fromLatin1(nome));
        ds->mergeChangeLog();
        auto clone = ds->clone();
        clone->first();
        clone->next();
        clone->insert();   // before Bruno
        clone->fieldByName(QStringLiteral("ID")).setValue(4);
        clone->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Beto"));

        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Caio"));   // Ana past the new row
        ds->post();
        QCOMPARE(clone->state(), DataSetState::Insert);
        QCOMPARE(clone->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Beto"));
        // In the clone's order Ana moved away after Bruno, so the row being inserted before Bruno
        // is now at position 0.
        QCOMPARE(clone->recNo(), 0);
        // The clone's row 1 is Bruno, which is ds's first row; ds does not show the clone's
        // unposted row.
        QCOMPARE(clone->rowAt(1), ds->rowAt(0));   // Bruno, then Caio
        QCOMPARE(clone->rowAt(2), ds->bookmark());
        // Posted, Beto takes its sorted place before Bruno in both cursors.
        clone->post();
        QCOMPARE(names(*clone), (QStringList{QStringLiteral("Beto"), QStringLiteral("Bruno"), QStringLiteral("Caio"),
                                             QStringLiteral("Carla")}));
        QCOMPARE(names(*ds), names(*clone));
    }

    // A move to another row posts the row being edited first; the cursor goes to the row that
    // was shown at that place (the one clicked), wherever the post moved the rows.
    void movingToARowPostsAndLandsOnIt()
    {
        auto ds = makeRegister();
        ds->setIndexFieldNames(QStringLiteral("NOME"));
        addRow(*ds, 1, 10, QStringLiteral("Carla"));
        addRow(*ds, 2, 20, QStringLiteral("Ana"));
        addRow(*ds, 3, 30, QStringLiteral("Bruno"));
        addRow(*ds, 4, 40, QStringLiteral("Diana"));
        ds->mergeChangeLog();
        ds->first();   // Ana, Bruno, Carla, Diana
        ds->edit();
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Zeca"));
        // Position 2 showed Carla with Ana first; posting Zeca moves it to the end, and the cursor
        // still lands on Carla, now at position 1.
        ds->setRecNo(2);   // Carla
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Carla"));
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Bruno"), QStringLiteral("Carla"), QStringLiteral("Diana"),
                                          QStringLiteral("Zeca")}));

        ds->last();   // Zeca
        ds->insert();
        ds->fieldByName(QStringLiteral("ID")).setValue(5);
        ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Abel"));
        // Moving to the new row's own position posts it; sorted, Abel goes to position 0 and the
        // cursor follows it there.
        ds->setRecNo(ds->recNo());   // the new row itself: posted, and the cursor on it
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Abel"));
        QCOMPARE(ds->recNo(), 0);
    }

    void bookmarksSurviveResortsAndEdits()
    {
        auto ds = makeRegister();
        // CODIGO runs 50 down to 1 and NOME repeats N0 to N6, so each order puts row 17 somewhere
        // else.
        for (int i = 0; i < 50; ++i)
            addRow(*ds, i + 1, 50 - i, QStringLiteral("N%1").arg(i % 7));
        ds->mergeChangeLog();
        QVERIFY(ds->locate(QStringLiteral("ID"), {17}));
        const Bookmark mark = ds->bookmark();
        ds->setIndexFieldNames(QStringLiteral("CODIGO"));
        ds->first();
        ds->setIndexFieldNames(QStringLiteral("NOME;ID"));
        ds->last();
        ds->gotoBookmark(mark);
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 17);
        // re-sorting keeps the current row current
        ds->setIndexFieldNames(QStringLiteral("CODIGO"));
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 17);

        ds->deleteRecord();
        // Deleted, the bookmark is invalid until cancelUpdates brings the row back.
        QVERIFY(!ds->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(DataError, ds->gotoBookmark(mark));
        ds->cancelUpdates();
        QVERIFY(ds->bookmarkValid(mark));
    }

    // A clone shares rows and change log with its source but has its own cursor and order.
    void cloneCursorsShareRowsButNotPosition()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        addRow(*ds, 2, 2, QStringLiteral("Bia"));
        addRow(*ds, 3, 3, QStringLiteral("Caio"));
        ds->mergeChangeLog();
        ds->first();
        ds->next();
        auto clone = ds->clone();
        QCOMPARE(clone->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bia"));   // positioned like its source
        // Sorting the clone by NOME moves its own cursor only; the source stays on Bia.
        clone->setIndexFieldNames(QStringLiteral("NOME"));
        clone->last();
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bia"));

        // a change through the clone is a change of the shared rows and change log
        clone->edit();
        clone->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Aaron"));
        clone->post();
        QCOMPARE(clone->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Aaron"));
        QCOMPARE(ds->changeCount(), 1);
        ds->last();
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Aaron"));
        QCOMPARE(ds->fieldByName(QStringLiteral("DOBRO")).asMoney(), Money());

        // the clone keeps its own order: the edited row took its place there, so does a new one
        addRow(*ds, 4, 4, QStringLiteral("Beto"));
        // The clone sorts by NOME: Aaron, formerly Caio, then Ana, Beto, Bia.
        QCOMPARE(names(*clone), (QStringList{QStringLiteral("Aaron"), QStringLiteral("Ana"), QStringLiteral("Beto"), QStringLiteral("Bia")}));
        ds->first();
        // Natural order in the source puts Ana first.
        ds->deleteRecord();   // Ana
        QCOMPARE(clone->recordCount(), 3);
        ds->cancelUpdates();
        QCOMPARE(clone->recordCount(), 3);   // Ana back, Beto gone
        QVERIFY(clone->locate(QStringLiteral("NOME"), {QStringLiteral("Ana")}));
        QVERIFY(clone->locate(QStringLiteral("NOME"), {QStringLiteral("Bia")}));
        QCOMPARE(ds->changeCount(), 0);
    }

    // A dataset read again, its rows once with a pending change and texts long enough for
    // blocks of their own: it holds the new rows only, its texts whole, no change left to apply;
    // a clone made before keeps the rows it shared.
    void readAgainHoldsOnlyTheNewRows_data()
    {
        QTest::addColumn<bool>("cloned");
        QTest::addRow("alone") << false;
        QTest::addRow("beside a clone") << true;
    }

    void readAgainHoldsOnlyTheNewRows()
    {
        QFETCH(bool, cloned);
        auto ds = std::make_unique<DataSet>(QStringLiteral("cdsTextos"));
        ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer));
        ds->addField(FieldDef(QStringLiteral("TEXTO"), FieldType::Memo));
        // close and createDataSet drop the old rows; the final merge leaves the new ones as
        // unchanged base rows.
        const auto read = [&ds](const QStringList &texts) {
            ds->close();
            ds->createDataSet();
            for (int i = 0; i < texts.size(); ++i) {
                ds->append();
                ds->field(0).setValue(i + 1);
                ds->field(1).setValue(texts[i]);
                ds->post();
            }
            ds->mergeChangeLog();
        };
        // Two memos of 20000 and 70000 characters among the first read.
        const QString longText = QString(20000, u'L'), longest = QString(70000, u'X');
        read({QStringLiteral("primeiro"), longText, longest, QStringLiteral("quarto")});
        ds->first();
        ds->edit();
        ds->field(1).setValue(QStringLiteral("mudado"));
        ds->post();
        QCOMPARE(ds->changeCount(), 1);
        // Taken after the edit, the clone shares the pending change.
        std::unique_ptr<DataSet> clone = cloned ? ds->clone() : nullptr;

        const QStringList again{QStringLiteral("novo"), QString(30000, u'N'), QStringLiteral("fim")};
        // The second read has three rows with a 30000-character text, all different from the
        // first.
        read(again);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->changeCount(), 0);
        QStringList texts;
        for (ds->first(); !ds->eof(); ds->next())
            texts << ds->field(1).asString();
        QCOMPARE(texts, again);
        if (clone) {
            // The clone keeps the four old rows and its one change, long texts whole, after the
            // source was read again.
            QCOMPARE(clone->recordCount(), 4);
            QCOMPARE(clone->changeCount(), 1);
            clone->first();
            QCOMPARE(clone->field(1).asString(), QStringLiteral("mudado"));
            clone->next();
            QCOMPARE(clone->field(1).asString(), longText);
            clone->next();
            QCOMPARE(clone->field(1).asString(), longest);
        }
    }

    // Closed after a large read, a dataset lets the rows' room go: only a page of rows' room
    // is kept for the next read.
    void closedAfterALargeReadHoldsLittle()
    {
        DataSet ds(QStringLiteral("cdsNumeros"));
        for (int c = 0; c < 6; ++c)
            ds.addField(FieldDef(QStringLiteral("N%1").arg(c), FieldType::Integer));
        ds.createDataSet();
        // Ten thousand rows of six integers, enough that the room they take outweighs a page.
        for (int r = 0; r < 10000; ++r) {
            ds.append();
            for (int c = 0; c < 6; ++c)
                ds.field(c).setValue(r + c);
            ds.post();
        }
        ds.mergeChangeLog();
        const std::size_t open = ds.memoryBytes();
        ds.close();
        // After close, less than a quarter of the open size may remain.
        QVERIFY2(ds.memoryBytes() < open / 4, qPrintable(QStringLiteral("%1 of %2 bytes kept").arg(ds.memoryBytes()).arg(open)));
        // Reopened after the shrink, the dataset takes and reads a row as usual.
        ds.createDataSet();
        ds.append();
        ds.field(0).setValue(7);
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.field(0).asInteger(), 7);
    }

    // A field's setText and getText hooks run on each text write and read; typed text that does
    // not convert, or a read-only field, is refused.
    void textHooksRunOnEveryWrite()
    {
        auto ds = makeRegister();
        Field &nome = ds->fieldByName(QStringLiteral("NOME"));
        // The hook takes S or N in any case and ignores anything else, leaving the field as it
        // was.
        nome.setText = [](Field &f, const QString &text) {
            const QString up = text.toUpper();
            if (up == QLatin1String("S") || up == QLatin1String("N"))
                f.setValue(up);
        };
        // The display text is wrapped in angle brackets; the edit text is the plain value.
        nome.getText = [](const Field &f, bool display) { return display ? QStringLiteral("<%1>").arg(f.asString()) : f.asString(); };
        ds->append();
        ds->fieldByName(QStringLiteral("ID")).setValue(1);
        nome.setEditText(QStringLiteral("s"));
        nome.setEditText(QStringLiteral("x"));   // refused by the hook: unchanged
        QCOMPARE(nome.asString(), QStringLiteral("S"));
        QCOMPARE(nome.displayText(), QStringLiteral("<S>"));
        QCOMPARE(nome.editText(), QStringLiteral("S"));

        Field &codigo = ds->fieldByName(QStringLiteral("CODIGO"));
        try {
            // 12a does not convert to an integer, so the write throws and names the text.
            codigo.setEditText(QStringLiteral("12a"));
            QFAIL("accepted a non-number");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("'12a' não é um valor inteiro válido"));
        }
        // Read-only set on the field's definition after the dataset was made still blocks a text
        // write.
        codigo.def().readOnly = true;
        QVERIFY_THROWS_EXCEPTION(DataError, codigo.setEditText(QStringLiteral("3")));
    }

    void defaultTextFollowsTheProgramsFormats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Typed text uses a comma for decimals and a dot for thousands, and the display follows
        // the format given.
        QTest::newRow("money with thousands") << int(FieldType::Money) << QStringLiteral(",##0.00") << QStringLiteral("1.234,5") << QStringLiteral("1.234,50");
        QTest::newRow("money keeps four decimals") << int(FieldType::Money) << QStringLiteral("0.0000") << QStringLiteral("-0,0001") << QStringLiteral("-0,0001");
        // 10,005 is stored as raw 100050; only the display rounds it to two places.
        QTest::newRow("money rounds only the text") << int(FieldType::Money) << QStringLiteral(",##0.00") << QStringLiteral("10,005") << QStringLiteral("10,01");
        QTest::newRow("date") << int(FieldType::Date) << QString() << QStringLiteral("05/03/2024") << QStringLiteral("05/03/2024");
        // A date mask left blank reads as null, shown as empty text.
        QTest::newRow("blank date mask is null") << int(FieldType::Date) << QString() << QStringLiteral("  /  /    ") << QString();
        QTest::newRow("time") << int(FieldType::Time) << QString() << QStringLiteral("13:05:09") << QStringLiteral("13:05:09");
        QTest::newRow("float") << int(FieldType::Float) << QStringLiteral(",##0.000") << QStringLiteral("1234,5") << QStringLiteral("1.234,500");
    }

    void defaultTextFollowsTheProgramsFormats()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DataSet ds;
        Field &f = ds.addField(FieldDef(QStringLiteral("V"), FieldType(type)).withDisplayFormat(format));
        ds.createDataSet();
        ds.append();
        f.setEditText(typed);
        QCOMPARE(f.displayText(), shown);
    }

    void textLongerThanTheFieldIsCut()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Um nome bem mais longo que vinte"));
        // The 32-character name is cut to NOME's 20.
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Um nome bem mais lon"));
    }

    void refusalsOfReadOnlyAndDeniedChanges()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        // Edits are denied while inserts and deletes stay allowed.
        ds->setAllowedChanges(true, false, true);
        try {
            ds->edit();
            QFAIL("edit allowed");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("Modificações não são permitidas"));
        }
        addRow(*ds, 2, 2, QStringLiteral("Bia"));   // inserting still works
        // Deleting still works, since deletes are allowed.
        ds->deleteRecord();
        // Read-only overrides the allowed changes: append and delete are both refused.
        ds->setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(DataError, ds->append());
        QVERIFY_THROWS_EXCEPTION(DataError, ds->deleteRecord());
    }

    void controlsDisabledSilenceViewsUntilOneReset()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        QSignalSpy changed(ds.get(), &DataSet::rowChanged);
        QSignalSpy current(ds.get(), &DataSet::currentChanged);
        QSignalSpy resets(ds.get(), &DataSet::reset);
        // While disabled, no rowChanged, currentChanged or reset reaches the views, through 18
        // appends and 19 edits.
        ds->disableControls();
        for (int i = 2; i < 20; ++i)
            addRow(*ds, i, i, QStringLiteral("N"));
        for (ds->first(); !ds->eof(); ds->next()) {
            ds->edit();
            ds->fieldByName(QStringLiteral("CODIGO")).setValue(0);
            ds->post();
        }
        QVERIFY(ds->controlsDisabled());
        QCOMPARE(changed.size() + current.size() + resets.size(), 0);
        ds->enableControls();
        // enableControls sends a single reset for everything that happened meanwhile.
        QCOMPARE(resets.size(), 1);
    }

    // Fields set together tell the views once, at the end (of the outermost, when nested),
    // also when a refused value ends them early; each field's change hook still runs as it
    // is set, and nothing set tells nothing.
    void fieldsSetTogetherTellTheViewsOnce()
    {
        auto ds = makeRegister();
        addRow(*ds, 1, 1, QStringLiteral("Ana"));
        addRow(*ds, 2, 2, QStringLiteral("Bia"));
        ds->first();
        ds->edit();
        Field &codigo = ds->fieldByName(QStringLiteral("CODIGO"));
        Field &nome = ds->fieldByName(QStringLiteral("NOME"));
        int hooks = 0;
        // Counts CODIGO's change hook, which must run as the field is set even inside the block.
        codigo.changed = [&hooks](Field &) { ++hooks; };
        // Refuses the name X, ending the second block early.
        nome.validate = [](const Field &, const QVariant &value) {
            if (value.toString() == QLatin1String("X"))
                throw DataError(QStringLiteral("Nome inválido"));
        };
        QSignalSpy changed(ds.get(), &DataSet::rowChanged);
        int heardInside = -1;
        ds->setFieldsTogether([&] {
            codigo.setValue(5);
            nome.setValue(QStringLiteral("Cid"));
            ds->fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(Money::fromRaw(20000)));
            // Nothing has been heard yet inside the block.
            heardInside = int(changed.size());
        });
        QCOMPARE(heardInside, 0);
        QCOMPARE(hooks, 1);
        QCOMPARE(changed.size(), 1);
        // The one notification names row 0, the edited row.
        QCOMPARE(changed.first().first().toInt(), 0);
        // DOBRO already follows the PRECO of 20000: 40000.
        QCOMPARE(ds->fieldByName(QStringLiteral("DOBRO")).asMoney(), Money::fromRaw(40000));

        changed.clear();
        QVERIFY_THROWS_EXCEPTION(DataError, ds->setFieldsTogether([&] {
            codigo.setValue(6);
            nome.setValue(QStringLiteral("X"));
            codigo.setValue(7);
        }));
        // X stops the block: CODIGO keeps the 6 set before it, the 7 is never set, and the views
        // still hear once.
        QCOMPARE(codigo.asInteger(), 6);
        QCOMPARE(changed.size(), 1);

        changed.clear();
        ds->setFieldsTogether([&] {
            // The inner block ends without telling; only the end of the outer one does.
            ds->setFieldsTogether([&] { codigo.setValue(8); });
            heardInside = int(changed.size());
            nome.setValue(QStringLiteral("Dora"));
        });
        QCOMPARE(heardInside, 0);
        QCOMPARE(changed.size(), 1);

        changed.clear();
        // An empty block tells nothing.
        ds->setFieldsTogether([] {});
        QCOMPARE(changed.size(), 0);
        ds->post();
        // Posted, the first row holds the name set last, Dora.
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("Dora"), QStringLiteral("Bia")}));
    }

    void walkingAndLocating()
    {
        auto ds = makeRegister();
        QVERIFY(ds->isEmpty());
        ds->first();
        // On an empty dataset first leaves both eof and bof set, and deleting is refused.
        QVERIFY(ds->eof() && ds->bof());
        QVERIFY_THROWS_EXCEPTION(DataError, ds->deleteRecord());
        addRow(*ds, 1, 10, QStringLiteral("Maria José"));
        addRow(*ds, 2, 20, QStringLiteral("José"));
        ds->last();
        // eof is already true on the last row; next stays on ID 2.
        QVERIFY(ds->eof());
        ds->next();
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 2);
        ds->prior();
        ds->prior();
        QVERIFY(ds->bof());
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 1);
        // Ignoring case, josé matches José (ID 2), not Maria José, since the whole value must
        // match.
        QVERIFY(ds->locate(QStringLiteral("NOME"), {QStringLiteral("josé")}, true));
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 2);
        // A partial match: Maria begins Maria José, and the text 10 matches its CODIGO of 10.
        QVERIFY(ds->locate(QStringLiteral("NOME;CODIGO"), {QStringLiteral("Maria"), QStringLiteral("10")}, false, true));
        QVERIFY(!ds->locate(QStringLiteral("ID"), {3}));
        // A failed locate leaves the cursor where it was, on ID 1.
        QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asInteger(), 1);
    }

    // A search by key finds the row a walk over the rows finds, whatever happened to them
    // since the first search: rows edited here or through a clone, added, deleted, reverted,
    // read again from the database or with a refused change rebased, forgotten, changes
    // cancelled or merged, the order changed, the rows read anew; values repeated among rows,
    // texts in any case, empty and null. Many rows are written over, so the record of what
    // changed also starts over on the way.
    void locatingByKeyFindsWhatAWalkFinds()
    {
        DataSet ds(QStringLiteral("cdsChaves"));
        ds.addField(QStringLiteral("ID"), FieldType::Integer);
        ds.addField(QStringLiteral("CODIGO"), FieldType::Integer);
        ds.addField(QStringLiteral("NOME"), FieldType::String, 20);
        ds.addField(QStringLiteral("PRECO"), FieldType::Money);
        ds.addField(FieldDef(QStringLiteral("DOBRO"), FieldType::Money).asCalculated());
        ds.onCalcFields = [](DataSet &d) {
            d.fieldByName(QStringLiteral("DOBRO")).setValue(QVariant::fromValue(d.fieldByName(QStringLiteral("PRECO")).asMoney() * 2));
        };
        // Names that differ only by case or accent, one that begins another, a null and an empty
        // text.
        const QStringList nomes{QStringLiteral("José"), QStringLiteral("JOSÉ"), QStringLiteral("josé maria"),
                                QStringLiteral("Ana"), QStringLiteral("ana"), QStringLiteral("Ângela"),
                                QStringLiteral("Bia"), QString(), QStringLiteral("")};
        // A fixed seed, so every run replays the same 3000 steps.
        QRandomGenerator random(76);
        const auto nome = [&] {
            const QString n = nomes[random.bounded(int(nomes.size()))];
            return n.isNull() ? QVariant() : QVariant(n);
        };
        const auto codigo = [&] { return QVariant(random.bounded(6)); };
        const auto preco = [&] { return QVariant::fromValue(Money::fromRaw(10000 * random.bounded(4))); };
        int nextId = 1;
        const auto fill = [&](DataSet &d) {
            d.field(0).setValue(nextId++);
            d.field(1).setValue(codigo());
            d.field(2).setValue(nome());
            d.field(3).setValue(preco());
        };
        // Closes and refills with 12 new rows, merged, as a read from the database would leave
        // them; IDs keep counting up.
        const auto readAnew = [&] {
            ds.close();
            ds.createDataSet();
            for (int i = 0; i < 12; ++i) {
                ds.append();
                fill(ds);
                ds.post();
            }
            ds.mergeChangeLog();
        };
        readAnew();
        // The clone is made once here and made again after each readAnew.
        std::unique_ptr<DataSet> clone = ds.clone();

        // the search in both ways from the same current row: the same outcome and row
        const auto compare = [&](DataSet &d, int step) {
            const int field = random.bounded(5);
            const QString name = d.field(field).name();
            // IDs are drawn from 0 to nextId, so some searches are for IDs no row was given.
            QVariant value = field == 0   ? QVariant(random.bounded(nextId + 1))
                             : field == 1 ? codigo()
                             : field == 2 ? nome()
                                          : preco();
            // DOBRO, field 4, is searched with a doubled price, a value it can hold.
            if (field == 4)
                value = QVariant::fromValue(value.value<Money>() * 2);
            // a beginning of one or two letters (a scan is never empty)
            const bool text = field == 2, caseInsensitive = text && random.bounded(2);
            const bool partial = text && !value.toString().isEmpty() && random.bounded(2);
            if (partial)
                value = value.toString().left(1 + random.bounded(2));
            // The walk's landing row is noted, the cursor put back, and the keyed search must then
            // land on the same row with the same outcome.
            const Bookmark start = d.bookmark();
            const bool walked = d.locate(name, {value}, caseInsensitive, partial);
            const Bookmark byWalk = d.bookmark();
            // With no current row there is nothing to go back to, and the keyed search starts from
            // the same empty position.
            if (start != NoBookmark)
                d.gotoBookmark(start);
            const bool keyed = d.locateByKey(name, value, caseInsensitive, partial);
            const QString what = QStringLiteral("step %1: %2 %3 %4%5").arg(step).arg(name, value.toString(),
                caseInsensitive ? QStringLiteral("any case") : QString(), partial ? QStringLiteral(" beginning") : QString());
            QVERIFY2(keyed == walked, qPrintable(what));
            QVERIFY2(d.bookmark() == byWalk, qPrintable(what));
        };

        for (int step = 0; step < 3000; ++step) {
            // One step in four works on the clone.
            DataSet &d = random.bounded(4) == 0 ? *clone : ds;
            const RowId row = d.bookmark();
            switch (random.bounded(15)) {
            case 0:
            case 1:
            case 2:
                if (row != NoBookmark) {   // an edit of some of the fields
                    d.edit();
                    if (random.bounded(2))
                        d.field(1).setValue(codigo());
                    if (random.bounded(2))
                        d.field(2).setValue(nome());
                    if (random.bounded(2))
                        d.field(3).setValue(preco());
                    if (random.bounded(8) == 0)
                        d.cancel();
                    else
                        d.post();
                }
                break;
            case 3:
            case 4:
                // Append or insert at random, with one in six cancelled instead of posted.
                random.bounded(2) ? d.append() : d.insert();
                fill(d);
                random.bounded(6) == 0 ? d.cancel() : d.post();
                break;
            case 5:
                if (row != NoBookmark)
                    d.deleteRecord();
                break;
            case 6:
                d.revertRecord();
                break;
            case 7:
                if (random.bounded(3) == 0)
                    d.cancelUpdates();
                else
                    d.mergeChangeLog();
                break;
            case 8:   // read again from the database, not logged
                if (row != NoBookmark)
                    d.refreshRow(row, {{1, codigo()}, {2, nome()}, {3, preco()}});
                break;
            case 9:   // a refused change: the row takes what the database holds
                // Only a row with a pending modification is rebased.
                if (row != NoBookmark && d.rowStateOf(row) == RowState::Modified)
                    d.rebaseRow(row, {{1, codigo()}, {2, nome()}}, {2});
                break;
            case 10:
                // Only a pending insert is forgotten.
                if (row != NoBookmark && d.rowStateOf(row) == RowState::Inserted)
                    d.forgetRows({row});
                break;
            case 11: {
                static const QStringList orders{QString(), QStringLiteral("NOME"), QStringLiteral("CODIGO;NOME"),
                                                QStringLiteral("PRECO")};
                // The orders include none at all, a text, two keys, and money.
                d.setIndexFieldNames(orders[random.bounded(int(orders.size()))]);
                break;
            }
            case 12:
                if (random.bounded(20) == 0) {
                    readAnew();
                    clone = ds.clone();
                }
                break;
            case 13:   // a row written over again and again
                // Fifty posts of NOME on one row within a single step, skipped when there is no
                // current row.
                for (int i = 0; i < 50 && row != NoBookmark; ++i) {
                    d.edit();
                    d.field(2).setValue(nome());
                    d.post();
                }
                break;
            default:
                if (d.rowCount() > 0)
                    d.setRecNo(random.bounded(d.rowCount()));
                break;
            }
            // Three searches after each step, two in three on the source; the test stops at the
            // first failure, so the step in the message is the first that went wrong.
            for (int i = 0; i < 3; ++i) {
                compare(random.bounded(3) ? ds : *clone, step);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
