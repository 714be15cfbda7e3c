#pragma once

// What the stand-in browsers (Linux and Windows) do alike: read their options and load the page as a
// browser does, noting each step through `record`.
#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace mireloui::testing {

inline std::string OptionValue(const std::vector<std::string>& arguments, const std::string& prefix) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return {};
}

// Trades the address's ticket for the session cookie, then loads the page with it:
//   exchange STATUS SET-COOKIE      page STATUS
inline void LoadPage(const std::string& address, const std::function<void(const std::string&)>& record) {
  static const std::regex kAddress(R"(http://([0-9.]+):(\d+)(/.*))");
  std::smatch parts;
  if (!std::regex_match(address, parts, kAddress)) {
    record("bad-address " + address);
    return;
  }
  httplib::Client client(parts[1].str(), std::stoi(parts[2].str()));
  const httplib::Result exchange = client.Get(parts[3].str());
  if (!exchange) {
    record("exchange failed");
    return;
  }
  const std::string cookie = exchange->get_header_value("Set-Cookie");
  record("exchange " + std::to_string(exchange->status) + " " + cookie);
  const httplib::Result page =
      client.Get(exchange->get_header_value("Location"), {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  record("page " + (page ? std::to_string(page->status) : std::string("failed")));
}

}  // namespace mireloui::testing
