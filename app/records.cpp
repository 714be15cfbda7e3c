#include "app/records.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mireloui {

// The page's records follow the same reading rules as the router's replies.
using mirelo::mirelorestapimodels::ReadMember;
using mirelo::mirelorestapimodels::RequireObject;

void from_json(const nlohmann::json& json, RouterConfig& record) {
  RequireObject(json);
  ReadMember(json, "url", record.URL);
  ReadMember(json, "login", record.Login);
  ReadMember(json, "password", record.Password);
}

void from_json(const nlohmann::json& json, AWGConfig& record) {
  RequireObject(json);
  ReadMember(json, "name", record.Name);
  ReadMember(json, "filePath", record.FilePath);
}

void from_json(const nlohmann::json& json, RouteConfig& record) {
  RequireObject(json);
  ReadMember(json, "interfaceId", record.InterfaceId);
  ReadMember(json, "batFiles", record.BatFiles);
  ReadMember(json, "batUrls", record.BatUrls);
}

void to_json(nlohmann::ordered_json& json, const DeleteRoutesResult& record) {
  json = {{"routesDeleted", record.RoutesDeleted}, {"message", record.Message}};
}

void to_json(nlohmann::ordered_json& json, const WgInterface& record) {
  json = {{"Id", record.Id}, {"Description", record.Description}, {"Type", record.Type}};
}

}  // namespace mireloui
