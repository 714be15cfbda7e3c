#pragma once

#include <string>
#include <vector>

namespace mirelo::cli {

using TableRow = std::vector<std::string>;

// Rows for people or for scripts: on a terminal the header and the rows in columns padded to the
// widest cell (counted in characters, not bytes); otherwise the rows alone, cells separated by tabs.
// The cells are shown by SafeField's rule, so they may hold any text from outside.
std::string FormatTable(const TableRow& header, const std::vector<TableRow>& rows, bool forTerminal);

}  // namespace mirelo::cli
