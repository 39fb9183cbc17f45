/*
 * Creates libcurl easy handles preconfigured from the program's network settings. It also grows
 * header lists held in the owning List, and records through libcurl's debug callback the last
 * incoming header line that begins with 4 or 5.
 */
#include "common/curl_support.h"

#include "common/network_settings.h"

#include <QFile>

#include <mutex>

namespace velto::curl {

Easy newHandle()
{
    static std::once_flag initialised;
    // call_once runs curl_global_init a single time per process, before the first easy handle,
    // even when several threads ask at once.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Easy handle(curl_easy_init());
    // A null handle means curl_easy_init failed; callers must check it before use.
    if (!handle)
        return handle;
    const NetworkSettings &settings = networkSettings();
    CURL *h = handle.get();
    // NOSIGNAL keeps libcurl from using signals, for example for timeouts, which matters when
    // handles run on worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeoutSeconds));
    // The extra CA file is applied only when it is named and exists; otherwise libcurl keeps its
    // default certificate store.
    if (!settings.extraCaFile.isEmpty() && QFile::exists(settings.extraCaFile)) {
        // Both the extra file and the system's folder are trusted.
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(settings.extraCaFile).constData());
        curl_easy_setopt(h, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    return handle;
}

void append(List &list, const QByteArray &item)
{
    // On failure curl_slist_append returns NULL and leaves the list unchanged, so the item is
    // silently dropped. On success, release and reset let the owner adopt the returned head
    // without freeing the nodes it already holds.
    curl_slist *grown = curl_slist_append(list.get(), item.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

void ServerReplies::attach(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &ServerReplies::debug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    // The debug callback is called only when VERBOSE is on.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
}

int ServerReplies::debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        // Each incoming header line beginning with 4 or 5 overwrites the previous one, so the last
        // such line received is kept.
        if (line.startsWith(u'4') || line.startsWith(u'5'))
            static_cast<ServerReplies *>(self)->m_lastRefusal = line;
    }
    // libcurl requires the debug callback to return 0.
    return 0;
}

} // namespace velto::curl
