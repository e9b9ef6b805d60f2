// An HttpRequest over libcurl for native tests, with the platform's semantics: redirects
// are followed, the status and Content-Length are those of the final response, and a
// connection that ends early reads as the end of the body (0 bytes), not as a failure.
// Proxies from the environment are never used. Pulls at most about 1 MiB ahead of the
// reader.
#pragma once

#include <memory>
#include <string>

#include "OsServices.h"

namespace vantora::update::test {

// nullptr when no response arrived (refused connection, unknown host).
std::unique_ptr<HttpRequest> OpenWithCurl(const std::string& url);

}  // namespace vantora::update::test
