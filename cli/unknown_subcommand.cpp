#include "cli/unknown_subcommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "mirelo/text/join.h"

namespace mirelo::cli {
namespace {

// The number of single-character insertions, deletions and replacements that turn one word into the
// other.
std::size_t EditDistance(std::string_view from, std::string_view to) {
  // One row of the classic table: row[j] is the distance between the prefix of `from` read so far and
  // the first j characters of `to`.
  std::vector<std::size_t> row(to.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t replaced = diagonal + (from[i - 1] == to[j - 1] ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, replaced});
    }
  }
  return row[to.size()];
}

// Whether the option (as typed, "--name" or "--name=value") takes the next argument as its value.
// Options of the places above count too, since they may be given after a subcommand.
bool TakesNextArgument(const CLI::App& place, const std::string& option) {
  if (option.find('=') != std::string::npos) return false;
  for (const CLI::App* at = &place; at != nullptr; at = at->get_parent()) {
    if (const CLI::Option* found = at->get_option_no_throw(option)) return found->get_expected_min() > 0;
  }
  return false;
}

std::vector<const CLI::App*> Subcommands(const CLI::App& place) {
  return place.get_subcommands([](const CLI::App*) { return true; });
}

// A subcommand no further from the word than a third of its own length (at least one edit).
const CLI::App* NearestSubcommand(const std::vector<const CLI::App*>& subcommands, const std::string& word) {
  const auto distance = [&word](const CLI::App* subcommand) {
    return EditDistance(word, subcommand->get_name());
  };
  const auto nearest = std::min_element(
      subcommands.begin(), subcommands.end(),
      [&](const CLI::App* left, const CLI::App* right) { return distance(left) < distance(right); });
  const std::size_t near = std::max<std::size_t>(1, (*nearest)->get_name().size() / 3);
  return distance(*nearest) <= near ? *nearest : nullptr;
}

std::string UnknownMessage(const std::string& path, const std::string& word,
                           const std::vector<const CLI::App*>& subcommands) {
  if (const CLI::App* nearest = NearestSubcommand(subcommands, word)) {
    return fmt::format("unknown subcommand \"{}{}\"; did you mean \"{}{}\"?", path, word, path,
                       nearest->get_name());
  }
  std::vector<std::string> names;
  for (const CLI::App* subcommand : subcommands) names.push_back(subcommand->get_name());
  return fmt::format("unknown subcommand \"{}{}\"; the subcommands are {}", path, word,
                     text::Join(names, ", "));
}

}  // namespace

std::optional<std::string> UnknownSubcommand(const CLI::App& app, const std::vector<std::string>& arguments) {
  const CLI::App* place = &app;
  std::string path;  // the subcommands named so far, each followed by a space
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (word == "--") return std::nullopt;
    if (word.starts_with('-')) {
      if (TakesNextArgument(*place, word)) ++at;
      continue;
    }
    const std::vector<const CLI::App*> subcommands = Subcommands(*place);
    if (subcommands.empty()) return std::nullopt;  // the words of a subcommand that takes no further one
    const auto named =
        std::find_if(subcommands.begin(), subcommands.end(),
                     [&word](const CLI::App* subcommand) { return subcommand->get_name() == word; });
    if (named == subcommands.end()) return UnknownMessage(path, word, subcommands);
    place = *named;
    path += word + " ";
  }
  return std::nullopt;
}

}  // namespace mirelo::cli
