#include "mirelo/mirelorestapimodels/version.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

template <typename Build>
void ReadExactAndDate(const nlohmann::json& json, Build& build) {
  RequireObject(json);
  ReadMember(json, "exact", build.Exact);
  ReadMember(json, "cdate", build.Cdate);
}

}  // namespace

void from_json(const nlohmann::json& json, Ndm& ndm) { ReadExactAndDate(json, ndm); }

void from_json(const nlohmann::json& json, Bsp& bsp) { ReadExactAndDate(json, bsp); }

void from_json(const nlohmann::json& json, Ndw& ndw) {
  RequireObject(json);
  ReadMember(json, "features", ndw.Features);
  ReadMember(json, "components", ndw.Components);
}

void from_json(const nlohmann::json& json, Ndw4& ndw4) {
  RequireObject(json);
  ReadMember(json, "version", ndw4.Version);
}

void from_json(const nlohmann::json& json, Version& version) {
  RequireObject(json);
  ReadMember(json, "release", version.Release);
  ReadMember(json, "sandbox", version.Sandbox);
  ReadMember(json, "title", version.Title);
  ReadMember(json, "arch", version.Arch);
  ReadMember(json, "ndm", version.Ndm);
  ReadMember(json, "bsp", version.Bsp);
  ReadMember(json, "ndw", version.Ndw);
  ReadMember(json, "ndw4", version.Ndw4);
  ReadMember(json, "manufacturer", version.Manufacturer);
  ReadMember(json, "vendor", version.Vendor);
  ReadMember(json, "series", version.Series);
  ReadMember(json, "model", version.Model);
  ReadMember(json, "hw_version", version.HwVersion);
  ReadMember(json, "hw_type", version.HwType);
  ReadMember(json, "hw_id", version.HwID);
  ReadMember(json, "device", version.Device);
  ReadMember(json, "region", version.Region);
  ReadMember(json, "description", version.Description);
  ReadMember(json, "prompt", version.Prompt);
}

}  // namespace mirelo::mirelorestapimodels
