/*
 * Downloads a URL into memory with one libcurl easy handle per call. The write callback collects
 * the body in a Download and ends the transfer once maxBytes would be exceeded. The progress
 * callback ends it when no bytes have moved for stallTimeoutMs. The body is returned only if the
 * transfer succeeds with a 2xx final status.
 */
#include "httpfetch.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace imbrelle {
namespace {

const char* const kAgent = "Mozilla";
const char* const kSchemes = "http,https";

using Clock = std::chrono::steady_clock;

struct Download {
    std::vector<uint8_t> body;
    size_t maxBytes;
    Clock::duration stallTimeout;
    // Starting at -1 means the first progress report always counts as movement and resets
    // lastMoved.
    curl_off_t lastCount = -1; // bytes moved, both ways, when last seen
    Clock::time_point lastMoved = Clock::now();
};

// Returning fewer bytes than libcurl passed in makes the transfer fail with a write error. For
// example, with 10 bytes of room left, a 16 KiB chunk returns 0.
size_t append(char* data, size_t size, size_t count, void* context) {
    auto* download = static_cast<Download*>(context);
    const size_t bytes = size * count;
    if (download->body.size() + bytes > download->maxBytes)
        return 0; // ends the transfer with an error
    download->body.insert(download->body.end(), data, data + bytes);
    return bytes;
}

// Called while the transfer runs, at least about once a second even when nothing arrives.
int watchForStall(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* download = static_cast<Download*>(context);
    const Clock::time_point now = Clock::now();
    if (downloaded + uploaded != download->lastCount) {
        download->lastCount = downloaded + uploaded;
        download->lastMoved = now;
        return 0;
    }
    return now - download->lastMoved > download->stallTimeout ? 1 : 0; // non-zero aborts the transfer
}

void initialiseCurl() {
    static std::once_flag once;
    // curl_global_init must not run at the same time as other libcurl calls; call_once ensures it
    // runs exactly once across threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<std::vector<uint8_t>> fetchUrl(const std::string& url, const FetchLimits& limits) {
    initialiseCurl();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::nullopt;
    // The callbacks hold pointers to this stack object, which stays valid for the whole of
    // curl_easy_perform.
    Download download{{}, limits.maxBytes, std::chrono::milliseconds(limits.stallTimeoutMs)};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kAgent);
    // An empty proxy string turns off proxy use, including any proxy named in environment
    // variables.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kSchemes);
    // Redirects are restricted to the same schemes, so a redirect cannot lead to another protocol.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kSchemes);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // With this set, an HTTP status of 400 or above makes curl_easy_perform fail.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // Progress reporting must be on, or libcurl never calls the stall callback.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &watchForStall);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &download);
    // This rejects an announced oversized body before any data arrives; append enforces the same
    // cap when no size is announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    // Stops libcurl from using signals for its timeouts, which matters when it runs on threads
    // other than the main one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &append);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
    long status = 0;
    // The status check also turns away a final 1xx or 3xx answer, such as a redirect with no
    // location.
    if (curl_easy_perform(handle) != CURLE_OK ||
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299)
        return std::nullopt;
    return std::move(download.body);
}

} // namespace imbrelle
