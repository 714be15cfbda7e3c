// The cookie cache file: any stored cookie and time written and read back give the same texts (valid
// UTF-8 exactly, invalid UTF-8 replaced), and any file the program reads writes back to the same file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/oracle.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"
#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/text/utf8.h"

namespace {

using mirelo::fuzz::Require;
using mirelo::mirelorestapi::keeneticCacheFile;

bool IsUtf8(const std::string& text) {
  return mirelo::text::FirstInvalidByte(text) == text.size();
}

mirelo::Result<keeneticCacheFile> Read(std::string_view bytes) {
  return mirelo::mirelorestapimodels::DecodeJson<keeneticCacheFile>(bytes);
}

// Written, then read back.
void CheckRoundTrip(const keeneticCacheFile& written) {
  const mirelo::Result<keeneticCacheFile> read = Read(mirelo::mirelorestapi::EncodeCacheFile(written));
  Require(!read.error, "a written cookie file reads back");
  for (const auto& [before, after] : {std::pair{&written.Cookie.Value, &read.value.Cookie.Value},
                                      std::pair{&written.Cookie.UpdateTime, &read.value.Cookie.UpdateTime}}) {
    Require(IsUtf8(*after), "what is read back is valid UTF-8");
    if (IsUtf8(*before)) Require(*after == *before, "valid UTF-8 comes back unchanged");
  }
}

// Read, written and read again: the same file.
void CheckStoredFile(std::string_view bytes) {
  const mirelo::Result<keeneticCacheFile> read = Read(bytes);
  if (read.error) {
    Require(!read.error.Text().empty(), "a damaged file has an error text");
    return;
  }
  const std::string written = mirelo::mirelorestapi::EncodeCacheFile(read.value);
  const mirelo::Result<keeneticCacheFile> again = Read(written);
  Require(!again.error && mirelo::mirelorestapi::EncodeCacheFile(again.value) == written,
          "a file read and written again stays the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckStoredFile({reinterpret_cast<const char*>(data), size});
  FuzzedDataProvider provider(data, size);
  keeneticCacheFile file;
  file.Cookie.Value = provider.ConsumeRandomLengthString();
  file.Cookie.UpdateTime = provider.ConsumeRemainingBytesAsString();
  CheckRoundTrip(file);
  return 0;
}
