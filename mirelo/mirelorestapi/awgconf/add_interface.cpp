#include <nlohmann/json.hpp>

#include "mirelo/crypto/digest.h"
#include "mirelo/ini/file.h"
#include "mirelo/mirelorestapi/awgconf/file_checks.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/rci_show_interface.h"
#include "mirelo/platform/files.h"
#include "mirelo/text/case_folding.h"
#include "mirelo/text/excerpt.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::CreatedInterface;
using mirelorestapimodels::RciShowInterfaces;

// The connection name, or the last element of the path (after the last "\" or "/").
Result<std::string> FileNameForRouter(const std::string& path, const std::string& name) {
  std::string fileName = name.empty() ? path.substr(path.find_last_of("\\/") + 1) : name;
  if (text::FirstInvalidByte(fileName) != fileName.size()) {
    return {{}, Error::Format("file name {:?} is not valid UTF-8 text", text::Excerpt(fileName))};
  }
  return {std::move(fileName), {}};
}

constexpr const char* kImportPath = "/rci/interface/wireguard/import";
constexpr const char* kInterfacesPath = "/rci/show/interface";

// The router names an imported interface after the file: its name as given, or without ".conf".
bool CarriesFileName(const std::string& description, const std::string& fileName) {
  if (description == fileName) return true;
  const std::string_view suffix = ".conf";
  return fileName.size() > suffix.size() &&
         text::EqualFold(std::string_view(fileName).substr(fileName.size() - suffix.size()), suffix) &&
         description == std::string_view(fileName).substr(0, fileName.size() - suffix.size());
}

// After an import whose reply was lost the router may or may not have made the interface. One new
// interface carrying the file's name says it did; anything else cannot be told from a failed import,
// and importing again could leave two interfaces, so the user is sent to look.
Result<CreatedInterface> FindImportedInterface(const keeneticCommon& common, const RciShowInterfaces& before,
                                               const std::string& fileName, const Error& lost) {
  const Result<RciShowInterfaces> after = common.ExecuteGetDecoded<RciShowInterfaces>(kInterfacesPath);
  std::vector<std::string> made;
  for (const auto& [id, interface] : after.value) {
    if (!before.contains(id) && CarriesFileName(interface.Description, fileName)) made.push_back(id);
  }
  if (!after.error && made.size() == 1) return {{made.front(), {}}, {}};
  return {
      {},
      Error::Wrap("the reply to the import was lost and it is unknown whether the router made the interface; "
                  "look at the router's interface list before importing again",
                  Append(lost, after.error))};
}

// The file's AWG fields, read and checked before the import; a file without an "Interface" section
// holds none.
Result<awg::AwgFields> ReadImportedFields(const std::string& content) {
  Result<ini::File> file = ini::File::Parse(content);
  if (file.error) return {{}, file.error};
  Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {};
  return awg::ReadAwgFields(interface.value);
}

}  // namespace

Result<CreatedInterface> keeneticAwgconf::AddInterface(const std::string& path,
                                                       const std::string& name) const {
  Result<std::string> fileName = FileNameForRouter(path, name);
  if (fileName.error) return {{}, fileName.error};
  // The file holds the private key: it leaves only inside the base64 text of the request body.
  Result<std::string> content = platform::ReadWholeFile(path);
  if (content.error) return {{}, content.error};
  // A file the router would take only in part is refused before anything changes.
  Result<awg::AwgFields> fields = ReadImportedFields(content.value);
  if (fields.error) return {{}, fields.error};
  const config::Runtime runtime = common_.Session().Cache().Runtime();
  if (Error tooOld = awg::CheckFirmwareTakes(fields.value, runtime)) return {{}, tooOld};
  awg::ReportWarnings(common_.Context(), fields.value);
  const mirelorestapimodels::Import request{crypto::Base64(content.value), "", fileName.value};

  Result<CreatedInterface> created;
  created.error = common_.Context().RunStep({.kind = operation::StepKind::ImportInterface}, [&] {
    // The ids before the import tell a new interface from an old one should the reply get lost.
    Result<RciShowInterfaces> before = common_.ExecuteGetDecoded<RciShowInterfaces>(kInterfacesPath);
    if (before.error) return before.error;
    http::Reply reply = common_.ExecutePostOnce(kImportPath, nlohmann::ordered_json(request));
    if (!reply.Received() && reply.reachedServer) {
      created = FindImportedInterface(common_, before.value, fileName.value, reply.error);
      return created.error;
    }
    if (reply.error) return reply.error;
    if (!reply.Received()) return Error::New("no response from keenetic api");
    created = mirelorestapimodels::DecodeJson<CreatedInterface>(reply.response.body);
    // The decoding error first, then the router's refusals, then a doubt about the firmware.
    const Error refused = RefusedCommandErrors(created.value.Status);
    return Append(Append(created.error, refused),
                  refused ? awg::FirmwareDoubt(fields.value, runtime) : Error());
  });
  return created;
}

}  // namespace mirelo::mirelorestapi
