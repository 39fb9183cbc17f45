#pragma once

// The client library's entry points and a status object that turns its errors into
// velto::fb::Error. Included only by the layer's own .cpp files.

#include <QByteArray>
#include <QString>

#include <firebird/Interface.h>

namespace velto::fb::client {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// One status per call sequence; check() throws Error when the last call failed.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    operator Firebird::CheckStatusWrapper *() { return &m_wrapper; }

    bool failed() const { return m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check();
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Builds a parameter block (DPB, TPB, SPB) and frees the builder afterwards.
class Xpb
{
public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb &) = delete;
    Xpb &operator=(const Xpb &) = delete;

    Xpb &tag(unsigned char tag);
    Xpb &byte(unsigned char tag, unsigned char value);
    Xpb &integer(unsigned char tag, int value);
    Xpb &bigint(unsigned char tag, qint64 value);
    Xpb &string(unsigned char tag, const QByteArray &value);
    Xpb &string(unsigned char tag, const QString &value) { return string(tag, value.toUtf8()); }

    unsigned length();
    const unsigned char *buffer();

private:
    Status m_status;
    Firebird::IXpbBuilder *m_builder;
};

// Releases a reference-counted interface of the library when it goes out of scope.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    Ref(Ref &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Ref &operator=(Ref &&o) noexcept { if (this != &o) { reset(); m_p = o.m_p; o.m_p = nullptr; } return *this; }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p; }
    T *take() { T *p = m_p; m_p = nullptr; return p; }
    void reset(T *p = nullptr) { if (m_p) m_p->release(); m_p = p; }

private:
    T *m_p = nullptr;
};

} // namespace velto::fb::client
