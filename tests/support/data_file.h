#pragma once

#include <string>

namespace mirelo::testing {

// A file of tests/data, e.g. DataFile("awg/awg.conf").
inline std::string DataFile(const std::string& relativePath) {
  return std::string(MIRELO_TEST_DATA_DIR) + "/" + relativePath;
}

}  // namespace mirelo::testing
