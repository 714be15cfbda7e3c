#pragma once

// What the router and the configuration files say about AWG, in one place: the fields of a file's
// "Interface" section, the tags of a signature packet, and the router's asc command in its two forms.
// Most of it is known from other clients' reports rather than from a router's own reply, so a
// correction belongs here.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"

namespace mirelo::mirelorestapi::awg {

// The first generation (AWG 1.0): nine values, in the order of the file's keys and of the command.
inline constexpr std::array<std::string_view, 9> kFirstGenerationKeys{"Jc", "Jmin", "Jmax", "S1", "S2",
                                                                      "H1", "H2",   "H3",   "H4"};
// The second generation (AWG 2.0) adds these, and lets H1-H4 be ranges "a-b".
inline constexpr std::array<std::string_view, 2> kPaddingKeys{"S3", "S4"};
inline constexpr std::array<std::string_view, 5> kSignatureKeys{"I1", "I2", "I3", "I4", "I5"};
inline constexpr std::array<std::string_view, 4> kHeaderKeys{"H1", "H2", "H3", "H4"};
// The plain WireGuard keys of the "Interface" section; any other key there must be an AWG field.
inline constexpr std::array<std::string_view, 12> kWireguardKeys{
    "PrivateKey", "Address", "DNS",    "MTU",     "ListenPort", "Table",
    "FwMark",     "PreUp",   "PostUp", "PreDown", "PostDown",   "SaveConfig"};

// Longer signature strings hang other tools.
inline constexpr std::size_t kMaxSignatureLength = 3600;

// The tags a signature string (I1-I5) is made of: "<b 0x0a1b>" bytes in hex (an even number of
// digits), "<r 16>" random bytes, "<rc 8>" and "<rd 8>" random letters and digits, "<t>" a time stamp,
// "<c>" a counter. One report says the router refuses "<c>": such a tag is sent with a warning.
enum class TagArgument { None, HexBytes, Count };
struct SignatureTag {
  std::string_view name;
  TagArgument argument;
  bool doubtful;  // reported refused by some firmware
};
inline constexpr std::array<SignatureTag, 6> kSignatureTags{{
    {"b", TagArgument::HexBytes, false},
    {"r", TagArgument::Count, false},
    {"rc", TagArgument::Count, false},
    {"rd", TagArgument::Count, false},
    {"t", TagArgument::None, false},
    {"c", TagArgument::None, true},
}};

// The AWG values a file gives, by key, checked: numbers, H ranges and tag strings only.
using AwgValues = std::map<std::string, std::string, std::less<>>;

// The router's value for a file key ("Jc" is the saved record's "jc"); empty when it holds none.
std::string RouterValue(const mirelorestapimodels::Asc& asc, std::string_view key);

// "interface ID wireguard asc JC JMIN JMAX S1 S2 H1 H2 H3 H4", the first generation's nine values.
std::string FirstGenerationCommand(const std::string& id, const AwgValues& values);

// The value the second generation's command carries for a key: the file's; for an I the file leaves
// out "", as no signature packet is the client's own choice; for an S3 or S4 the file leaves out the
// router's own, which the import read from this same file, since the server must have the same value
// and a value made up here could break the handshake. Empty when there is none to carry.
std::string SecondGenerationValue(const AwgValues& values, const mirelorestapimodels::Asc& router,
                                  std::string_view key);

// "interface ID wireguard asc JC JMIN JMAX S1 S2 H1 H2 H3 H4 S3 S4 "I1" "I2" "I3" "I4" "I5"", each value
// as SecondGenerationValue gives it. Refused when S3 or S4 is in neither the file nor the router.
Result<std::string> SecondGenerationCommand(const std::string& id, const AwgValues& values,
                                            const mirelorestapimodels::Asc& router);

}  // namespace mirelo::mirelorestapi::awg
