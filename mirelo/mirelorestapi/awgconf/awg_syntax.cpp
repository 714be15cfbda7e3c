#include "mirelo/mirelorestapi/awgconf/awg_syntax.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "mirelo/text/join.h"

namespace mirelo::mirelorestapi::awg {
namespace {

using mirelorestapimodels::Asc;

constexpr std::array<std::pair<std::string_view, std::string Asc::*>, 16> kRouterMembers{{
    {"Jc", &Asc::Jc},
    {"Jmin", &Asc::Jmin},
    {"Jmax", &Asc::Jmax},
    {"S1", &Asc::S1},
    {"S2", &Asc::S2},
    {"H1", &Asc::H1},
    {"H2", &Asc::H2},
    {"H3", &Asc::H3},
    {"H4", &Asc::H4},
    {"S3", &Asc::S3},
    {"S4", &Asc::S4},
    {"I1", &Asc::I1},
    {"I2", &Asc::I2},
    {"I3", &Asc::I3},
    {"I4", &Asc::I4},
    {"I5", &Asc::I5},
}};

std::string FileValue(const AwgValues& values, std::string_view key) {
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

// The nine first values, with room for the rest of the long form.
std::vector<std::string> FirstGenerationWords(const AwgValues& values) {
  std::vector<std::string> words;
  words.reserve(kRouterMembers.size());
  for (const std::string_view key : kFirstGenerationKeys) words.push_back(FileValue(values, key));
  return words;
}

}  // namespace

std::string RouterValue(const Asc& asc, std::string_view key) {
  for (const auto& [name, member] : kRouterMembers) {
    if (name == key) return asc.*member;
  }
  return {};
}

std::string FirstGenerationCommand(const std::string& id, const AwgValues& values) {
  return fmt::format("interface {} wireguard asc {}", id, text::Join(FirstGenerationWords(values), " "));
}

std::string SecondGenerationValue(const AwgValues& values, const Asc& router, std::string_view key) {
  if (values.contains(key)) return FileValue(values, key);
  const bool padding = key == kPaddingKeys[0] || key == kPaddingKeys[1];
  return padding ? RouterValue(router, key) : std::string();
}

Result<std::string> SecondGenerationCommand(const std::string& id, const AwgValues& values,
                                            const Asc& router) {
  std::vector<std::string> words = FirstGenerationWords(values);
  for (const std::string_view key : kPaddingKeys) {
    std::string value = SecondGenerationValue(values, router, key);
    if (value.empty()) {
      return {{},
              Error::Format("the file gives no {0} and the router holds none, but the router's command needs "
                            "one that matches the server's: add {0} to the file",
                            key)};
    }
    words.push_back(std::move(value));
  }
  for (const std::string_view key : kSignatureKeys) {
    words.push_back(fmt::format("\"{}\"", SecondGenerationValue(values, router, key)));
  }
  return {fmt::format("interface {} wireguard asc {}", id, text::Join(words, " ")), {}};
}

}  // namespace mirelo::mirelorestapi::awg
