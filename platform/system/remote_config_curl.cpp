// The remote configuration's HTTP transport over libcurl.
#include "platform/system/remote_config.h"

#include <curl/curl.h>

#include <mutex>

namespace eng::remote {
namespace {

struct Body {
    std::string data;
    std::size_t limit = 0;
    bool cut = false;
};

std::size_t collect(char* ptr, std::size_t size, std::size_t n, void* user) {
    auto& body = *static_cast<Body*>(user);
    const std::size_t bytes = size * n;
    if (body.data.size() + bytes > body.limit) {
        body.cut = true;
        return 0;  // ends the transfer with a write error
    }
    body.data.append(ptr, bytes);
    return bytes;
}

}  // namespace

HttpAnswer curlFetch(const std::string& url, double timeoutSeconds, std::size_t maxBytes) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpAnswer a;
    CURL* c = curl_easy_init();
    if (!c) {
        a.error = "cannot start an HTTP request";
        return a;
    }
    Body body;
    body.limit = maxBytes;
    const long ms = std::max(1L, static_cast<long>(timeoutSeconds * 1000.0));
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "busgame-remote-config");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        a.connected = true;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
        a.body = std::move(body.data);
    } else if (body.cut || rc == CURLE_FILESIZE_EXCEEDED) {
        a.connected = true;
        a.tooLarge = true;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
        a.error = curl_easy_strerror(rc);
    } else {
        a.error = curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return a;
}

}  // namespace eng::remote
