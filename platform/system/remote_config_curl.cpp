// The remote configuration's HTTP transport over libcurl.
#include "platform/system/remote_config.h"

#include "platform/system/shared_library.h"

#include <curl/curl.h>

#include <mutex>

namespace eng::remote {
namespace {

// libcurl is opened at the first fetch rather than linked into the program: with the TLS, HTTP/2 and directory
// libraries it brings, loading it took more than half of a headless start, and most runs never fetch.
struct CurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) init = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_strerror) errorText = nullptr;
    decltype(&::curl_easy_cleanup) cleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    // Doubles as the state flag: curlFetch tests this text before it calls through any pointer
    // above.
    std::string error;  // why it could not be loaded; empty once it is

    // Loaded once per process and never closed; safe from any thread.
    static const CurlLibrary& get() {
        // The first caller loads while other threads wait here. A failed load is kept too, so
        // later fetches in this process get the same error without another try.
        static const CurlLibrary lib = load();
        return lib;
    }

private:
    static CurlLibrary load() {
        CurlLibrary lib;
        // SharedLibrary has no destructor that closes it, so the library stays open after this
        // local goes and the copied pointers stay valid.
        SharedLibrary library;
        if (!library.open("libcurl.so.4", lib.error)) return lib;
        // The chain stops at the first name that is missing, and the error names that one.
        const bool found = library.bind("curl_global_init", lib.globalInit, lib.error) &&
                           library.bind("curl_easy_init", lib.init, lib.error) &&
                           library.bind("curl_easy_setopt", lib.setopt, lib.error) &&
                           library.bind("curl_easy_perform", lib.perform, lib.error) &&
                           library.bind("curl_easy_getinfo", lib.getinfo, lib.error) &&
                           library.bind("curl_easy_strerror", lib.errorText, lib.error) &&
                           library.bind("curl_easy_cleanup", lib.cleanup, lib.error) &&
                           library.bind("curl_slist_append", lib.slistAppend, lib.error) &&
                           library.bind("curl_slist_free_all", lib.slistFreeAll, lib.error);
        if (!found) {
            library.close();
            return lib;
        }
        if (lib.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) lib.error = "libcurl could not start";
        return lib;
    }
};

struct Body {
    std::string data;
    std::size_t limit = 0;
    bool cut = false;
};

// Called by libcurl for each piece of the body. With a limit of 65536 and 60000 bytes held, a
// piece of 6000 would make 66000 and is refused whole; reaching exactly 65536 is still accepted.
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
    const CurlLibrary& curl = CurlLibrary::get();
    HttpAnswer a;
    if (!curl.error.empty()) {
        a.error = "no HTTP transport (" + curl.error + ")";
        return a;
    }
    CURL* c = curl.init();
    if (!c) {
        a.error = "cannot start an HTTP request";
        return a;
    }
    Body body;
    body.limit = maxBytes;
    // 3.0 seconds becomes 3000. A value such as 0.0004 truncates to 0, which libcurl reads as no
    // time limit of ours, so at least 1 is passed.
    const long ms = std::max(1L, static_cast<long>(timeoutSeconds * 1000.0));
    // libcurl does not copy this list, so it must live until the transfer has ended.
    curl_slist* headers = curl.slistAppend(nullptr, "Accept: application/json");
    curl.setopt(c, CURLOPT_URL, url.c_str());
    curl.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl.setopt(c, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its timeouts, which matters on a worker thread.
    curl.setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.setopt(c, CURLOPT_TIMEOUT_MS, ms);
    curl.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // Refuses early when the server announces a larger size; collect catches bodies whose length
    // is not known beforehand.
    curl.setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl.setopt(c, CURLOPT_HTTPHEADER, headers);
    curl.setopt(c, CURLOPT_USERAGENT, "busgame-remote-config");
    curl.setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl.setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl.perform(c);
    // A 404 or 500 also lands here, since libcurl is not told to fail on HTTP errors; the caller
    // must look at the status.
    if (rc == CURLE_OK) {
        a.connected = true;
        curl.getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
        a.body = std::move(body.data);
    } else if (body.cut || rc == CURLE_FILESIZE_EXCEEDED) {
        // The server did answer, so this counts as connected, but the partial body is dropped.
        a.connected = true;
        a.tooLarge = true;
        curl.getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
        a.error = curl.errorText(rc);
    } else {
        a.error = curl.errorText(rc);
    }
    curl.slistFreeAll(headers);
    curl.cleanup(c);
    return a;
}

}  // namespace eng::remote
