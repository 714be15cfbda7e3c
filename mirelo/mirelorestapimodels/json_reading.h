#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>

#include "mirelo/errors/error.h"
#include "mirelo/text/json_depth.h"

namespace mirelo::mirelorestapimodels {

// Reading rules shared by every model: unknown members are ignored, missing (or null) members leave
// the field empty, and a member of another JSON type fails the whole decoding with the reader's error.
template <typename T>
void ReadMember(const nlohmann::json& object, const char* key, T& field) {
  const auto member = object.find(key);
  if (member == object.end() || member->is_null()) return;
  member->get_to(field);
}

// Checks that a value about to be read as a record is a JSON object (or null, which reads as empty).
void RequireObject(const nlohmann::json& value);

// One row of a record's member table: the JSON member name, the field it fills, and how it is read
// (ReadMember unless the member needs a rule of its own).
template <typename Record, typename Field>
struct JsonMember {
  using Reader = void (*)(const nlohmann::json& object, const char* key, Field& field);

  constexpr JsonMember(const char* memberKey, Field Record::*memberField,
                       Reader memberReader = &ReadMember<Field>)
      : key(memberKey), field(memberField), read(memberReader) {}

  const char* key;
  Field Record::*field;
  Reader read;
};

// Reads a record through its member table, a std::tuple of JsonMember rows:
//   constexpr std::tuple kModeMembers{JsonMember{"active", &SystemMode::Active}, ...};
//   void from_json(const nlohmann::json& json, SystemMode& mode) { ReadRecord(json, mode, kModeMembers); }
template <typename Record, typename... Fields>
void ReadRecord(const nlohmann::json& json, Record& record,
                const std::tuple<JsonMember<Record, Fields>...>& members) {
  RequireObject(json);
  std::apply([&](const auto&... member) { (member.read(json, member.key, record.*member.field), ...); },
             members);
}

// Decodes a whole body into a model; every failure of the JSON reader becomes an error value, and
// text nested deeper than text::kMaxJsonDepth is refused before it is read.
template <typename T>
Result<T> DecodeJson(std::string_view body) {
  Result<T> result;
  if (text::JsonNestedDeeperThan(body)) {
    result.error = Error::Format("JSON nested deeper than {} levels is not read", text::kMaxJsonDepth);
    return result;
  }
  try {
    nlohmann::json::parse(body).get_to(result.value);
  } catch (const nlohmann::json::exception& failure) {
    result.error = Error::New(failure.what());
  }
  return result;
}

}  // namespace mirelo::mirelorestapimodels
