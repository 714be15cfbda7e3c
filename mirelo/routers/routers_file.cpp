/*
 * Converts between the saved-routers file's text and a router list. Parsing goes from the outside
 * in: ParseRoutersFile checks the document and its format number, Routers the list, Entry each
 * router and Member its texts. The first fault found ends the parse with a refusal and a reason,
 * and no exception is used for it. RoutersFileText writes the form that the parser accepts.
 */
#include "mirelo/routers/routers_file.h"

#include <fmt/format.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "mirelo/text/json_depth.h"

namespace mirelo::routers {
namespace {

using nlohmann::json;

ParsedRoutersFile Damaged(std::string reason) {
  return {.refusal = FileRefusal::Damaged, .reason = std::move(reason)};
}

// The entry's text member, or why it has none.
Result<std::string> Member(const json& entry, const char* name) {
  const auto found = entry.find(name);
  if (found == entry.end() || !found->is_string()) {
    return {{}, Error::Format("an entry lacks the text member \"{}\"", name)};
  }
  return {found->get<std::string>(), {}};
}

Result<SavedRouter> Entry(const json& entry) {
  if (!entry.is_object()) return {{}, Error::New("an entry is not an object")};
  Result<std::string> name = Member(entry, "name");
  Result<std::string> address = Member(entry, "address");
  Result<std::string> login = Member(entry, "login");
  // All three are looked up first, and the first error in this order is reported: an entry lacking
  // both name and login is said to lack "name".
  for (const Error& error : {name.error, address.error, login.error}) {
    if (error) return {{}, error};
  }
  // This member may be absent, which means false; RoutersFileText leaves it out for such routers.
  const auto lastUsed = entry.find("lastUsed");
  if (lastUsed != entry.end() && !lastUsed->is_boolean()) {
    return {{}, Error::New("an entry's \"lastUsed\" is not true or false")};
  }
  return {{.name = name.value,
           .address = address.value,
           .login = login.value,
           .lastUsed = lastUsed != entry.end() && lastUsed->get<bool>()},
          {}};
}

ParsedRoutersFile Routers(const json& list) {
  if (!list.is_array()) return Damaged("\"routers\" is not a list");
  ParsedRoutersFile parsed;
  for (const json& item : list) {
    Result<SavedRouter> entry = Entry(item);
    // One bad entry refuses the whole file. If it were skipped, the next change would write the
    // list back without it.
    if (entry.error) return Damaged(entry.error.Text());
    parsed.routers.push_back(std::move(entry.value));
  }
  // Entry checks the JSON types; this checks the values and that no name appears twice.
  if (Error error = CheckRouterList(parsed.routers)) return Damaged(error.Text());
  return parsed;
}

}  // namespace

ParsedRoutersFile ParseRoutersFile(std::string_view text) {
  // Done on the raw text, before the parser builds a document from it.
  if (text::JsonNestedDeeperThan(text)) return Damaged("it is nested too deeply");
  // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return Damaged("it is not a JSON object");
  const auto format = document.find("format");
  // The number must be a whole one from 1 up: 0, -1, 1.0 and "1" are all refused as damaged.
  if (format == document.end() || !format->is_number_unsigned() || format->get<std::uint64_t>() < 1) {
    return Damaged("it lacks a version number \"format\"");
  }
  // Judged before "routers" is looked for, as a newer format may lay out its content differently
  // and must not be called damaged for that.
  if (format->get<std::uint64_t>() > kRoutersFileFormat) {
    return {.refusal = FileRefusal::NewerFormat,
            .reason = fmt::format("its format {} is newer than this program's {}", format->dump(),
                                  kRoutersFileFormat)};
  }
  const auto routers = document.find("routers");
  if (routers == document.end()) return Damaged("it lacks \"routers\"");
  return Routers(*routers);
}

std::string RoutersFileText(const RouterList& routers) {
  // The array is there from the start, so an empty list is written as [] and the file can be
  // parsed again, which needs "routers".
  nlohmann::ordered_json document{{"format", kRoutersFileFormat},
                                  {"routers", nlohmann::ordered_json::array()}};
  for (const SavedRouter& router : routers) {
    nlohmann::ordered_json entry{{"name", router.name}, {"address", router.address}, {"login", router.login}};
    if (router.lastUsed) entry["lastUsed"] = true;
    document["routers"].push_back(std::move(entry));
  }
  return document.dump(2) + "\n";
}

}  // namespace mirelo::routers
