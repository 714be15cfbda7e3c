#include "mirelo/platform/read_pieces.h"

namespace mirelo::platform {
namespace {

// Long reads ask for a stop after each stretch of this size.
constexpr std::size_t kCheckStopEvery = 1 << 20;

}  // namespace

Result<std::string> ReadPieces(const ReadPiece& read, const std::string& path, const ReadRules& rules) {
  std::string content;
  char piece[4096];
  std::size_t sinceCheck = 0;
  for (;;) {
    if (sinceCheck >= kCheckStopEvery && rules.checkStop) {
      if (Error stop = rules.checkStop()) return {{}, stop};
      sinceCheck = 0;
    }
    const Result<std::size_t> got = read(piece, sizeof piece);
    if (got.error) return {{}, got.error};
    if (got.value == 0) return {std::move(content), {}};
    content.append(piece, got.value);
    sinceCheck += got.value;
    // The file grew since it was checked.
    if (rules.maxBytes != 0 && content.size() > rules.maxBytes) {
      return {{}, Error::Format("{} is larger than {} bytes: refused", path, rules.maxBytes)};
    }
  }
}

}  // namespace mirelo::platform
