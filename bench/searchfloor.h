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

// Every value of a fetched row touched, texts by their own length: what reading it costs.
inline std::size_t touchRow(const unsigned char *buf, const Layout &layout)
{
    std::size_t sum = 0;
    for (const auto &f : layout.fields) {
        if (*reinterpret_cast<const short *>(buf + f.nullOffset))
            continue;
        const unsigned char *at = buf + f.offset;
        unsigned length = f.length;
        if (f.type == SQL_VARYING) {
            unsigned short used = 0;
            std::memcpy(&used, at, sizeof used);
            at += sizeof used;
            length = used;
        }
        for (unsigned i = 0; i < length; ++i)
            sum += at[i];
    }
    return sum;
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
    CachedSearch(BareClient &client, const QString &sql) : m_client(client)
    {
        BareClient::Status &st = client.status();
        const QByteArray text = positional(sql).toUtf8();
        Firebird::ITransaction *tr = client.beginReadOnly();
        m_statement = client.attachment()->prepare(&st, tr, 0, text.constData(), 3,
                                                   Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        tr->commit(&st);
        m_in = m_statement->getInputMetadata(&st);
        m_inBuffer.resize(m_in->getMessageLength(&st));
        m_out = m_statement->getOutputMetadata(&st);
        m_outBuffer.resize(m_out->getMessageLength(&st));
        m_layout.emplace(m_out, st);
    }
    ~CachedSearch()
    {
        BareClient::Status &st = m_client.status();
        m_in->release();
        m_out->release();
        m_statement->free(&st);
    }
    CachedSearch(const CachedSearch &) = delete;
    CachedSearch &operator=(const CachedSearch &) = delete;

    // Runs with `values` by name, in `tr` or in a read-only transaction of its own; the rows read.
    int run(const QVariantMap &values, Firebird::ITransaction *tr = nullptr)
    {
        BareClient::Status &st = m_client.status();
        for (unsigned i = 0; i < unsigned(m_names.size()); ++i)
            bind(i, values.value(m_names[i]));
        Firebird::ITransaction *own = tr ? nullptr : m_client.beginReadOnly();
        Firebird::IResultSet *rs = m_statement->openCursor(&st, tr ? tr : own, m_in, m_inBuffer.data(), m_out, 0);
        int rows = 0;
        std::size_t sum = 0;
        while (rs->fetchNext(&st, m_outBuffer.data()) == Firebird::IStatus::RESULT_OK) {
            ++rows;
            sum += touchRow(m_outBuffer.data(), *m_layout);
        }
        rs->close(&st);
        if (own)
            own->commit(&st);
        return sum == std::size_t(-1) ? -1 : rows;
    }

private:
    // ":NAME" outside quotes becomes "?", its name remembered for the value.
    QString positional(const QString &sql)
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
                m_names << sql.mid(i + 1, j - i - 1);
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
        BareClient::Status &st = m_client.status();
        unsigned char *at = m_inBuffer.data() + m_in->getOffset(&st, i);
        const short null = v.isNull() ? -1 : 0;
        std::memcpy(m_inBuffer.data() + m_in->getNullOffset(&st, i), &null, sizeof null);
        if (null)
            return;
        const unsigned length = m_in->getLength(&st, i);
        switch (m_in->getType(&st, i) & ~1u) {
        case SQL_SHORT: {
            const auto n = static_cast<short>(v.toInt());
            std::memcpy(at, &n, sizeof n);
            break;
        }
        case SQL_LONG: {
            const auto n = static_cast<int>(v.toLongLong());
            std::memcpy(at, &n, sizeof n);
            break;
        }
        case SQL_INT64: {
            qint64 n = v.toLongLong();
            for (int s = m_in->getScale(&st, i); s < 0; ++s)
                n *= 10;
            std::memcpy(at, &n, sizeof n);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE encoded = m_client.master()->getUtilInterface()->encodeDate(
                unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(at, &encoded, sizeof encoded);
            break;
        }
        case SQL_VARYING: {
            const QByteArray text = v.toString().toUtf8().left(length);
            const auto used = static_cast<unsigned short>(text.size());
            std::memcpy(at, &used, sizeof used);
            std::memcpy(at + sizeof used, text.constData(), used);
            break;
        }
        case SQL_TEXT: {
            const QByteArray text = v.toString().toUtf8().left(length);
            std::memset(at, ' ', length);
            std::memcpy(at, text.constData(), std::size_t(text.size()));
            break;
        }
        default:
            throw std::runtime_error("CachedSearch: a parameter of a type the floor does not bind");
        }
    }

    BareClient &m_client;
    QStringList m_names;   // by "?", in order
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_in = nullptr, *m_out = nullptr;
    std::vector<unsigned char> m_inBuffer, m_outBuffer;
    std::optional<Layout> m_layout;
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
