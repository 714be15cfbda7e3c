#include "mirelo/ini/section.h"

namespace mirelo::ini {

void Section::Set(std::string key, std::string value) {
  values_.insert_or_assign(std::move(key), std::move(value));
}

Result<std::string> Section::Key(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return {{}, Error::Format("error when getting key of section {:?}: key {:?} not exists", name_, key)};
  }
  return {found->second, {}};
}

Result<std::vector<std::string>> Section::Keys(std::span<const std::string_view> keys) const {
  Result<std::vector<std::string>> values;
  for (const std::string_view key : keys) {
    Result<std::string> value = Key(key);
    // Values collected so far are dropped: the caller gets all of them or an error.
    if (value.error) return {{}, value.error};
    values.value.push_back(std::move(value.value));
  }
  return values;
}

std::vector<std::string> Section::KeyNames() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& [key, value] : values_) names.push_back(key);
  return names;
}

}  // namespace mirelo::ini
