#pragma once
// Status entries of RCI replies: {"status": kind, "code": digits, "ident": source, "message": text}.

#include <nlohmann/json.hpp>
#include <string>

namespace router_sim::status {

inline nlohmann::ordered_json Entry(const char* kind, const char* code, const char* ident,
                                    const std::string& text) {
  return {{"status", kind}, {"code", code}, {"ident", ident}, {"message", text}};
}
inline nlohmann::ordered_json Message(const char* code, const char* ident, const std::string& text) {
  return Entry("message", code, ident, text);
}
inline nlohmann::ordered_json Error(const char* code, const char* ident, const std::string& text) {
  return Entry("error", code, ident, text);
}

// A reply body that holds nothing but a status list with this one entry.
inline nlohmann::ordered_json Body(const nlohmann::ordered_json& entry) {
  return {{"status", nlohmann::ordered_json::array({entry})}};
}

// Entries the notes report from real routers.
inline nlohmann::ordered_json ArgumentParseError() {
  return Error("7405602", "Command::Base", "argument parse error.");
}
inline nlohmann::ordered_json NoSuchCommand(const std::string& word) {
  return Error("7405600", "Command::Base", "no such command: " + word + ".");
}
inline nlohmann::ordered_json UnknownInterface(const std::string& id) {
  return Error("6553611", "Network::Interface::Repository", "unable to find interface \"" + id + "\".");
}

}  // namespace router_sim::status
