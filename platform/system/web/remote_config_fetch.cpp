// The remote configuration's HTTP transport in the browser: the page's fetch, through Emscripten's fetch API.
// The service calls its transport on a worker thread, where a synchronous fetch may wait; the browser follows
// redirects itself and, the page being served over http(s), asks nothing but http(s).
#include "platform/system/remote_config.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace eng::remote {

// The service's name for its real transport.
HttpAnswer curlFetch(const std::string& url, double timeoutSeconds, std::size_t maxBytes) {
    HttpAnswer a;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        a.error = "only http and https addresses are fetched";
        return a;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, timeoutSeconds * 1000.0));
    const char* headers[] = {"Accept", "application/json", nullptr};
    attr.requestHeaders = headers;
    emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
    if (!f) {
        a.error = "cannot start an HTTP request";
        return a;
    }
    if (f->status == 0) {
        a.error = f->statusText[0] ? f->statusText : "no answer (offline, refused or timed out)";
    } else {
        a.connected = true;
        a.status = f->status;
        const std::size_t bytes = static_cast<std::size_t>(f->numBytes);
        if (bytes > maxBytes) {
            a.tooLarge = true;
            a.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            a.body.assign(f->data, bytes);
        }
    }
    emscripten_fetch_close(f);
    return a;
}

}  // namespace eng::remote
