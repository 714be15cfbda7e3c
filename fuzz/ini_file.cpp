// The INI reader over any bytes: it never crashes, a refused text has an error text, and a text it
// reads answers for its sections and keys consistently.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "mirelo/ini/file.h"

namespace {

using mirelo::fuzz::Require;

// The section names and keys the AWG configuration reading asks for, and the empty name.
constexpr std::array<std::string_view, 3> kSections{"Interface", "Peer", ""};
constexpr std::array<std::string_view, 7> kKeys{"PrivateKey", "Address", "Jc", "Jmin", "H4", "Endpoint", ""};

void CheckSection(const mirelo::ini::Section& section) {
  const mirelo::Result<std::vector<std::string>> all = section.Keys(kKeys);
  for (std::size_t index = 0; index < kKeys.size(); ++index) {
    const mirelo::Result<std::string> one = section.Key(kKeys[index]);
    if (one.error) {
      Require(all.error && all.error.Text() == one.error.Text(), "Keys fails with the first missing key");
      return;
    }
    if (!all.error) Require(all.value.at(index) == one.value, "Keys and Key agree");
  }
  Require(!all.error, "Keys succeeds when every key is there");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mirelo::Result<mirelo::ini::File> file = mirelo::ini::File::Parse(text);
  if (file.error) {
    Require(!file.error.Text().empty(), "a refused INI text has an error text");
    return 0;
  }
  for (const std::string_view name : kSections) {
    const mirelo::Result<mirelo::ini::Section> section = file.value.GetSection(name);
    if (section.error) continue;
    Require(section.value.Name() == name, "GetSection gives the section it was asked for");
    CheckSection(section.value);
  }
  return 0;
}
