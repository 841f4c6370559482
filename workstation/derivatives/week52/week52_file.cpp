/*
 * Carries the 52-week data from file to memory and back. At log-on Prepare52WeekFile settles which
 * file counts, and Load52WeekFile parses its lines into the table, copies each known scrip's
 * values to its touchline row and builds the ranked list. Write52WeekFile later puts the rows out
 * again under a date stamp, which the next Prepare52WeekFile compares to tell a current file from
 * a stale one. The first line of the file is therefore a header and never data.
 */
#include "workstation/derivatives/week52/week52_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "workstation/market/scrip_lookups.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFieldLength = 24;

// Reading stops at the first character that is not part of a number, and an empty field gives 0. A
// field that is present but empty thus replaces a default of -1 with 0.
int32_t Number(const std::string& field) { return int32_t(std::strtol(field.c_str(), nullptr, 10)); }

// Cuts the text to N - 1 characters so that the terminator fits.
template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
  const size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

// `readable` separates a file that cannot be opened from an empty one, since both give no lines.
// Binary mode leaves line ends as they are, so a trailing carriage return is taken off here.
std::vector<std::string> Lines(const fs::path& file, bool& readable) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  readable = bool(in);
  std::string line;
  while (readable && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, kWeek52LineLength));
  }
  return lines;
}

// The first six characters of the file's first line.
std::string Stamp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return line.substr(0, 6);
}

}  // namespace

void ParseWeekHighLowLine(std::string_view line, WeekHighLowRecord& r) {
  line = line.substr(0, kWeek52LineLength);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < 14) {
    const size_t comma = line.find(',', start);
    fields.emplace_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)
                            .substr(0, kFieldLength));
    // Without a further comma the list ends here, and the loop below leaves the remaining members
    // of `r` as they were.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  for (size_t f = 0; f < fields.size(); ++f) {
    const std::string& v = fields[f];
    switch (f) {
      case 0: r.scripCode = Number(v); break;
      case 1: r.marker = v.empty() ? 0 : v[0]; break;
      case 2: r.previousClose = Number(v); break;
      case 3: r.field3 = Number(v); break;
      case 4: r.field4 = Number(v); break;
      case 5: r.lowerCircuit = Number(v); break;
      case 6: r.upperCircuit = Number(v); break;
      case 7: r.high = Number(v); break;
      case 8: r.low = Number(v); break;
      case 9: CopyText(r.highDate, v); break;
      case 10: CopyText(r.lowDate, v); break;
      case 11: CopyText(r.field11, v); break;
      case 12: r.rank = Number(v); break;
      case 13: r.field13 = Number(v); break;
      default: break;
    }
  }
}

std::string FormatWeekHighLowLine(const WeekHighLowRecord& r) {
  char line[512];
  // A marker of 0 goes out as a blank: a zero byte would end the text early when the buffer is
  // turned into a string.
  std::snprintf(line, sizeof line, "%06d,%c,%d,%d,%d,%d,%d,%d,%d,%s,%s,%s,%d,%d\n", int(r.scripCode),
                r.marker == 0 ? ' ' : r.marker, int(r.previousClose), int(r.field3), int(r.field4),
                int(r.lowerCircuit), int(r.upperCircuit), int(r.high), int(r.low), r.highDate, r.lowDate, r.field11,
                int(r.rank), int(r.field13));
  return line;
}

void ClearRankedScripList(Week52TableState& t) {
  t.ranked.fill(RankedScripEntry{});
  t.rankedCount = 0;
}

int AddRankedScrip(Week52TableState& t, int32_t masterIndex, int32_t rank) {
  const RankedScripEntry entry{0, masterIndex, rank, rank};
  if (t.rankedCount == 0) {
    t.ranked[0] = entry;
    t.rankedCount = 1;
    return 1;
  }
  // Equal ranks stay ahead of the new one.
  int p = 0;
  while (p < kRankedScrips && t.ranked[size_t(p)].masterIndex != -1 && t.ranked[size_t(p)].rank <= rank) ++p;
  // `p` is the place of the new entry: among ranks 2, 5, 5 a new 5 gets place 3. Reaching the end
  // means ten entries rank at least as well.
  if (p == kRankedScrips) return 0;
  // Moves from the back, so each entry is copied before its place is overwritten; in a full list
  // the last one drops out.
  for (int k = kRankedScrips - 1; k > p; --k) t.ranked[size_t(k)] = t.ranked[size_t(k - 1)];
  t.ranked[size_t(p)] = entry;
  if (t.rankedCount < kRankedScrips) ++t.rankedCount;
  return 1;
}

std::string Week52DateText(int day, int month, int year) {
  char text[16];
  // The remainders keep each part to two digits: 16, 12 and 2026 give "161226".
  std::snprintf(text, sizeof text, "%02d%02d%02d", day % 100, month % 100, year % 100);
  return text;
}

std::optional<fs::path> Prepare52WeekFile(const fs::path& dayFile, const fs::path& weekFile, const std::string& dateText) {
  std::error_code error;
  const bool dayFound = fs::is_regular_file(dayFile, error);
  bool current = false;
  if (fs::is_regular_file(weekFile, error)) {
    current = Stamp(weekFile) == dateText;
    if (!current) fs::remove(weekFile, error);  // an earlier day's
  }
  if (!dayFound && !current) return std::nullopt;
  // The current 52-week file wins over a day file, which is deleted so that it is not considered
  // again.
  if (dayFound && current) {
    fs::remove(dayFile, error);
    return weekFile;
  }
  if (dayFound) {
    fs::rename(dayFile, weekFile, error);
    // The date text and a comma over the start of the header.
    if (std::FILE* f = std::fopen(weekFile.string().c_str(), "r+b")) {
      const std::string stamp = dateText + ",";
      std::fwrite(stamp.data(), 1, stamp.size(), f);
      std::fclose(f);
    }
  }
  return weekFile;
}

Week52Load Load52WeekFile(const fs::path& file, Week52TableState& t, const Week52Sources& s) {
  bool readable = false;
  const std::vector<std::string> lines = Lines(file, readable);
  if (!readable) return Week52Load::kUnreadable;
  // The first line is the header, so a single line means no data. Up to here the table is
  // untouched, and an earlier load survives both early returns.
  if (lines.size() <= 1) return Week52Load::kNoRows;
  try {
    t.rows.assign(lines.size() - 1, WeekHighLowRecord{});
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector releases the storage, which clear() need not do.
    std::vector<WeekHighLowRecord>().swap(t.rows);
    return Week52Load::kNoMemory;
  }
  ClearRankedScripList(t);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    WeekHighLowRecord& r = t.rows[i];
    ParseWeekHighLowLine(lines[i + 1], r);
    const int32_t index = FindScripByCode(s.master, r.scripCode);
    if (index >= 0 && size_t(index) < s.touchline.size()) {
      TouchlineRecord& tl = s.touchline[size_t(index)];
      tl.ReferenceClose = r.previousClose;
      // Once the market is open, Close is left alone and only ReferenceClose takes the file's
      // value.
      if (s.marketBeforeOpen) tl.Close = r.previousClose;
      tl.LowerCircuit = r.lowerCircuit;
      tl.UpperCircuit = r.upperCircuit;
      tl.Week52High = r.high;
      tl.Week52Low = r.low;
      std::memcpy(tl.Week52HighDate, r.highDate, sizeof tl.Week52HighDate);
      std::memcpy(tl.Week52LowDate, r.lowDate, sizeof tl.Week52LowDate);
      // Links the touchline row back to its table row by position, so `rows` must keep its order
      // while these links are in use.
      tl.Week52Row = int32_t(i);
      if (r.rank > 0) AddRankedScrip(t, index, r.rank);
    }
    // Stands outside the master check, so an index code is passed on even when the master does not
    // list it.
    if (r.scripCode < 100 && s.indexPreviousClose) s.indexPreviousClose(r.scripCode, r.previousClose);
  }
  t.loaded = true;
  return Week52Load::kLoaded;
}

bool Write52WeekFile(const fs::path& file, const std::string& dateText, const Week52TableState& t) {
  // The temporary file lies in the same folder, so the rename replaces the target without copying
  // across file systems.
  const fs::path beside = fs::path(file).concat(".new");
  std::FILE* f = std::fopen(beside.string().c_str(), "w+");
  if (!f) return false;
  bool ok = std::fprintf(f, "%s\n", dateText.c_str()) > 0;
  for (const WeekHighLowRecord& r : t.rows) {
    const std::string line = FormatWeekHighLowLine(r);
    ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  // Buffered data may fail to reach the disk only at the close, so its result counts too. fclose
  // stands first so that it runs even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  std::error_code error;
  if (ok) fs::rename(beside, file, error);
  if (!ok || error) {
    fs::remove(beside, error);
    return false;
  }
  return true;
}

void Free52WeekData(Week52TableState& t) {
  std::vector<WeekHighLowRecord>().swap(t.rows);
  t.loaded = false;
}
