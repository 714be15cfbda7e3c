#pragma once

// What the stand-in browsers (Linux and Windows) do alike: read their options and load the page as a
// browser does, noting each step through `record`.
#include <httplib.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace mireloui::testing {

inline std::string OptionValue(const std::vector<std::string>& arguments, const std::string& prefix) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return {};
}

// The path of a file: address ("file:///a%20b" or "file:///C:/a%20b"), its percent escapes decoded.
inline std::string FilePath(const std::string& url) {
  std::string path = url.substr(std::string("file://").size());
  if (path.size() > 2 && path[2] == ':') path.erase(0, 1);  // a drive letter: "/C:/..."
  std::string decoded;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] == '%' && at + 2 < path.size()) {
      decoded += static_cast<char>(std::stoi(path.substr(at + 1, 2), nullptr, 16));
      at += 2;
    } else {
      decoded += path[at];
    }
  }
  return decoded;
}

// Where a start page's refresh sends the browser; empty when the file cannot be read or has none.
inline std::string ForwardedAddress(const std::string& url) {
  std::ifstream file(FilePath(url), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  static const std::regex kRefresh(R"re(http-equiv="refresh" content="0; url=([^"]+)")re");
  std::smatch parts;
  const std::string page = text.str();
  return std::regex_search(page, parts, kRefresh) ? parts[1].str() : std::string();
}

// Opens the address as a browser does (a start page's forwarding followed), trades its ticket for the
// session cookie, loads the page with it, and holds the page's progress stream on a thread of its own
// for the rest of the process's life, as the page does:
//   opened ADDRESS      exchange STATUS SET-COOKIE      page STATUS
inline void LoadPage(const std::string& address, const std::function<void(const std::string&)>& record) {
  const std::string opened = address.starts_with("file://") ? ForwardedAddress(address) : address;
  record("opened " + opened);
  static const std::regex kAddress(R"(http://([0-9.]+):(\d+)(/.*))");
  std::smatch parts;
  if (!std::regex_match(opened, parts, kAddress)) {
    record("bad-address " + address);
    return;
  }
  const std::string host = parts[1].str();
  const int port = std::stoi(parts[2].str());
  httplib::Client client(host, port);
  const httplib::Result exchange = client.Get(parts[3].str());
  if (!exchange) {
    record("exchange failed");
    return;
  }
  const std::string setCookie = exchange->get_header_value("Set-Cookie");
  record("exchange " + std::to_string(exchange->status) + " " + setCookie);
  const httplib::Headers cookie{{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
  const httplib::Result page = client.Get(exchange->get_header_value("Location"), cookie);
  record("page " + (page ? std::to_string(page->status) : std::string("failed")));
  // The stream ends when the program does, however it ends; nothing of that may end the stand-in
  // itself, which must still answer the request to end.
  std::thread([host, port, cookie] {
    try {
      httplib::Client stream(host, port);
      stream.set_read_timeout(std::chrono::hours(24));
      stream.Get("/bridge/events", cookie, [](const char*, std::size_t) { return true; });
    } catch (...) {
    }
  }).detach();
}

}  // namespace mireloui::testing
