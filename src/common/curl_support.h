#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <memory>

// What the mail and web routines share of libcurl: one global initialisation, owned
// handles, verified TLS with the extra trusted certificates of the settings, and the
// server's own reply lines for error messages.
namespace velto::curl {

struct EasyDeleter { void operator()(CURL *h) const { curl_easy_cleanup(h); } };
struct ListDeleter { void operator()(curl_slist *l) const { curl_slist_free_all(l); } };
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// A new handle with TLS verification, time-outs and no signals set up.
Easy newHandle();

void append(List &list, const QByteArray &item);

// Watches the lines the server sent (never what we sent, which may carry credentials) and
// keeps its last refusal (a reply beginning "4" or "5"), so a failure can quote the server.
class ServerReplies
{
public:
    void attach(CURL *handle);
    QString lastRefusal() const { return m_lastRefusal; }

private:
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *self);
    QString m_lastRefusal;
};

} // namespace velto::curl
