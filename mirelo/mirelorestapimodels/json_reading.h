#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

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

// Decodes a whole body into a model; every failure of the JSON reader becomes an error value.
template <typename T>
Result<T> DecodeJson(std::string_view body) {
  Result<T> result;
  try {
    nlohmann::json::parse(body).get_to(result.value);
  } catch (const nlohmann::json::exception& failure) {
    result.error = Error::New(failure.what());
  }
  return result;
}

}  // namespace mirelo::mirelorestapimodels
