/*
 * Reads the version reply from JSON, with one table for the top-level members and smaller ones for
 * the nested build records. A nested member such as "ndm" goes through ReadMember into the
 * from_json of its record, so a new nested record needs both a table row and a reader. An absent
 * or null record keeps its empty texts.
 */
#include "mirelo/mirelorestapimodels/version.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

// Ndm and Bsp share one shape.
template <typename Build>
constexpr std::tuple kBuildMembers{
    JsonMember{"exact", &Build::Exact},
    JsonMember{"cdate", &Build::Cdate},
};

constexpr std::tuple kNdwMembers{
    JsonMember{"features", &Ndw::Features},
    JsonMember{"components", &Ndw::Components},
};

constexpr std::tuple kNdw4Members{JsonMember{"version", &Ndw4::Version}};

// A misspelt JSON name raises no error: the member counts as missing and the field just stays
// empty.
constexpr std::tuple kVersionMembers{
    JsonMember{"release", &Version::Release},
    JsonMember{"sandbox", &Version::Sandbox},
    JsonMember{"title", &Version::Title},
    JsonMember{"arch", &Version::Arch},
    JsonMember{"ndm", &Version::Ndm},
    JsonMember{"bsp", &Version::Bsp},
    JsonMember{"ndw", &Version::Ndw},
    JsonMember{"ndw4", &Version::Ndw4},
    JsonMember{"manufacturer", &Version::Manufacturer},
    JsonMember{"vendor", &Version::Vendor},
    JsonMember{"series", &Version::Series},
    JsonMember{"model", &Version::Model},
    JsonMember{"hw_version", &Version::HwVersion},
    JsonMember{"hw_type", &Version::HwType},
    JsonMember{"hw_id", &Version::HwID},
    JsonMember{"device", &Version::Device},
    JsonMember{"region", &Version::Region},
    JsonMember{"description", &Version::Description},
    JsonMember{"prompt", &Version::Prompt},
};

}  // namespace

void from_json(const nlohmann::json& json, Ndm& ndm) {
  // The argument selects a table whose member pointers belong to Ndm; ReadRecord does not compile
  // with a table made for another record type.
  ReadRecord(json, ndm, kBuildMembers<Ndm>);
}

void from_json(const nlohmann::json& json, Bsp& bsp) {
  ReadRecord(json, bsp, kBuildMembers<Bsp>);
}

void from_json(const nlohmann::json& json, Ndw& ndw) {
  ReadRecord(json, ndw, kNdwMembers);
}

void from_json(const nlohmann::json& json, Ndw4& ndw4) {
  ReadRecord(json, ndw4, kNdw4Members);
}

void from_json(const nlohmann::json& json, Version& version) {
  ReadRecord(json, version, kVersionMembers);
}

}  // namespace mirelo::mirelorestapimodels
