/*
 * Converts between the page's JSON and the records App takes and returns. Incoming records are
 * read by ReadRecord from a table that pairs each JSON name with a field; outgoing ones are
 * written out member by member. The JSON library finds these from_json and to_json functions by
 * the record's type, so they must stay in the records' namespace.
 */
#include "app/records.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mireloui {

namespace {

// The page's records follow the same reading rules as the router's replies.
using mirelo::mirelorestapimodels::JsonMember;
using mirelo::mirelorestapimodels::ReadRecord;

// The names are the page's spelling and the pointers say where each value goes; a new field is not
// read until it has a row in its table.
constexpr std::tuple kRouterConfigMembers{
    JsonMember{"url", &RouterConfig::URL},
    JsonMember{"login", &RouterConfig::Login},
    JsonMember{"password", &RouterConfig::Password},
};

constexpr std::tuple kSaveRouterConfigMembers{
    JsonMember{"name", &SaveRouterConfig::Name},
    JsonMember{"url", &SaveRouterConfig::URL},
    JsonMember{"login", &SaveRouterConfig::Login},
    JsonMember{"password", &SaveRouterConfig::Password},
    JsonMember{"rememberPassword", &SaveRouterConfig::RememberPassword},
};

constexpr std::tuple kAWGConfigMembers{
    JsonMember{"name", &AWGConfig::Name},
    JsonMember{"filePath", &AWGConfig::FilePath},
};

constexpr std::tuple kRouteConfigMembers{
    JsonMember{"interfaceId", &RouteConfig::InterfaceId},
    JsonMember{"batFiles", &RouteConfig::BatFiles},
    JsonMember{"batUrls", &RouteConfig::BatUrls},
};

// A number, or nothing when the member is absent or null.
void ReadOptionalNumber(const nlohmann::json& object, const char* key, std::optional<std::int64_t>& field) {
  std::int64_t number = 0;
  const auto member = object.find(key);
  // Returns before the field is touched, so it keeps what it held.
  if (member == object.end() || member->is_null()) return;
  // Read into a plain number first, so the optional is set only after the read has returned: 500
  // gives 500, and 0 stays distinct from no number at all.
  mirelo::mirelorestapimodels::ReadMember(object, key, number);
  field = number;
}

// The third argument replaces the usual reading for maxRoutes, since its field is an optional.
constexpr std::tuple kRouteJobSettingsMembers{
    JsonMember{"includeGuarded", &RouteJobSettings::IncludeGuarded},
    JsonMember{"maxRoutes", &RouteJobSettings::MaxRoutes, &ReadOptionalNumber},
};

}  // namespace

void from_json(const nlohmann::json& json, RouterConfig& record) {
  ReadRecord(json, record, kRouterConfigMembers);
}

void from_json(const nlohmann::json& json, SaveRouterConfig& record) {
  ReadRecord(json, record, kSaveRouterConfigMembers);
}

void to_json(nlohmann::ordered_json& json, const SavedRouterInfo& record) {
  // Only says whether a password is stored; the password itself has no member here.
  json = {{"name", record.Name},
          {"url", record.URL},
          {"login", record.Login},
          {"passwordStored", record.PasswordStored},
          {"lastUsed", record.LastUsed}};
}

void to_json(nlohmann::ordered_json& json, const SavedRouterList& record) {
  // The list is converted through the SavedRouterInfo function above, one object per router.
  json = {{"routers", record.Routers}, {"keyringNote", record.KeyringNote}};
}

void to_json(nlohmann::ordered_json& json, const SavedRouterOutcome& record) {
  json = {{"passwordStored", record.PasswordStored}, {"note", record.Note}};
}

void from_json(const nlohmann::json& json, AWGConfig& record) {
  ReadRecord(json, record, kAWGConfigMembers);
}

void to_json(nlohmann::ordered_json& json, const AWGFileDescription& record) {
  // Generation and error are always present, as null when there is no value, so the page can test
  // them without checking that they exist.
  json = {{"generation", record.Generation ? nlohmann::ordered_json(*record.Generation) : nullptr},
          {"fields", record.Fields},
          {"warnings", record.Warnings},
          {"error", record.Error ? nlohmann::ordered_json(*record.Error) : nullptr}};
}

void from_json(const nlohmann::json& json, RouteConfig& record) {
  ReadRecord(json, record, kRouteConfigMembers);
}

void from_json(const nlohmann::json& json, RouteJobSettings& record) {
  ReadRecord(json, record, kRouteJobSettingsMembers);
}

void to_json(nlohmann::ordered_json& json, const DeleteRoutesResult& record) {
  json = {{"routesDeleted", record.RoutesDeleted}, {"message", record.Message}};
}

void to_json(nlohmann::ordered_json& json, const WgInterface& record) {
  // These keys are capitalised, unlike those of the other records here, and the page receives them
  // exactly so.
  json = {{"Id", record.Id}, {"Description", record.Description}, {"Type", record.Type}};
}

}  // namespace mireloui
