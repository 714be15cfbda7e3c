/*
 * Lays out rows as padded columns for a terminal or as tab-separated lines for a script. Cells are
 * escaped first, and widths are then measured on the escaped text. Only the terminal form prints
 * the header.
 */
#include "cli/table.h"

#include <algorithm>

#include "cli/safe_field.h"

namespace mirelo::cli {
namespace {

constexpr std::size_t kColumnGap = 2;

// Characters of a UTF-8 text: every byte that is not a continuation byte starts one.
std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    // The mask keeps a byte's top two bits: "é" is C3 A9, where C3 gives C0 and counts, while A9
    // gives 80 and does not, so the width is 1.
    return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
  }));
}

std::string JoinWithTabs(const TableRow& row) {
  std::string line;
  for (std::size_t column = 0; column < row.size(); ++column) line += (column == 0 ? "" : "\t") + row[column];
  return line + "\n";
}

std::string PaddedLine(const TableRow& row, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t column = 0; column < row.size(); ++column) {
    line += row[column];
    // The width is at least the cell's own count, so the unsigned subtraction cannot wrap: width 9
    // and a cell of 4 give 7 spaces. The last column gets no trailing spaces.
    if (column + 1 < row.size()) line.append(widths[column] + kColumnGap - CharacterCount(row[column]), ' ');
  }
  return line + "\n";
}

// Every row has the header's columns.
std::vector<std::size_t> ColumnWidths(const TableRow& header, const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths(header.size(), 0);
  const auto widen = [&widths](const TableRow& row) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      // There is one width per header cell, so a row longer than the header would write past the
      // end.
      widths[column] = std::max(widths[column], CharacterCount(row[column]));
    }
  };
  widen(header);
  for (const TableRow& row : rows) widen(row);
  return widths;
}

}  // namespace

// Every cell made safe, so that widths are counted on what is shown.
std::vector<TableRow> SafeRows(const std::vector<TableRow>& rows) {
  std::vector<TableRow> safe;
  safe.reserve(rows.size());
  for (const TableRow& row : rows) {
    TableRow& cells = safe.emplace_back();
    for (const std::string& cell : row) cells.push_back(SafeField(cell));
  }
  return safe;
}

std::string FormatTable(const TableRow& header, const std::vector<TableRow>& givenRows, bool forTerminal) {
  const std::vector<TableRow> rows = SafeRows(givenRows);
  std::string text;
  if (!forTerminal) {
    for (const TableRow& row : rows) text += JoinWithTabs(row);
    return text;
  }
  const std::vector<std::size_t> widths = ColumnWidths(header, rows);
  text += PaddedLine(header, widths);
  for (const TableRow& row : rows) text += PaddedLine(row, widths);
  return text;
}

}  // namespace mirelo::cli
