#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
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

struct RouteConfig {
  std::string InterfaceId;
  std::vector<std::string> BatFiles;
  std::vector<std::string> BatUrls;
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

void from_json(const nlohmann::json& json, RouterConfig& record);
void from_json(const nlohmann::json& json, AWGConfig& record);
void from_json(const nlohmann::json& json, RouteConfig& record);
void to_json(nlohmann::ordered_json& json, const DeleteRoutesResult& record);
void to_json(nlohmann::ordered_json& json, const WgInterface& record);

}  // namespace mireloui
