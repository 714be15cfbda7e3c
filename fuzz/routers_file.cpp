// The saved-routers file over any bytes: reading never crashes, a refused file says why, and a list
// written back reads back the same, whether it came from a file or was made by the program itself.
#include "mirelo/routers/routers_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "mirelo/routers/router_list.h"

namespace {

using mirelo::fuzz::Require;
using mirelo::routers::FileRefusal;
using mirelo::routers::ParsedRoutersFile;
using mirelo::routers::RouterList;

// Written, read back: the same routers, and written again, the same text.
void CheckRoundTrip(const RouterList& routers) {
  const std::string written = mirelo::routers::RoutersFileText(routers);
  const ParsedRoutersFile read = mirelo::routers::ParseRoutersFile(written);
  Require(read.refusal == FileRefusal::None, "a written file is read back");
  Require(read.routers == routers, "a written file reads back the same routers");
  Require(mirelo::routers::RoutersFileText(read.routers) == written,
          "a file read and written again stays the same");
}

void CheckStoredFile(std::string_view bytes) {
  const ParsedRoutersFile read = mirelo::routers::ParseRoutersFile(bytes);
  if (read.refusal != FileRefusal::None) {
    Require(!read.reason.empty(), "a refused file says why");
    return;
  }
  Require(!mirelo::routers::CheckRouterList(read.routers), "a file that is read keeps the list's rules");
  CheckRoundTrip(read.routers);
}

// A list the program could make: any texts, kept when the list's rules take them.
void CheckMadeList(FuzzedDataProvider& provider) {
  RouterList routers(provider.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (mirelo::routers::SavedRouter& router : routers) {
    router.name = provider.ConsumeRandomLengthString(40);
    router.address = "http://" + provider.ConsumeRandomLengthString(40);
    router.login = provider.ConsumeRandomLengthString(40);
    router.lastUsed = provider.ConsumeBool();
  }
  if (!mirelo::routers::CheckRouterList(routers)) CheckRoundTrip(routers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckStoredFile({reinterpret_cast<const char*>(data), size});
  FuzzedDataProvider provider(data, size);
  CheckMadeList(provider);
  return 0;
}
