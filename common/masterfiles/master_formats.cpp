/*
 * Reads and builds the byte and name formats around a master: its trailer record, the date file's
 * data line, increment file names and dated master names. The record sizes and name prefixes come
 * from one layout table, indexed by kind. A trailer and a parsed date file both end up as a
 * MasterTrailer, so their increment numbers compare directly. The parsers return nullopt on bad
 * input, and those that take an error pointer explain why through it. Nothing here writes a file.
 */
#include "common/masterfiles/master_formats.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "common/masterfiles/number_field.h"
#include "common/upper_text.h"

namespace masterfiles {
namespace {

// Rows must stand in the order of the MasterKind enumerators, because LayoutOf uses the enum value
// as the index and does not look at the kind column.
constexpr MasterLayout kLayouts[] = {
    {MasterKind::kScrip, 97, 98, 97, "SMIN", "scrip.mas", "SCRIPMAS", "SCRIP.MAS"},
    {MasterKind::kDetail, 216, 217, 216, "SMIND", "scripdet.mas", "SCRMAS2", "SCRIPDET.MAS"},
    {MasterKind::kSeries, 175, 176, 174, "DMIN", "Series_D.mas", "SERIES", "SERIES_D.MAS"},
};

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// An empty text fails, so a missing field never passes as a number. The cast is needed because
// isdigit is undefined for negative char values.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

const MasterLayout& LayoutOf(MasterKind kind) { return kLayouts[static_cast<int>(kind)]; }

std::optional<MasterTrailerInfo> ReadTrailer(std::string_view fileBytes, size_t recordSize, std::string* error) {
  // Version, release and date take 12 bytes, so a smaller record size could not hold the fixed
  // part read below.
  if (recordSize < 2 + kTrailerDateSize || fileBytes.size() < recordSize) {
    SetError(error, "the master is shorter than one record");
    return std::nullopt;
  }
  MasterTrailerInfo info;
  // Whole records less the trailer: 300 bytes of 97-byte records give 300 / 97 - 1 = 2, with the
  // trailer at offset 194. The 9 bytes left over are ignored.
  info.recordCount = fileBytes.size() / recordSize - 1;
  const std::string_view trailer = fileBytes.substr(info.recordCount * recordSize, recordSize);
  info.trailer.version = uint8_t(trailer[0]);
  info.trailer.release = uint8_t(trailer[1]);
  info.trailer.date = std::string(trailer.substr(2, kTrailerDateSize));
  std::string_view text = trailer.substr(2, std::min(kTrailerTextSize, recordSize - 2));
  if (auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  info.displayText = std::string(text);
  return info;
}

std::optional<MasterTrailerInfo> ReadTrailerFile(const std::filesystem::path& path, size_t recordSize,
                                                 std::string* error) {
  // Opening at the end makes tellg give the file size, so just the last record has to be read,
  // however large the master is.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    SetError(error, "cannot open " + path.filename().string());
    return std::nullopt;
  }
  const auto size = static_cast<uint64_t>(in.tellg());
  if (size < recordSize) {
    SetError(error, "the master is shorter than one record");
    return std::nullopt;
  }
  const uint64_t count = size / recordSize - 1;
  std::string trailer(recordSize, '\0');
  in.seekg(std::streamoff(count * recordSize));
  in.read(trailer.data(), std::streamsize(recordSize));
  if (!in) {
    SetError(error, "cannot read the trailer of " + path.filename().string());
    return std::nullopt;
  }
  auto info = ReadTrailer(trailer, recordSize, error);
  // ReadTrailer saw a buffer of one record and so counted 0; the count from the file's size
  // replaces it.
  if (info) info->recordCount = size_t(count);
  return info;
}

// recordSize must be at least 12. Then the date, cut or blank-padded to 10 characters, replaces
// exactly 10 bytes and the record keeps its length.
std::string MakeTrailer(size_t recordSize, const MasterTrailer& trailer, char fill) {
  std::string record(recordSize, fill);
  record[0] = char(trailer.version);
  record[1] = char(trailer.release);
  std::string date = trailer.date;
  date.resize(kTrailerDateSize, ' ');
  record.replace(2, kTrailerDateSize, date);
  return record;
}

// The base is padded to three digits but not cut: for kScrip, 7 gives "SMIN007" and 6805 gives
// "SMIN6805".
std::string IncrementFileName(MasterKind kind, int base) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03d", LayoutOf(kind).incrementPrefix, base);
  return name;
}

std::optional<MasterDateFile> ParseMasterDateFile(std::string_view text, std::string* error) {
  std::string_view line;
  bool found = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines starting with ';' are skipped. An empty line is not: it counts as the data line and
    // then fails the field count.
    if (!line.empty() && line.front() == ';') continue;
    found = true;
    break;
  }
  if (!found) {
    SetError(error, "no data line in the date file");
    return std::nullopt;
  }
  if (line.size() > 139) {
    SetError(error, "the date file's line is too long");
    return std::nullopt;
  }
  // Empty fields are kept, so positions stay fixed; fields after the fifth are ignored.
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (fields.size() < 5) {
    SetError(error, "the date file has fewer than five fields");
    return std::nullopt;
  }
  const std::string_view date = fields[0];
  // The separators at offsets 4 and 7 are not compared, and month and day are not range-checked.
  if (date.size() < 10 || !AllDigits(date.substr(0, 4)) || !AllDigits(date.substr(5, 2)) ||
      !AllDigits(date.substr(8, 2))) {
    SetError(error, "the date file's date is not yyyy-mm-dd");
    return std::nullopt;
  }
  const auto version = ParseInteger(fields[1]);
  const auto release = ParseInteger(fields[2]);
  const auto gap = ParseInteger(fields[3]);
  const auto size = ParseInteger(fields[4]);
  if (!version || !release || !gap || !size) {
    SetError(error, "a number of the date file does not parse");
    return std::nullopt;
  }
  // Each must fit the single byte it has in a trailer.
  if (*version < 0 || *version > 255 || *release < 0 || *release > 255) {
    SetError(error, "version or release of the date file out of 0-255");
    return std::nullopt;
  }
  // The upper limit on the gap keeps the cast to int below lossless.
  if (*gap < 0 || *gap > 1000000 || *size < 0) {
    SetError(error, "gap or size of the date file out of range");
    return std::nullopt;
  }
  MasterDateFile file;
  file.trailer.version = uint8_t(*version);
  file.trailer.release = uint8_t(*release);
  // Reordered to the trailer's form: "2024-03-15" becomes "15-03-2024".
  file.trailer.date = std::string(date.substr(8, 2)) + "-" + std::string(date.substr(5, 2)) + "-" +
                      std::string(date.substr(0, 4));
  file.maxGap = int(*gap);
  file.expectedSize = *size;
  return file;
}

std::optional<NameDate> DatedMasterNameDate(std::string_view fileName, MasterKind kind) {
  std::string_view prefix;
  if (kind == MasterKind::kScrip) {
    prefix = "SCRIP_";
  } else if (kind == MasterKind::kDetail) {
    prefix = "SCRIPDET_";
  } else {
    return std::nullopt;
  }
  // Six digits and ".MAS" make the 10. Checking the length first keeps the offsets below inside
  // the name.
  if (fileName.size() != prefix.size() + 10) return std::nullopt;
  const std::string upper = UpperText(fileName);
  if (upper.compare(0, prefix.size(), prefix) != 0 || upper.compare(prefix.size() + 6, 4, ".MAS") != 0) {
    return std::nullopt;
  }
  const std::string_view digits = fileName.substr(prefix.size(), 6);
  if (!AllDigits(digits)) return std::nullopt;
  NameDate date;
  date.day = (digits[0] - '0') * 10 + (digits[1] - '0');
  date.month = (digits[2] - '0') * 10 + (digits[3] - '0');
  date.year = (digits[4] - '0') * 10 + (digits[5] - '0');
  return date;
}

int CompareNameDates(const NameDate& a, const NameDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

std::string DatedMasterName(MasterKind kind, const NameDate& date) {
  char name[32];
  // The remainders keep two digits each, so a year of 2024 is written as 24.
  std::snprintf(name, sizeof name, "%s%02d%02d%02d.MAS", kind == MasterKind::kDetail ? "SCRIPDET_" : "SCRIP_",
                date.day % 100, date.month % 100, date.year % 100);
  return name;
}

std::optional<std::filesystem::path> FindNewestDatedMaster(const std::filesystem::path& folder, MasterKind kind) {
  std::error_code ec;
  std::optional<std::filesystem::path> newest;
  NameDate newestDate;
  // With the error code a folder that cannot be opened yields nullopt instead of an exception; an
  // error during the walk ends it with the newest found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const auto date = DatedMasterNameDate(name, kind);
    if (!date) continue;
    // Ties (the same date in two spellings) go to the first name in byte
    // order, so the choice does not depend on the folder's order.
    if (!newest || CompareNameDates(*date, newestDate) > 0 ||
        (CompareNameDates(*date, newestDate) == 0 && name < newest->filename().string())) {
      newest = it->path();
      newestDate = *date;
    }
  }
  return newest;
}

}  // namespace masterfiles
