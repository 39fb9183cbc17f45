#pragma once

// The floors of the benchmarks: the Firebird client library called directly, without the
// program's own layer, doing only what the measured work cannot avoid.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

// CPU seconds of this process (user + system) so far: the client's own work, whatever the
// server and the other processes of a shared machine do meanwhile.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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

} // namespace bench
