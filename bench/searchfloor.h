#pragma once

// The floors of a search, through the bare client, each value of each row read out of the
// client's buffer:
// - CachedSearch: what the window does with its cached statement. The statement is prepared
//   once; each search binds its values in the types the server declared for them and runs
//   it again in a read-only transaction, as the window's read.
// - bareRows: the same statement with its values written in as literals, prepared at every
//   run (the floor the searches were measured against before).

#include "bareclient.h"
#include "spread.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELTO_BENCH_CALLGRIND 1
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace bench {

inline QString withLiterals(const QString &sql, const QVariantMap &params)
{
    static const QRegularExpression name(QStringLiteral(":([A-Z_][A-Z0-9_]*)"));
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(at, m.capturedStart() - at);
        const QVariant v = params.value(m.captured(1));
        if (v.typeId() == QMetaType::QDate)
            out += QStringLiteral("DATE '%1'").arg(v.toDate().toString(Qt::ISODate));
        else if (v.typeId() == QMetaType::QString)
            out += u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        else
            out += v.toString();
        at = m.capturedEnd();
    }
    return out + sql.mid(at);
}

// Rows of `sql`, prepared for this one run, every value's bytes read out of the client's buffer.
inline int bareRows(BareClient &bare, const QString &sql)
{
    int rows = 0;
    std::size_t sum = 0;
    std::optional<Layout> layout;
    bare.fetch(sql.toUtf8().constData(), [&](const unsigned char *buf, Firebird::IMessageMetadata *meta) {
        if (!layout)
            layout.emplace(meta, bare.status());
        ++rows;
        sum += touchRow(buf, *layout);
    });
    return sum == std::size_t(-1) ? -1 : rows;
}

// A search's cached statement: ":NAME" parameters (each occurrence takes the value of
// its name), bound in their declared types.
class CachedSearch
{
public:
    CachedSearch(BareClient &client, const QString &sql)
        : m_client(client), m_statement(client, positional(sql, m_names).toUtf8().constData())
    {
    }

    // Runs with `values` by name, in `tr` or in a read-only transaction of its own; the rows read.
    int run(const QVariantMap &values, Firebird::ITransaction *tr = nullptr)
    {
        for (unsigned i = 0; i < unsigned(m_names.size()); ++i)
            bind(i, values.value(m_names[i]));
        Firebird::ITransaction *own = tr ? nullptr : m_client.beginReadOnly();
        const int rows = m_statement.run(tr ? tr : own);
        if (own)
            own->commit(&m_client.status());
        return m_statement.checksum() == std::size_t(-1) ? -1 : rows;
    }

private:
    // ":NAME" outside quotes becomes "?", its name remembered for the value.
    static QString positional(const QString &sql, QStringList &names)
    {
        QString out;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (c == u'\'' || c == u'"') {
                const qsizetype end = sql.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? sql.size() : end + 1;
                out += sql.mid(i, stop - i);
                i = stop - 1;
                continue;
            }
            if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
                qsizetype j = i + 1;
                while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                    ++j;
                names << sql.mid(i + 1, j - i - 1);
                out += u'?';
                i = j - 1;
                continue;
            }
            out += c;
        }
        return out;
    }

    void bind(unsigned i, const QVariant &v)
    {
        if (v.isNull()) {
            m_statement.setNull(i);
            return;
        }
        switch (m_statement.type(i)) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            m_statement.setInteger(i, v.toLongLong());
            break;
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            m_statement.setDate(i, unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            break;
        }
        case SQL_VARYING:
        case SQL_TEXT: {
            const QByteArray text = v.toString().toUtf8();
            m_statement.setText(i, text.constData(), std::size_t(text.size()));
            break;
        }
        default:
            throw std::runtime_error("CachedSearch: a parameter of a type the floor does not bind");
        }
    }

    BareClient &m_client;
    QStringList m_names;   // by "?", in order
    TypedStatement m_statement;
};

// Under callgrind started with --instr-atstart=no, the instructions of one side alone:
// BENCH_COLLECT=window or BENCH_COLLECT=floor (the cached statement's), of the searches whose
// name holds BENCH_SEARCH (every search when it is not set), from the third run on (the first
// ones also prepare the statement and lay the window out).
inline void collect(const char *side, const char *search, int run, bool on)
{
#ifdef VELTO_BENCH_CALLGRIND
    static const QByteArray chosen = qgetenv("BENCH_COLLECT");
    static const QByteArray only = qgetenv("BENCH_SEARCH");
    if (chosen != side || !QByteArray(search).contains(only) || run < 2)
        return;
    if (on)
        CALLGRIND_START_INSTRUMENTATION;
    else
        CALLGRIND_STOP_INSTRUMENTATION;
#else
    Q_UNUSED(side);
    Q_UNUSED(search);
    Q_UNUSED(run);
    Q_UNUSED(on);
#endif
}

// What a floor runs for one of the window's searches: the window's statement and values
// (other values than the window's, so it finds no page the window read).
struct FloorSearch
{
    QString sql;
    QVariantMap values;
};

// A statement the window runs before its search, in the same read-only transaction (a saved
// search's text).
struct FirstRead
{
    QString sql;
    QVariantMap values;
};

// A search of the window in its steps: `prepare` fills the filters as the clerk types them
// (not timed), `search` runs the search and gives its rows (the list open), `show` lets the
// event loop turn until the list is painted, as the clerk sees it.
struct WindowSearch
{
    std::function<void()> prepare;
    std::function<int()> search;
    std::function<void()> show;
};

// Runs a search of the window and its two floors `runs` times, one after another, and prints
// the medians of wall time and CPU and the messages sent, window against each floor; `floor`
// is asked after the window's search.
inline void compareWithFloors(BareClient &bare, const char *name, int runs, double targetMs, const WindowSearch &window,
                              const std::function<FloorSearch()> &floor,
                              const std::optional<FirstRead> &first = std::nullopt)
{
    std::vector<double> open, shown, cached, literal, openCpu, shownCpu, cachedCpu, literalCpu;
    int rows = 0, cachedRows = 0, literalRows = 0;
    long packets = 0, keptPackets = 0, literalPackets = 0;   // sent to the server, over every run
    std::unique_ptr<CachedSearch> statement, firstStatement;
    for (int i = 0; i < runs; ++i) {
        if (window.prepare) {
            window.prepare();
            QCoreApplication::processEvents();   // as between the clerk's keys
        }
        Wire before = wire();
        collect("window", name, i, true);
        const double c0 = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        rows = window.search();
        const double c1 = cpuSeconds();
        open.push_back(double(clock.nsecsElapsed()) / 1e6);
        window.show();
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        const double c2 = cpuSeconds();
        collect("window", name, i, false);
        openCpu.push_back((c1 - c0) * 1000);
        shownCpu.push_back((c2 - c0) * 1000);
        packets += wire().out - before.out;

        const FloorSearch f = floor();
        if (!statement) {
            statement = std::make_unique<CachedSearch>(bare, f.sql);
            if (first)
                firstStatement = std::make_unique<CachedSearch>(bare, first->sql);
        }
        before = wire();
        double c = cpuSeconds();
        collect("floor", name, i, true);
        cached.push_back(elapsedMs([&] {
            if (!firstStatement) {
                cachedRows = statement->run(f.values);
                return;
            }
            Firebird::ITransaction *tr = bare.beginReadOnly();
            firstStatement->run(first->values, tr);
            cachedRows = statement->run(f.values, tr);
            tr->commit(&bare.status());
        }));
        collect("floor", name, i, false);
        cachedCpu.push_back((cpuSeconds() - c) * 1000);
        keptPackets += wire().out - before.out;

        const QString sql = withLiterals(f.sql, f.values);
        before = wire();
        c = cpuSeconds();
        literal.push_back(elapsedMs([&] { literalRows = bareRows(bare, sql); }));
        literalCpu.push_back((cpuSeconds() - c) * 1000);
        literalPackets += wire().out - before.out;
    }
    const double o = median(open), sh = median(shown), k = median(cached), l = median(literal);
    const double oc = median(openCpu), sc = median(shownCpu), kc = median(cachedCpu), lc = median(literalCpu);
    std::printf("%s_ms: median %.2f slowest %.1f rows %d ratio_to_target %.2f\n"
                "  floor_median %.2f floor_rows %d ratio_to_floor %.2f messages %.1f floor_messages %.1f\n"
                "  shown_median %.2f shown_ratio_to_floor %.2f\n"
                "  cpu %.2f shown_cpu %.2f floor_cpu %.2f cpu_ratio %.2f shown_cpu_ratio %.2f\n"
                "  old_floor_median %.2f old_floor_rows %d ratio_to_old_floor %.2f shown_ratio_to_old_floor %.2f"
                " old_floor_messages %.1f old_floor_cpu %.2f\n",
                name, o, spread(open).highest, rows, sh / targetMs, k, cachedRows, o / k, double(packets) / runs,
                double(keptPackets) / runs, sh, sh / k, oc, sc, kc, oc / kc, sc / kc, l, literalRows, o / l, sh / l,
                double(literalPackets) / runs, lc);
}

} // namespace bench
