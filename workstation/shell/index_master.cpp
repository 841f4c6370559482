/*
 * Reads the index master into the name tables and fills the index value table from it.
 * LoadIndexMaster gets the file's bytes, ParseIndexMaster cuts them into entries, and the leading
 * entries are copied into table rows in file order. Row and entry therefore share a position,
 * which masterPosition records. Both copies go through CopyText, so each text field ends in a zero
 * byte.
 */
#include "workstation/shell/index_master.h"

#include <algorithm>
#include <cstring>

#include "workstation/market/master_file_discovery.h"

namespace {

// Cuts text that is too long to N - 1 characters, which keeps room for the closing zero.
template <size_t N>
void CopyText(char (&to)[N], std::string_view from) {
  const size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string IndexDisplayName(std::string_view longName) {
  std::string name;
  for (char c : TrimRight(longName)) {
    // With 19 characters already in the name, a '&' would make 21, so the name ends at 19; any
    // other character would still fit.
    const size_t width = c == '&' ? 2 : 1;
    if (name.size() + width > 20) break;  // a pair is never split
    name.append(width, c);
  }
  return name;
}

std::vector<IndexMasterEntry> ParseIndexMaster(std::string_view bytes) {
  std::vector<IndexMasterEntry> entries;
  const size_t count = bytes.size() / kIndexMasterRecordSize;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char* record = bytes.data() + i * kIndexMasterRecordSize;
    IndexMasterEntry e{};
    uint32_t code = 0;
    // Copied bytewise because a record may start at an unaligned address. The code takes bytes 0
    // to 3, the short name 4 to 10 and the long name 11 to 31.
    std::memcpy(&code, record, sizeof code);
    e.code = code;
    CopyText(e.shortName, std::string_view(record + 4, strnlen(record + 4, 7)));
    const std::string_view longName = TrimRight(std::string_view(record + 11, strnlen(record + 11, 21)));
    CopyText(e.longName, longName);
    CopyText(e.displayName, IndexDisplayName(longName));
    entries.push_back(e);
  }
  return entries;
}

bool LoadIndexMaster(ScripMasterState& master, const std::filesystem::path& file) {
  NameTablesState& tables = NameTables();
  // Cleared before the file is opened, so a failed load leaves an empty master and a false flag;
  // the index rows keep what they held.
  tables.indexMaster.clear();
  tables.indexMasterLoaded = false;
  std::string bytes;
  if (!OpenFileAndGetSize(master, file, bytes)) return false;
  tables.indexMaster = ParseIndexMaster(bytes);
  // The index table has 50 rows: records beyond them name no row.
  IndexTable& table = tables.indexTable;
  const size_t rows = std::min(tables.indexMaster.size(), table.rows.size());
  for (size_t i = 0; i < rows; ++i) {
    const IndexMasterEntry& e = tables.indexMaster[i];
    IndexRow& row = table.rows[i];
    row.indexCode = int32_t(e.code);
    row.masterPosition = int32_t(i);
    CopyText(row.shortName, std::string_view(e.shortName, strnlen(e.shortName, sizeof e.shortName)));
    CopyText(row.displayName, std::string_view(e.displayName, strnlen(e.displayName, sizeof e.displayName)));
  }
  table.count = int32_t(rows);
  tables.indexMasterLoaded = true;
  return true;
}
