#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"

namespace mirelo::ini {

// One named section of an INI file: its keys and their values, names case-sensitive.
class Section {
 public:
  Section() = default;
  explicit Section(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // A key given again replaces its earlier value.
  void Set(std::string key, std::string value);

  // The key's value, or an error naming the section and the key.
  Result<std::string> Key(std::string_view key) const;

  // The values of several keys, in the order given; the error of the first missing key.
  Result<std::vector<std::string>> Keys(std::span<const std::string_view> keys) const;

  // Every key of the section, in name order.
  std::vector<std::string> KeyNames() const;

 private:
  std::string name_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace mirelo::ini
