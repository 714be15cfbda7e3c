/*
 * Reads a TOML plan into a list of routers, gathering faults as it goes instead of ending at the
 * first. ReadPlan loads the file and ReadPlanText parses it; each router's table then passes
 * through ReadRouter and ReadRouterKey, which fill one PlanRouter and add to one shared
 * PlanFaults. The plan is returned only if no fault was added, so the readers may leave a router
 * half filled after reporting a fault.
 */
#include "cli/plan.h"

#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>

#include "cli/credentials.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/path_text.h"
#include "mirelo/routers/router_list.h"

namespace mirelo::cli {
namespace {

constexpr const char* kRouterKeys =
    "interface, sources, aggregate, include-guarded, max-routes, allow-delete, password-file";

// Collects the plan's faults, each with the file and line it is on.
class PlanFaults {
 public:
  explicit PlanFaults(std::string path) : path_(std::move(path)) {}

  void Add(const toml::source_region& where, const std::string& reason) {
    // The line is also kept as a number for sorting, since as text "plan:10" would come before
    // "plan:9".
    faults_.push_back({where.begin.line, fmt::format("{}:{}: {}", path_, where.begin.line, reason)});
  }
  void Add(const toml::source_region& where, const std::string& what, const Error& cause) {
    Add(where, what + ": " + cause.Text());
  }
  bool Empty() const { return faults_.empty(); }

  // Every fault, in the file's order, one member each.
  Error All() const {
    std::vector<std::pair<toml::source_index, std::string>> sorted = faults_;
    // Faults are not found in file order, because a table hands out its keys sorted by name. The
    // stable sort keeps faults on one line in the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Error> errors;
    for (const auto& fault : sorted) errors.push_back(Error::New(fault.second));
    return Combine(errors);
  }

 private:
  std::string path_;
  std::vector<std::pair<toml::source_index, std::string>> faults_;
};

// A relative file source is taken from the plan's folder, so that a plan and its lists move together.
std::string SourcePath(const std::string& source, const std::filesystem::path& planFolder) {
  if (mirelorestapi::IsUrlSource(source)) return source;
  const std::filesystem::path path = platform::PathFromUtf8(source);
  // For a plan in /etc/mirelo, "lists/a.bat" becomes "/etc/mirelo/lists/a.bat", while an absolute
  // path is kept as written.
  return path.is_absolute() ? source : platform::Utf8FromPath(planFolder / path);
}

std::optional<std::string> NonEmptyString(const toml::node& node) {
  // A node that isn't a string gives no value; an empty string is then treated the same way, so
  // callers have one case to report.
  const std::optional<std::string> text = node.value<std::string>();
  if (text && text->empty()) return std::nullopt;
  return text;
}

void ReadSources(const toml::node& node, const std::filesystem::path& planFolder, PlanRouter& router,
                 PlanFaults& faults) {
  const toml::array* array = node.as_array();
  // An empty list is refused just like a value that is no list at all.
  if (array == nullptr || array->empty()) {
    faults.Add(node.source(), "sources must be a list of files and URLs, such as [\"lists/blocked.bat\"]");
    return;
  }
  for (const toml::node& item : *array) {
    const std::optional<std::string> source = NonEmptyString(item);
    if (!source) {
      faults.Add(item.source(), "a source must be a file path or an http(s) URL in quotes");
      continue;
    }
    // The resolved path is added before the trial read, which takes it from the end of the list.
    // An unreadable file therefore stays listed, but its fault refuses the whole plan.
    router.sources.push_back(SourcePath(*source, planFolder));
    if (mirelorestapi::IsUrlSource(*source)) continue;
    // Only the error matters here and the content is dropped. The read brings an unreadable list
    // to light before any router is contacted; URLs are skipped above and not fetched.
    if (const auto read = platform::ReadWholeFile(router.sources.back()); read.error) {
      faults.Add(item.source(), "source", read.error);
    }
  }
}

void ReadFlag(const toml::node& node, const std::string& key, bool& flag, PlanFaults& faults) {
  const std::optional<bool> value = node.value<bool>();
  if (!value) {
    faults.Add(node.source(), key + " must be true or false");
    return;
  }
  // Reached only with a usable value; after a fault the flag keeps its default.
  flag = *value;
}

void ReadRouteCount(const toml::node& node, const std::string& key, std::optional<std::size_t>& count,
                    PlanFaults& faults) {
  const std::optional<int64_t> value = node.value<int64_t>();
  // Refusing values below 1 also protects the cast to an unsigned type, where -1 would turn into a
  // huge limit.
  if (!value || *value < 1) {
    faults.Add(node.source(), key + " must be a whole number of routes, 1 or more");
    return;
  }
  count = static_cast<std::size_t>(*value);
}

// Handles one key of a router's table. A bad value adds a fault and leaves its field as it was,
// and an unknown key is a fault too, so a misspelt "allow-delete" can't pass unnoticed.
void ReadRouterKey(const std::string& key, const toml::node& node, const std::filesystem::path& planFolder,
                   PlanRouter& router, PlanFaults& faults) {
  if (key == "interface") {
    if (const std::optional<std::string> id = NonEmptyString(node)) {
      router.interfaceId = *id;
    } else {
      faults.Add(node.source(), "interface must be an interface id in quotes, such as \"Wireguard0\"");
    }
  } else if (key == "sources") {
    ReadSources(node, planFolder, router, faults);
  } else if (key == "aggregate") {
    ReadFlag(node, key, router.aggregate, faults);
  } else if (key == "include-guarded") {
    ReadFlag(node, key, router.includeGuarded, faults);
  } else if (key == "max-routes") {
    ReadRouteCount(node, key, router.maxRoutes, faults);
  } else if (key == "allow-delete") {
    ReadFlag(node, key, router.allowDelete, faults);
  } else if (key == "password-file") {
    const std::optional<std::string> path = NonEmptyString(node);
    if (!path) {
      faults.Add(node.source(), "password-file must be a path in quotes");
      return;
    }
    // A relative password file is taken from the plan's folder, as the sources are. It is read
    // now, so a missing or empty one refuses the plan before any sign-in.
    Result<std::string> password = ReadPasswordFile(SourcePath(*path, planFolder));
    if (password.error) {
      faults.Add(node.source(), password.error.Text());
    } else {
      router.password = std::move(password.value);
    }
  } else {
    faults.Add(node.source(), fmt::format("unknown key \"{}\" (a router takes {})", key, kRouterKeys));
  }
}

void ReadRouter(const toml::key& name, const toml::node& node, const std::filesystem::path& planFolder,
                const routers::RouterList& saved, Plan& plan, PlanFaults& faults) {
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    faults.Add(name.source(), fmt::format("routers.{} must be a table of {}", name.str(), kRouterKeys));
    return;
  }
  PlanRouter router;
  // A router that isn't saved is still read to the end, so the faults in its own keys are reported
  // in the same run. Its saved name stays empty, which the check for duplicates below relies on.
  if (const routers::SavedRouter* found = routers::FindRouter(saved, name.str())) {
    router.saved = *found;
  } else {
    faults.Add(name.source(),
               fmt::format("no router named \"{}\" is saved (see mirelo routers list)", name.str()));
  }
  for (const auto& [key, value] : *table)
    ReadRouterKey(std::string(key.str()), value, planFolder, router, faults);
  // Asks whether the key is missing, not just whether the field is empty: a key that is present
  // but wrong has already been reported by ReadRouterKey. The same goes for sources.
  if (router.interfaceId.empty() && !table->contains("interface")) {
    faults.Add(name.source(), fmt::format("router {} has no interface", name.str()));
  }
  if (router.sources.empty() && !table->contains("sources")) {
    faults.Add(name.source(), fmt::format("router {} has no sources", name.str()));
  }
  // TOML itself refuses a table defined twice, so this compares the saved names and catches two
  // different keys that FindRouter matched to one router. Empty names are left out, or two unsaved
  // routers would count as the same one.
  for (const PlanRouter& earlier : plan.routers) {
    if (!router.saved.name.empty() && earlier.saved.name == router.saved.name) {
      faults.Add(name.source(), fmt::format("router {} is named twice", router.saved.name));
    }
  }
  plan.routers.push_back(std::move(router));
}

}  // namespace

Result<Plan> ReadPlanText(const std::string& path, const std::string& text,
                          const routers::RouterList& saved) {
  PlanFaults faults(path);
  toml::table document;
  try {
    document = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    faults.Add(error.source(), std::string(error.description()));
    // Text that doesn't parse leaves no tables to check, so this fault is reported alone.
    return {{}, faults.All()};
  }
  // A plan given as just "plan.toml" has an empty folder, so its relative sources are taken from
  // the working directory.
  const std::filesystem::path planFolder = platform::PathFromUtf8(path).parent_path();
  Plan plan;
  for (const auto& [key, value] : document) {
    // This also refuses a `routers` that is not a table, such as `routers = 5`.
    if (key.str() != "routers" || !value.is_table()) {
      faults.Add(key.source(),
                 fmt::format("unknown key \"{}\" (a plan has [routers.NAME] tables)", key.str()));
      continue;
    }
    // The routers in the plan's order; a table keeps its keys sorted.
    std::vector<std::pair<const toml::key*, const toml::node*>> routers;
    // The pointers lead into `document`, which must stay unchanged while they are used.
    for (const auto& [name, router] : *value.as_table()) routers.emplace_back(&name, &router);
    std::stable_sort(routers.begin(), routers.end(), [](const auto& a, const auto& b) {
      return a.second->source().begin.line < b.second->source().begin.line;
    });
    for (const auto& [name, router] : routers) ReadRouter(*name, *router, planFolder, saved, plan, faults);
  }
  if (plan.routers.empty() && faults.Empty()) {
    faults.Add(toml::source_region{.begin = {1, 1}}, "the plan names no router ([routers.NAME] tables)");
  }
  if (Error all = faults.All()) return {{}, all};
  return {std::move(plan), {}};
}

Result<Plan> ReadPlan(const std::string& path, const routers::RouterList& saved) {
  const Result<std::string> text = platform::ReadWholeFile(path);
  if (text.error) return {{}, Error::Wrap("plan", text.error)};
  return ReadPlanText(path, text.value, saved);
}

}  // namespace mirelo::cli
