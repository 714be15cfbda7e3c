/*
 * Models the version reply as a record of texts with nested build records, each filled by its own
 * from_json. Missing members leave their texts empty, while a JSON number in a text member fails
 * the decoding.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace mirelo::mirelorestapimodels {

// Build records nested in the version reply.
struct Ndm {
  std::string Exact;
  std::string Cdate;
};
struct Bsp {
  std::string Exact;
  std::string Cdate;
};
struct Ndw {
  std::string Features;
  std::string Components;
};
struct Ndw4 {
  std::string Version;
};

// Reply of "/rci/show/version".
struct Version {
  std::string Release;
  std::string Sandbox;
  std::string Title;
  std::string Arch;
  // The qualifier is needed because the field has the same name as its type, which the field hides
  // inside this struct.
  mirelorestapimodels::Ndm Ndm;
  mirelorestapimodels::Bsp Bsp;
  mirelorestapimodels::Ndw Ndw;
  mirelorestapimodels::Ndw4 Ndw4;
  std::string Manufacturer;
  std::string Vendor;
  std::string Series;
  std::string Model;
  std::string HwVersion;
  std::string HwType;
  std::string HwID;
  std::string Device;
  std::string Region;
  std::string Description;
  std::string Prompt;
};

void from_json(const nlohmann::json& json, Ndm& ndm);
void from_json(const nlohmann::json& json, Bsp& bsp);
void from_json(const nlohmann::json& json, Ndw& ndw);
void from_json(const nlohmann::json& json, Ndw4& ndw4);
void from_json(const nlohmann::json& json, Version& version);

}  // namespace mirelo::mirelorestapimodels
