/*
 * Gives process-wide access to the client library's master, util and dispatcher interfaces, each
 * fetched once on first use. Status owns a library status object, lends it to calls through a
 * checking wrapper, and check() turns a recorded failure into an Error. Xpb builds a parameter
 * block through a library builder and checks after every insertion, so a bad tag throws where it
 * was added; callers then pass length() and buffer() to the call that takes the block.
 */
#include "data/firebird/client.h"

#include "data/firebird/error.h"

namespace velto::fb::client {

Firebird::IMaster *master()
{
    static Firebird::IMaster *const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *const u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    // The dispatcher lives as long as the process: one for every connection and service.
    static Firebird::IProvider *const p = master()->getDispatcher();
    return p;
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

Status::~Status()
{
    m_status->dispose();
}

void Status::check()
{
    if (failed()) {
        // The Error is built before init() clears the wrapper's errors; init() then leaves the
        // status ready for the next call.
        Error e = Error::fromStatus(m_wrapper.getErrors());
        m_wrapper.init();
        throw e;
    }
}

Xpb::Xpb(unsigned kind)
    : m_builder(util()->getXpbBuilder(&m_status, kind, nullptr, 0))
{
    m_status.check();
}

Xpb::~Xpb()
{
    m_builder->dispose();
}

Xpb &Xpb::tag(unsigned char tag)
{
    m_builder->insertTag(&m_status, tag);
    m_status.check();
    return *this;
}

Xpb &Xpb::byte(unsigned char tag, unsigned char value)
{
    m_builder->insertBytes(&m_status, tag, &value, 1);
    m_status.check();
    return *this;
}

Xpb &Xpb::integer(unsigned char tag, int value)
{
    m_builder->insertInt(&m_status, tag, value);
    m_status.check();
    return *this;
}

Xpb &Xpb::bigint(unsigned char tag, qint64 value)
{
    m_builder->insertBigInt(&m_status, tag, value);
    m_status.check();
    return *this;
}

Xpb &Xpb::string(unsigned char tag, const QByteArray &value)
{
    m_builder->insertBytes(&m_status, tag, value.constData(), unsigned(value.size()));
    m_status.check();
    return *this;
}

unsigned Xpb::length()
{
    const unsigned n = m_builder->getBufferLength(&m_status);
    m_status.check();
    return n;
}

const unsigned char *Xpb::buffer()
{
    const unsigned char *b = m_builder->getBuffer(&m_status);
    m_status.check();
    return b;
}

} // namespace velto::fb::client
