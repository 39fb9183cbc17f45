#pragma once

// The floors of the benchmarks: the Firebird client library called directly, without the
// program's own layer, doing only what the measured work cannot avoid.

#include "spread.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

namespace bench {

// Peak resident memory is reset, so a later peakGrowthMb() gives the growth of one step.
inline long residentKb(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0)
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

inline long resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return residentKb("VmRSS");
}

inline double peakGrowthMb(long rssBeforeKb)
{
    return double(residentKb("VmHWM") - rssBeforeKb) / 1024.0;
}

// One attachment, one transaction at a time, statements prepared by hand.
class BareClient
{
public:
    using Status = Firebird::ThrowStatusWrapper;

    BareClient(const QString &database, const QString &user, const QString &password)
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus())
    {
        Firebird::IXpbBuilder *dpb = m_master->getUtilInterface()->getXpbBuilder(&m_status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&m_status, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "UTF8");
        m_attachment = m_master->getDispatcher()->attachDatabase(&m_status, database.toUtf8().constData(),
                                                                 dpb->getBufferLength(&m_status), dpb->getBuffer(&m_status));
        dpb->dispose();
    }
    ~BareClient()
    {
        if (m_attachment)
            m_attachment->detach(&m_status);
        m_status.dispose();
    }

    Status &status() { return m_status; }
    Firebird::IAttachment *attachment() { return m_attachment; }

    Firebird::ITransaction *begin() { return m_attachment->startTransaction(&m_status, 0, nullptr); }
    // READ COMMITTED, record version, waiting: the program's own transactions.
    Firebird::ITransaction *beginReadCommitted()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_wait};
        return m_attachment->startTransaction(&m_status, sizeof tpb, tpb);
    }
    // READ COMMITTED, read only, not waiting: the program's reads of a search.
    Firebird::ITransaction *beginReadOnly()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_nowait};
        return m_attachment->startTransaction(&m_status, sizeof tpb, tpb);
    }
    Firebird::IMaster *master() { return m_master; }

    // Every row of `sql` handed to `row(buffer, metadata)` as the client leaves it.
    template <class F>
    void fetch(const char *sql, F &&row)
    {
        Firebird::ITransaction *tr = begin();
        Firebird::IStatement *st = m_attachment->prepare(&m_status, tr, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata *meta = st->getOutputMetadata(&m_status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&m_status));
        Firebird::IResultSet *rs = st->openCursor(&m_status, tr, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&m_status, buffer.data()) == Firebird::IStatus::RESULT_OK)
            row(buffer.data(), meta);
        rs->close(&m_status);
        meta->release();
        st->free(&m_status);
        tr->commit(&m_status);
    }

private:
    Firebird::IMaster *m_master;
    Status m_status;
    Firebird::IAttachment *m_attachment = nullptr;
};

// One statement prepared once and run many times, every value sent as text (the server turns
// it into the declared type, as it would a typed value).
class BareStatement
{
public:
    BareStatement(BareClient &client, const char *sql, unsigned textLength = 64) : m_client(client)
    {
        BareClient::Status &st = client.status();
        Firebird::ITransaction *tr = client.beginReadCommitted();
        m_statement = client.attachment()->prepare(&st, tr, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        tr->commit(&st);
        m_cursor = m_statement->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR;
        Firebird::IMessageMetadata *declared = m_statement->getInputMetadata(&st);
        Firebird::IMetadataBuilder *b = declared->getBuilder(&st);
        m_count = declared->getCount(&st);
        for (unsigned i = 0; i < m_count; ++i) {
            b->setType(&st, i, SQL_VARYING + 1);
            b->setLength(&st, i, textLength);
            b->setCharSet(&st, i, 4);   // UTF8, the connection's
        }
        m_in = b->getMetadata(&st);
        b->release();
        declared->release();
        m_inBuffer.resize(m_in->getMessageLength(&st));
        m_out = m_statement->getOutputMetadata(&st);
        m_outBuffer.resize(m_out->getMessageLength(&st));
    }
    ~BareStatement()
    {
        m_in->release();
        m_out->release();
        m_statement->free(&m_client.status());
    }

    // Runs with these values in `tr`, or in a transaction of its own; returns the rows read.
    int run(const std::vector<QByteArray> &values, Firebird::ITransaction *tr = nullptr)
    {
        BareClient::Status &st = m_client.status();
        for (unsigned i = 0; i < m_count; ++i) {
            unsigned char *at = m_inBuffer.data() + m_in->getOffset(&st, i);
            const QByteArray &v = values.at(i);
            const short flag = v.isNull() ? -1 : 0;
            std::memcpy(m_inBuffer.data() + m_in->getNullOffset(&st, i), &flag, sizeof flag);
            const unsigned short length = static_cast<unsigned short>(v.size());
            std::memcpy(at, &length, sizeof length);
            std::memcpy(at + sizeof length, v.constData(), length);
        }
        Firebird::ITransaction *own = tr ? nullptr : m_client.beginReadCommitted();
        Firebird::ITransaction *t = tr ? tr : own;
        int rows = 0;
        if (m_cursor) {
            Firebird::IResultSet *rs = m_statement->openCursor(&st, t, m_in, m_inBuffer.data(), m_out, 0);
            while (rs->fetchNext(&st, m_outBuffer.data()) == Firebird::IStatus::RESULT_OK)
                ++rows;
            rs->close(&st);
        } else {
            m_statement->execute(&st, t, m_in, m_inBuffer.data(), m_out, m_outBuffer.data());
            rows = m_out->getCount(&st) > 0 ? 1 : 0;
        }
        if (own)
            own->commit(&st);
        return rows;
    }

private:
    BareClient &m_client;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_in = nullptr, *m_out = nullptr;
    std::vector<unsigned char> m_inBuffer, m_outBuffer;
    unsigned m_count = 0;
    bool m_cursor = false;
};

// Where each output field of a message lies, read once per query.
struct Layout
{
    struct Field { unsigned type, length, offset, nullOffset; int scale; };
    std::vector<Field> fields;

    explicit Layout(Firebird::IMessageMetadata *meta, BareClient::Status &st)
    {
        const unsigned n = meta->getCount(&st);
        for (unsigned i = 0; i < n; ++i)
            fields.push_back({meta->getType(&st, i) & ~1u, meta->getLength(&st, i), meta->getOffset(&st, i),
                              meta->getNullOffset(&st, i), meta->getScale(&st, i)});
    }
};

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

// One statement prepared once and run many times, each value bound in the type the server
// declared for it, as the program binds its own; every value of every row it gives (a
// RETURNING's row included) is read out of the client's buffer.
class TypedStatement
{
public:
    TypedStatement(BareClient &client, const char *sql) : m_client(client)
    {
        BareClient::Status &st = client.status();
        Firebird::ITransaction *tr = client.beginReadOnly();
        m_statement = client.attachment()->prepare(&st, tr, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        tr->commit(&st);
        m_cursor = m_statement->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR;
        m_in = m_statement->getInputMetadata(&st);
        m_inLayout.emplace(m_in, st);
        m_inBuffer.resize(m_in->getMessageLength(&st));
        m_out = m_statement->getOutputMetadata(&st);
        m_outLayout.emplace(m_out, st);
        m_outBuffer.resize(m_out->getMessageLength(&st));
    }
    ~TypedStatement()
    {
        m_in->release();
        m_out->release();
        m_statement->free(&m_client.status());
    }
    TypedStatement(const TypedStatement &) = delete;
    TypedStatement &operator=(const TypedStatement &) = delete;

    unsigned parameters() const { return unsigned(m_inLayout->fields.size()); }
    unsigned type(unsigned i) const { return m_inLayout->fields[i].type; }
    unsigned length(unsigned i) const { return m_inLayout->fields[i].length; }
    int scale(unsigned i) const { return m_inLayout->fields[i].scale; }
    const Layout &output() const { return *m_outLayout; }
    Firebird::IMessageMetadata *outputMetadata() const { return m_out; }
    // The row fetched or returned last.
    const unsigned char *row() const { return m_outBuffer.data(); }
    // What reading the rows summed, so the reading is not optimised away.
    std::size_t checksum() const { return m_checksum; }

    void setNull(unsigned i) { null(i) = -1; }
    // A whole number into a SMALLINT, INTEGER or BIGINT, or into a NUMERIC in its own scale.
    void setInteger(unsigned i, qint64 value) { setScaled(i, value, 0); }
    // `raw` with `scale` decimals (-4: ten-thousandths) into a whole or exact numeric parameter.
    void setScaled(unsigned i, qint64 raw, int scale)
    {
        const Layout::Field &f = m_inLayout->fields[i];
        for (; scale > f.scale; --scale)
            raw *= 10;
        for (; scale < f.scale; ++scale)
            raw /= 10;
        unsigned char *at = value(i);
        if (f.type == SQL_SHORT) {
            const auto n = static_cast<short>(raw);
            std::memcpy(at, &n, sizeof n);
        } else if (f.type == SQL_LONG) {
            const auto n = static_cast<qint32>(raw);
            std::memcpy(at, &n, sizeof n);
        } else if (f.type == SQL_INT64) {
            std::memcpy(at, &raw, sizeof raw);
        } else {
            throw std::runtime_error("TypedStatement: a number for a parameter that takes none");
        }
    }
    // UTF-8 bytes into a CHAR or VARCHAR parameter (cut at its length in bytes).
    void setText(unsigned i, const char *text, std::size_t size)
    {
        const Layout::Field &f = m_inLayout->fields[i];
        const unsigned used = unsigned(std::min<std::size_t>(size, f.length));
        unsigned char *at = value(i);
        if (f.type == SQL_VARYING) {
            const auto n = static_cast<unsigned short>(used);
            std::memcpy(at, &n, sizeof n);
            std::memcpy(at + sizeof n, text, used);
        } else if (f.type == SQL_TEXT) {
            std::memcpy(at, text, used);
            std::memset(at + used, ' ', f.length - used);
        } else {
            throw std::runtime_error("TypedStatement: a text for a parameter that takes none");
        }
    }
    void setText(unsigned i, std::string_view text) { setText(i, text.data(), text.size()); }
    void setDate(unsigned i, unsigned year, unsigned month, unsigned day)
    {
        const ISC_DATE d = m_client.master()->getUtilInterface()->encodeDate(year, month, day);
        std::memcpy(value(i), &d, sizeof d);
    }

    // Runs with the values set in `tr`, handing each row to `row(buffer)`; the rows given.
    template <class F>
    int each(Firebird::ITransaction *tr, F &&row)
    {
        BareClient::Status &st = m_client.status();
        int rows = 0;
        if (m_cursor) {
            Firebird::IResultSet *rs = m_statement->openCursor(&st, tr, m_in, m_inBuffer.data(), m_out, 0);
            while (rs->fetchNext(&st, m_outBuffer.data()) == Firebird::IStatus::RESULT_OK) {
                ++rows;
                row(m_outBuffer.data());
            }
            rs->close(&st);
        } else {
            m_statement->execute(&st, tr, m_in, m_inBuffer.data(), m_out, m_outBuffer.data());
            if (!m_outLayout->fields.empty() && !allNull()) {
                rows = 1;
                row(m_outBuffer.data());
            }
        }
        return rows;
    }
    // The same, every value of each row read.
    int run(Firebird::ITransaction *tr)
    {
        return each(tr, [this](const unsigned char *buf) { m_checksum += touchRow(buf, *m_outLayout); });
    }

    // An output value of the current row: null, a whole number, a text (a CHAR's without its
    // padding).
    bool isNull(unsigned i) const
    {
        return *reinterpret_cast<const short *>(m_outBuffer.data() + m_outLayout->fields[i].nullOffset) != 0;
    }
    qint64 integer(unsigned i) const
    {
        const Layout::Field &f = m_outLayout->fields[i];
        const unsigned char *at = m_outBuffer.data() + f.offset;
        if (f.type == SQL_SHORT) {
            short n;
            std::memcpy(&n, at, sizeof n);
            return n;
        }
        if (f.type == SQL_LONG) {
            qint32 n;
            std::memcpy(&n, at, sizeof n);
            return n;
        }
        qint64 n;
        std::memcpy(&n, at, sizeof n);
        return n;
    }
    std::string_view text(unsigned i) const
    {
        const Layout::Field &f = m_outLayout->fields[i];
        const auto *at = reinterpret_cast<const char *>(m_outBuffer.data() + f.offset);
        if (f.type != SQL_VARYING) {   // a CHAR without its padding
            unsigned used = f.length;
            while (used > 0 && at[used - 1] == ' ')
                --used;
            return {at, used};
        }
        unsigned short used;
        std::memcpy(&used, at, sizeof used);
        return {at + sizeof used, used};
    }

private:
    short &null(unsigned i) { return *reinterpret_cast<short *>(m_inBuffer.data() + m_inLayout->fields[i].nullOffset); }
    unsigned char *value(unsigned i)
    {
        null(i) = 0;
        return m_inBuffer.data() + m_inLayout->fields[i].offset;
    }
    // An UPDATE ... RETURNING that found no row returns its values null.
    bool allNull() const
    {
        for (unsigned i = 0; i < m_outLayout->fields.size(); ++i)
            if (!isNull(i))
                return false;
        return true;
    }

    BareClient &m_client;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_in = nullptr, *m_out = nullptr;
    std::optional<Layout> m_inLayout, m_outLayout;
    std::vector<unsigned char> m_inBuffer, m_outBuffer;
    std::size_t m_checksum = 0;
    bool m_cursor = false;
};

// Packets this process sent to and got from the database server so far: the TCP segments
// carrying data on its sockets to port 3050. A round trip of the wire protocol is one each
// way, whatever its size, so the counts compare the program's conversation with the floor's.
struct Wire
{
    long out = 0, in = 0;
};

inline Wire wire()
{
    Wire w;
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return w;
    while (dirent *e = readdir(d)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2)
            continue;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
            continue;
        const unsigned short port = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port)
                                  : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port)
                                                               : 0;
        if (port != 3050)
            continue;
        tcp_info info{};
        socklen_t infoLength = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0) {
            w.out += long(info.tcpi_data_segs_out);
            w.in += long(info.tcpi_data_segs_in);
        }
    }
    closedir(d);
    return w;
}

// The server's text of a failure of the bare client.
inline std::string describe(const Firebird::FbException &e)
{
    char text[2048];
    Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
    return text;
}

} // namespace bench
