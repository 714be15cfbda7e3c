#include <nlohmann/json.hpp>

#include "mirelo/crypto/digest.h"
#include "mirelo/text/utf8.h"
#include "mirelo/mirelorestapi/awgconf/keenetic_awgconf.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/platform/files.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::CreatedInterface;

// The connection name, or the last element of the path (after the last "\" or "/").
Result<std::string> FileNameForRouter(const std::string& path, const std::string& name) {
  std::string fileName = name.empty() ? path.substr(path.find_last_of("\\/") + 1) : name;
  if (text::FirstInvalidByte(fileName) != fileName.size()) {
    return {{}, Error::Format("file name {:?} is not valid UTF-8 text", fileName)};
  }
  return {std::move(fileName), {}};
}

}  // namespace

Result<CreatedInterface> keeneticAwgconf::AddInterface(const std::string& path, const std::string& name) const {
  Result<std::string> fileName = FileNameForRouter(path, name);
  if (fileName.error) return {{}, fileName.error};
  // The file holds the private key: it leaves only inside the base64 text of the request body.
  Result<std::string> content = platform::ReadWholeFile(path);
  if (content.error) return {{}, content.error};
  const mirelorestapimodels::Import request{crypto::Base64(content.value), "", fileName.value};

  Result<CreatedInterface> created;
  created.error = common_.Context().RunStep({.kind = operation::StepKind::ImportInterface}, [&] {
    Result<std::string> body =
        common_.ExecutePostSubPath("/rci/interface/wireguard/import", nlohmann::ordered_json(request));
    if (body.error) return body.error;
    created = mirelorestapimodels::DecodeJson<CreatedInterface>(body.value);
    // The decoding error first, then the router's refusals.
    return Append(created.error, RefusedCommandErrors(created.value.Status));
  });
  return created;
}

}  // namespace mirelo::mirelorestapi
