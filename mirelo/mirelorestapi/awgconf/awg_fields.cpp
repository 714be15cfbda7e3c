#include "mirelo/mirelorestapi/awgconf/awg_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>

#include "mirelo/ini/file.h"
#include "mirelo/mirelorestapi/awgconf/signature_tags.h"
#include "mirelo/text/excerpt.h"
#include "mirelo/text/join.h"

namespace mirelo::mirelorestapi::awg {
namespace {

template <std::size_t N>
bool IsKeyOf(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool IsAwgKey(std::string_view key) {
  return IsKeyOf(kFirstGenerationKeys, key) || IsKeyOf(kPaddingKeys, key) || IsKeyOf(kSignatureKeys, key);
}

bool IsHeaderRange(std::string_view value) {
  return value.find('-') != std::string_view::npos;
}

std::optional<std::uint32_t> ReadAwgNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An H value as the range it covers; a single number covers itself.
struct HeaderRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

std::optional<HeaderRange> ReadHeaderRange(std::string_view value) {
  const std::size_t dash = value.find('-');
  if (dash == std::string_view::npos) {
    const auto number = ReadAwgNumber(value);
    if (!number) return std::nullopt;
    return HeaderRange{*number, *number};
  }
  const auto first = ReadAwgNumber(value.substr(0, dash));
  const auto last = ReadAwgNumber(value.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  return HeaderRange{*first, *last};
}

Error CheckUnknownKeys(const ini::Section& interface) {
  std::vector<std::string> unknown;
  for (const std::string& key : interface.KeyNames()) {
    if (!IsKeyOf(kWireguardKeys, key) && !IsAwgKey(key)) unknown.push_back(key);
  }
  if (unknown.empty()) return {};
  return Error::Format("unknown AWG field(s) in the file: {}", FieldList(unknown));
}

// Some AWG field without all of the nine first values.
Error CheckMissingKeys(const AwgValues& values) {
  std::vector<std::string> missing;
  for (const std::string_view key : kFirstGenerationKeys) {
    if (!values.contains(key)) missing.emplace_back(key);
  }
  if (values.empty() || missing.empty()) return {};
  return Error::Format("missing AWG field(s) in the file: {}", FieldList(missing));
}

Error CheckNumber(std::string_view key, const std::string& value) {
  if (ReadAwgNumber(value)) return {};
  return Error::Format("{} value {:?} is not a number from 0 to 4294967295", key, text::Excerpt(value));
}

Error CheckHeaders(const AwgValues& values) {
  std::vector<Error> errors;
  std::vector<std::pair<std::string_view, HeaderRange>> ranges;
  for (const std::string_view key : kHeaderKeys) {
    const std::string& value = values.find(key)->second;
    const auto range = ReadHeaderRange(value);
    if (!range) {
      errors.push_back(
          Error::Format("{} value {:?} is neither a number nor a range \"a-b\" of numbers from 0 "
                        "to 4294967295",
                        key, text::Excerpt(value)));
    } else if (range->first > range->last) {
      errors.push_back(Error::Format("{} range {:?} starts above its end", key, value));
    } else {
      ranges.emplace_back(key, *range);
    }
  }
  for (std::size_t one = 0; one < ranges.size(); ++one) {
    for (std::size_t other = one + 1; other < ranges.size(); ++other) {
      const auto& [oneKey, a] = ranges[one];
      const auto& [otherKey, b] = ranges[other];
      if (a.first <= b.last && b.first <= a.last) {
        errors.push_back(Error::Format("{} and {} overlap: {:?} and {:?}", oneKey, otherKey,
                                       values.find(oneKey)->second, values.find(otherKey)->second));
      }
    }
  }
  return Combine(errors);
}

// Every value of a file that holds the nine first ones; the warnings of the I strings go to `fields`.
Error CheckValues(AwgFields& fields, std::size_t maxSignatureLength) {
  std::vector<Error> errors;
  for (const auto& [key, value] : fields.values) {
    if (IsKeyOf(kSignatureKeys, key)) {
      Result<std::vector<std::string>> checked = CheckSignature(key, value, maxSignatureLength);
      errors.push_back(checked.error);
      fields.warnings.insert(fields.warnings.end(), checked.value.begin(), checked.value.end());
    } else if (!IsKeyOf(kHeaderKeys, key)) {
      errors.push_back(CheckNumber(key, value));
    }
  }
  errors.push_back(CheckHeaders(fields.values));
  return Combine(errors);
}

}  // namespace

std::vector<std::string> AwgFields::SecondGenerationFields() const {
  std::vector<std::string> fields;
  for (const std::string_view key : kHeaderKeys) {
    const auto found = values.find(key);
    if (found != values.end() && IsHeaderRange(found->second)) fields.emplace_back(key);
  }
  for (const auto& keys :
       {std::span<const std::string_view>(kPaddingKeys), std::span<const std::string_view>(kSignatureKeys)}) {
    for (const std::string_view key : keys) {
      if (values.contains(key)) fields.emplace_back(key);
    }
  }
  return fields;
}

std::string FieldList(const std::vector<std::string>& fields) {
  std::vector<std::string> shown;
  shown.reserve(fields.size());
  for (const std::string& field : fields) shown.push_back(text::Excerpt(field));
  return text::Join(shown, ", ");
}

Result<AwgFields> ReadAwgFields(const ini::Section& interface, std::size_t maxSignatureLength) {
  if (Error unknown = CheckUnknownKeys(interface)) return {{}, unknown};
  AwgFields fields;
  for (const std::string& key : interface.KeyNames()) {
    if (IsAwgKey(key)) fields.values.emplace(key, interface.Key(key).value);
  }
  if (fields.values.empty()) return {std::move(fields), {}};
  if (Error missing = CheckMissingKeys(fields.values)) return {{}, missing};
  if (Error bad = CheckValues(fields, maxSignatureLength)) return {{}, bad};
  fields.generation = fields.SecondGenerationFields().empty() ? AwgGeneration::First : AwgGeneration::Second;
  return {std::move(fields), {}};
}

Result<AwgFields> ReadAwgFieldsOfFile(const std::string& path) {
  Result<ini::File> file = ini::File::Load(path);
  if (file.error) return {{}, file.error};
  Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {};
  return ReadAwgFields(interface.value);
}

const char* GenerationNumber(AwgGeneration generation) {
  switch (generation) {
    case AwgGeneration::First:
      return "1.0";
    case AwgGeneration::Second:
      return "2.0";
    case AwgGeneration::None:
      break;
  }
  return nullptr;
}

}  // namespace mirelo::mirelorestapi::awg
