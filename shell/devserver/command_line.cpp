/*
 * Turns the argument list into checked options, stopping at the first error. Each argument is
 * split into name and value, the name is looked up, and the value is checked before it is stored.
 * The token comes from the command line, else from the environment, else from the random
 * generator.
 */
#include "shell/devserver/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "shell/devserver/random_token.h"

namespace mireloui::shell::devserver {

namespace {

constexpr std::string_view kOptionNames[] = {"--listen", "--token", "--dialog-answers", "--stop-within"};

constexpr const char* kTokenVariable = "MIRELOUI_DEVSERVER_TOKEN";

// The token travels in a header and in the page's address: printable ASCII without spaces.
mirelo::Error CheckToken(const std::string& token) {
  // Bytes from 0x80 up fail either way: they are negative where char is signed, and not below 0x7f
  // where it is unsigned.
  const bool printable = std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
  if (token.empty() || !printable) {
    return mirelo::Error::New("the token must be non-empty printable ASCII without spaces");
  }
  return {};
}

// Whole seconds, from 1 to an hour.
mirelo::Result<std::chrono::milliseconds> ParseStopWithin(const std::string& value) {
  int seconds = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // from_chars stops at the first character that is no digit, so "10s" yields 10 but leaves the
  // end short and is refused. A number too large for int sets the failure code.
  if (failure != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 3600) {
    return {{}, mirelo::Error::New("the time must be whole seconds from 1 to 3600")};
  }
  return {std::chrono::seconds(seconds), {}};
}

// No value and an empty value differ: "--dialog-answers=" carries an empty one, and the next
// argument is left alone.
struct NamedValue {
  std::string name;
  std::optional<std::string> value;
};

// "--name=value" carries its value; "--name" takes the next argument.
NamedValue SplitOption(const std::string& argument) {
  const auto equals = argument.find('=');
  // Only the first equals sign splits, so "--token=a=b" gives the token "a=b".
  if (argument.starts_with("--") && equals != std::string::npos) {
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  }
  return {argument, std::nullopt};
}

// The caller has already checked the name against kOptionNames, so the last branch can only be
// --dialog-answers. A name added to that list needs its own branch here, or its value lands in
// dialogAnswers.
mirelo::Error Apply(DevServerOptions& options, bool& tokenGiven, const std::string& name,
                    const std::string& value) {
  if (name == "--listen") {
    mirelo::Result<ListenAddress> listen = ParseLoopbackAddress(value);
    if (listen.error) return mirelo::Error::Wrap("--listen", listen.error);
    options.listen = listen.value;
  } else if (name == "--token") {
    if (mirelo::Error bad = CheckToken(value)) return mirelo::Error::Wrap("--token", bad);
    options.token = value;
    tokenGiven = true;
  } else if (name == "--stop-within") {
    mirelo::Result<std::chrono::milliseconds> within = ParseStopWithin(value);
    if (within.error) return mirelo::Error::Wrap("--stop-within", within.error);
    options.stopWithin = within.value;
  } else {
    options.dialogAnswers = value;
  }
  return {};
}

}  // namespace

mirelo::Result<DevServerOptions> ParseCommandLine(const std::vector<std::string>& arguments) {
  DevServerOptions options;
  options.listen = ParseLoopbackAddress(kDefaultListenAddress).value;
  bool tokenGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    NamedValue option = SplitOption(arguments[i]);
    if (std::find(std::begin(kOptionNames), std::end(kOptionNames), option.name) == std::end(kOptionNames)) {
      return {{}, mirelo::Error::Format("unknown option \"{}\"", arguments[i])};
    }
    if (!option.value) {
      if (i + 1 == arguments.size()) return {{}, mirelo::Error::Format("{} needs a value", option.name)};
      // The next argument is taken whatever it looks like, and the index moves past it so that it
      // is not read as an option. When an option is repeated, the later value replaces the earlier
      // one.
      option.value = arguments[++i];
    }
    if (mirelo::Error bad = Apply(options, tokenGiven, option.name, *option.value)) return {{}, bad};
  }
  // The environment keeps the token out of the process list, which every local user can read.
  if (const char* fromEnvironment = std::getenv(kTokenVariable); !tokenGiven && fromEnvironment != nullptr) {
    // A variable that is set but empty is an error here; it does not fall through to a random
    // token.
    if (mirelo::Error bad = CheckToken(fromEnvironment))
      return {{}, mirelo::Error::Wrap(kTokenVariable, bad)};
    options.token = fromEnvironment;
    tokenGiven = true;
  }
  if (!tokenGiven) {
    mirelo::Result<std::string> token = RandomToken();
    if (token.error) return {{}, token.error};
    options.token = token.value;
    options.tokenMadeUp = true;
  }
  return {options, {}};
}

}  // namespace mireloui::shell::devserver
