#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The records that cross between the page and the program, with the JSON keys the page uses.
// Reading an object, a missing (or null) key leaves its field empty, unknown keys are ignored, and a
// key of the wrong JSON type fails the reading.
namespace mireloui {

struct RouterConfig {
  std::string URL;
  std::string Login;
  std::string Password;
};

struct AWGConfig {
  std::string Name;
  std::string FilePath;
};

// What an AWG configuration file holds, read without the router: its generation ("1.0", "2.0", or none
// for a file without AWG fields), the fields that need the second, the doubts about values that are sent
// all the same, and the reader's refusal (then nothing else is set).
struct AWGFileDescription {
  std::optional<std::string> Generation;
  std::vector<std::string> Fields;
  std::vector<std::string> Warnings;
  std::optional<std::string> Error;
};

struct RouteConfig {
  std::string InterfaceId;
  std::vector<std::string> BatFiles;
  std::vector<std::string> BatUrls;
};

// The options object of the route-job methods; a call may leave it out.
struct RouteJobSettings {
  bool IncludeGuarded = false;
  std::optional<std::int64_t> MaxRoutes;  // at least 1 when given
};

struct DeleteRoutesResult {
  std::int64_t RoutesDeleted = 0;
  std::string Message;
};

struct WgInterface {
  std::string Id;
  std::string Description;
  std::string Type;

  bool operator==(const WgInterface&) const = default;
};

// A router the page asks to save: the one being entered, under a name, with its password kept in the
// keyring when RememberPassword is set.
struct SaveRouterConfig {
  std::string Name;
  std::string URL;
  std::string Login;
  std::string Password;
  bool RememberPassword = false;
};

// A saved router as the page sees it: never its password, only whether the keyring holds one.
struct SavedRouterInfo {
  std::string Name;
  std::string URL;
  std::string Login;
  bool PasswordStored = false;
  bool LastUsed = false;
};

// The saved routers, and why the keyring could not be asked when it could not (then no router shows
// a stored password).
struct SavedRouterList {
  std::vector<SavedRouterInfo> Routers;
  std::string KeyringNote;
};

// What a change of the saved routers or a connection to one did about its password: whether one is
// stored (a connection: whether it signed in with it) and, when the keyring failed, a note saying so.
struct SavedRouterOutcome {
  bool PasswordStored = false;
  std::string Note;
};

void from_json(const nlohmann::json& json, RouterConfig& record);
void from_json(const nlohmann::json& json, SaveRouterConfig& record);
void to_json(nlohmann::ordered_json& json, const SavedRouterInfo& record);
void to_json(nlohmann::ordered_json& json, const SavedRouterList& record);
void to_json(nlohmann::ordered_json& json, const SavedRouterOutcome& record);
void from_json(const nlohmann::json& json, AWGConfig& record);
void to_json(nlohmann::ordered_json& json, const AWGFileDescription& record);
void from_json(const nlohmann::json& json, RouteConfig& record);
void from_json(const nlohmann::json& json, RouteJobSettings& record);
void to_json(nlohmann::ordered_json& json, const DeleteRoutesResult& record);
void to_json(nlohmann::ordered_json& json, const WgInterface& record);

}  // namespace mireloui
