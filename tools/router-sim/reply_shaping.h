#pragma once
// Replies that misbehave on the wire, for the fault matrix: shared by the router simulator and the
// tests' route-list server. Each one replaces the response's body with a content provider.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace router_sim {

// Waits for the given time; false when the server is stopping and the reply should end now.
using Pause = std::function<bool(std::chrono::milliseconds)>;

// Sends the headers at once, then the body one byte per `interval`.
void TrickleBody(httplib::Response& res, std::chrono::milliseconds interval, const Pause& pause);
// Announces the whole body, sends its first half, then closes the connection.
void ShortBody(httplib::Response& res, std::function<void()> beforeCut = {});
// A 200 reply whose JSON body (one long string) is `bytes` long.
void OversizedBody(httplib::Response& res, std::size_t bytes);
// A 200 reply compressed with gzip that decodes to `bytes` zero bytes.
void GzipBomb(httplib::Response& res, std::size_t bytes);
// A JSON body of `depth` arrays inside one another.
std::string DeeplyNestedJson(std::size_t depth);

}  // namespace router_sim
