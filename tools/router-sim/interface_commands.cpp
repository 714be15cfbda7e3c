// "interface ID …" commands: up/down, global IP, WireGuard ASC values, description, address.

#include <algorithm>
#include <iterator>

#include "tools/router-sim/batch_commands.h"
#include "tools/router-sim/ipv4.h"
#include "tools/router-sim/status.h"
#include "tools/router-sim/text.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

std::string Quoted(const std::string& id) {
  return "\"" + id + "\"";
}

// An interface that is already up is left alone, so a repeated "up" neither drops its connection
// nor restarts the delay; the reply is the same.
json Up(StateData& state, InterfaceEntry& entry, const CommandContext& context) {
  Interface& c = entry.config;
  if (!c.up) {
    c.up = true;
    c.connected = false;
    auto delay = state.ConnectDelayFor(c.id);
    if (delay) {
      // With a delay of 500 ms the connection is due at now + 500 ms; with zero it is due at now
      // itself, the same time that Settle gets below.
      entry.connect_at = context.now + *delay;
    } else {
      entry.connect_at.reset();
    }
    state.Settle(context.now);
  }
  return json::array(
      {status::Message("72155286", "Network::Interface::Base", Quoted(c.id) + ": interface is up.")});
}

json Down(InterfaceEntry& entry) {
  Interface& c = entry.config;
  c.up = false;
  c.connected = false;
  // Cleared together with the flags, so no connection time from an earlier "up" outlives the
  // interface going down.
  entry.connect_at.reset();
  return json::array(
      {status::Message("72155287", "Network::Interface::Base", Quoted(c.id) + ": interface is down.")});
}

json GlobalOn(StateData& state, InterfaceEntry& entry) {
  Interface& c = entry.config;
  if (!c.global) {
    c.global = true;
    // The order is the number of other interfaces already global: with two of them, this one gets
    // 2. Its own flag is set by now, hence the test on the id. An interface that was global before
    // keeps its order.
    c.global_order =
        static_cast<int>(std::count_if(state.running.begin(), state.running.end(), [&](const auto& e) {
          return e.config.global && e.config.id != c.id;
        }));
  }
  return json::array({status::Message("72746280", "Network::Interface::L3Base",
                                      Quoted(c.id) + ": order is " + std::to_string(c.global_order) + ".")});
}

json GlobalOff(InterfaceEntry& entry) {
  Interface& c = entry.config;
  c.global = false;
  c.global_order = 0;
  return json::array({status::Message("72746280", "Network::Interface::L3Base",
                                      Quoted(c.id) + ": global priority cleared.")});
}

constexpr size_t kFirstGenerationAscValues = 9;

// Numbers within 32 bits; H1–H4 also as a range "a-b" on firmware with the second generation; the
// signature packets' tag texts as they come.
bool IsAscValue(const AscField& field, const std::string& value, bool second_generation) {
  switch (field.kind) {
    case AscKind::kNumber:
      return ParseUint32(value).has_value();
    case AscKind::kNumberOrRange: {
      const size_t dash = value.find('-');
      // Without a dash, or on older firmware, the whole text must be one number. Otherwise "5-10"
      // is split at the first dash, and 5 and 10 are checked separately.
      if (dash == std::string::npos || !second_generation) return ParseUint32(value).has_value();
      return ParseUint32(value.substr(0, dash)) && ParseUint32(value.substr(dash + 1));
    }
    case AscKind::kTags:
      return true;
  }
  return false;
}

// Every firmware takes the nine first values, which leave S3, S4 and I1–I5 as they were; firmware with
// the second generation also takes all sixteen, S3, S4 and "I1"…"I5" appended.
bool AscValuesFit(const Words& values, bool second_generation) {
  // The count is checked first, which keeps the index below inside kAscFields; value i is then
  // judged by the kind of field i.
  if (values.size() != kFirstGenerationAscValues &&
      !(second_generation && values.size() == std::size(kAscFields))) {
    return false;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (!IsAscValue(kAscFields[i], values[i], second_generation)) return false;
  }
  return true;
}

json SetAsc(const StateData& state, InterfaceEntry& entry, const Words& values) {
  Interface& c = entry.config;
  if (!c.wireguard) return json::array({status::NoSuchCommand("wireguard")});
  if (!AscValuesFit(values, state.TakesSecondGenerationAsc())) {
    return json::array({status::ArgumentParseError()});
  }
  // Works on a copy that starts from the current values, or from PlainWireguard when none were
  // set, so nine values overwrite the first nine fields and the rest stay. The checks above come
  // first: a refused command changes nothing.
  Asc asc = c.wireguard->asc.value_or(Asc::PlainWireguard());
  for (size_t i = 0; i < values.size(); ++i) asc.*kAscFields[i].member = values[i];
  c.wireguard->asc = asc;
  return json::array(
      {status::Message("75507479", "Wireguard::Interface", Quoted(c.id) + ": set ASC parameters.")});
}

json Address(InterfaceEntry& entry, const Words& args) {
  auto address = args.size() == 2 ? ParseIpv4(args[0]) : std::nullopt;
  auto mask = args.size() == 2 ? ParseIpv4(args[1]) : std::nullopt;
  if (!address || !mask || !MaskPrefix(*mask)) return json::array({status::ArgumentParseError()});
  entry.config.address = args[0];
  entry.config.mask = args[1];
  return json::array({status::Message("72746276", "Network::Interface::L3Base",
                                      Quoted(entry.config.id) + ": IP address is " + args[0] + "/" +
                                          std::to_string(*MaskPrefix(*mask)) + ".")});
}

// True when the words from `from` on are exactly `expected`.
bool Is(const Words& words, size_t from, std::initializer_list<const char*> expected) {
  return words.size() == from + expected.size() && WordsAt(words, from, expected);
}

}  // namespace

json InterfaceCommand(StateData& state, const Words& words, const CommandContext& context) {
  if (words.size() < 3) return json::array({status::ArgumentParseError()});
  InterfaceEntry* entry = state.FindRunning(words[1]);
  if (entry == nullptr) return json::array({status::UnknownInterface(words[1])});
  if (Is(words, 2, {"up"})) return Up(state, *entry, context);
  if (Is(words, 2, {"down"})) return Down(*entry);
  if (Is(words, 2, {"ip", "global", "auto"})) return GlobalOn(state, *entry);
  // The word "auto" was taken by the test above, so here words[4] must be digits, five at most.
  // The number is only checked: the order comes from GlobalOn, as for "auto".
  if (words.size() == 5 && WordsAt(words, 2, {"ip", "global"})) {
    if (words[4].find_first_not_of("0123456789") != std::string::npos || words[4].size() > 5) {
      return json::array({status::ArgumentParseError()});
    }
    return GlobalOn(state, *entry);
  }
  if (Is(words, 2, {"no", "ip", "global"})) return GlobalOff(*entry);
  if (WordsAt(words, 2, {"wireguard", "asc"})) {
    // WordsAt has matched words 2 and 3, so at least four words exist and begin() + 4 cannot pass
    // end().
    return SetAsc(state, *entry, Words(words.begin() + 4, words.end()));
  }
  if (words[2] == "description") {
    entry->config.description = JoinWords(words, 3);
    return json::array({status::Message("72155300", "Network::Interface::Base",
                                        Quoted(entry->config.id) + ": description saved.")});
  }
  if (WordsAt(words, 2, {"ip", "address"})) {
    return Address(*entry, Words(words.begin() + 4, words.end()));
  }
  // Known commands with extra words, such as "up now", also end here, and the reply names the word
  // after the id.
  return json::array({status::NoSuchCommand(words[2])});
}

}  // namespace router_sim
