/*
 * Writes batch commands as JSON and reads the replies through member tables handed to ReadRecord.
 * Decoding nests: reading a ParseResponse calls the Parse reader, which calls the Status reader
 * for each message. A wrong type at any of these levels throws out of the outermost call.
 */
#include "mirelo/mirelorestapimodels/parse.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kStatusMembers{
    JsonMember{"status", &Status::Status},
    JsonMember{"code", &Status::Code},
    JsonMember{"ident", &Status::Ident},
    JsonMember{"message", &Status::Message},
};

// DynamicData is not on the wire: the batch reader fills it from the raw reply.
constexpr std::tuple kParseMembers{
    JsonMember{"prompt", &Parse::Prompt},
    JsonMember{"status", &Parse::Status},
};

constexpr std::tuple kParseResponseMembers{JsonMember{"parse", &ParseResponse::Parse}};

}  // namespace

void to_json(nlohmann::json& json, const ParseRequest& request) {
  // The inner braces are a name and value pair, the outer ones the object: a Parse of "show
  // version" gives {"parse":"show version"}.
  json = {{"parse", request.Parse}};
}

void from_json(const nlohmann::json& json, Status& status) {
  ReadRecord(json, status, kStatusMembers);
}

void from_json(const nlohmann::json& json, Parse& parse) {
  ReadRecord(json, parse, kParseMembers);
}

void from_json(const nlohmann::json& json, ParseResponse& response) {
  ReadRecord(json, response, kParseResponseMembers);
}

}  // namespace mirelo::mirelorestapimodels
