// Fetching an image over HTTP or HTTPS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imbrelle {

struct FetchLimits {
    long connectTimeoutMs = 15'000;
    // A transfer that moves no data for this long is given up; one that keeps moving may take any time.
    long stallTimeoutMs = 30'000;
    long maxRedirects = 5;
    size_t maxBytes = size_t{256} * 1024 * 1024;
};

// The body of a successful (2xx) answer to `url`, or nothing: a scheme other than http or https,
// no connection, an error status, too many redirects, a stalled transfer, a failed TLS check or a
// body over the size cap. Agent "Mozilla", no proxy, nothing cached.
std::optional<std::vector<uint8_t>> fetchUrl(const std::string& url, const FetchLimits& limits = {});

} // namespace imbrelle
