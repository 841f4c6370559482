// The master files the download programs keep up to date, their increment
// files and the master date file that tells the host's state.
//
// A master is fixed-size little-endian records in ascending order of the key
// at offset 0 (a signed 32-bit scrip or series code), then one trailer record
// of the same size: version byte, release byte, "dd-mm-yyyy", fill (zero
// bytes after a merge, blanks after a trailer-only rewrite). The increment
// number of a file is version x 100 + release.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace masterfiles {

enum class MasterKind { kScrip, kDetail, kSeries };

struct MasterLayout {
  MasterKind kind;
  size_t recordSize;            // 97, 216, 175
  size_t incrementRecordSize;   // 98, 217, 176
  size_t deleteFlagOffset;      // 97, 216, 174 (the series flag is not the last byte)
  const char* incrementPrefix;  // "SMIN", "SMIND", "DMIN"
  const char* masterName;       // "scrip.mas", "scripdet.mas", "Series_D.mas"
  const char* fullRemote;       // "SCRIPMAS", "SCRMAS2", "SERIES": the whole master on the host
  const char* fullLocal;        // "SCRIP.MAS", "SCRIPDET.MAS", "SERIES_D.MAS"
};

const MasterLayout& LayoutOf(MasterKind kind);

inline constexpr char kDeleteAction = 'D';
inline constexpr size_t kTrailerDateSize = 10;
inline constexpr size_t kTrailerTextSize = 20;  // what the launcher shows as "File Dated"

struct MasterTrailer {
  uint8_t version = 0;
  uint8_t release = 0;
  std::string date;  // "dd-mm-yyyy", 10 characters
  int IncrementNumber() const { return version * 100 + release; }
};

// What a master file's trailer tells: its record count (size / record size
// - 1), the trailer and the 20 text bytes after version and release up to
// the first zero byte (the launcher's display date).
struct MasterTrailerInfo {
  size_t recordCount = 0;
  MasterTrailer trailer;
  std::string displayText;
};

// nullopt (with `error`) when the file is shorter than one record: it has no
// trailer, so it is no base for an update.
std::optional<MasterTrailerInfo> ReadTrailer(std::string_view fileBytes, size_t recordSize,
                                             std::string* error = nullptr);
std::optional<MasterTrailerInfo> ReadTrailerFile(const std::filesystem::path& path, size_t recordSize,
                                                 std::string* error = nullptr);

// One trailer record: version, release, the 10-byte date, `fill` to the end.
std::string MakeTrailer(size_t recordSize, const MasterTrailer& trailer, char fill);

// "SMIN%03d", "SMIND%03d", "DMIN%03d" with the local increment number.
std::string IncrementFileName(MasterKind kind, int base);

// The first data line of a master date file: "yyyy-mm-dd|version|release|gap|size".
struct MasterDateFile {
  MasterTrailer trailer;  // date turned into "dd-mm-yyyy"
  int maxGap = 0;
  int64_t expectedSize = 0;
  int RemoteNumber() const { return trailer.IncrementNumber(); }
};

// nullopt (with `error`) when no data line comes before the end, the line is
// over 139 characters, it has fewer than five fields, a date character that
// is read is not a digit, version or release is outside 0-255, or a number
// does not parse: the update is then impossible and the caller takes the
// full master.
std::optional<MasterDateFile> ParseMasterDateFile(std::string_view text, std::string* error = nullptr);

// Dated exchange masters in "Master files": "SCRIP_ddmmyy.MAS" (16 characters)
// and "SCRIPDET_ddmmyy.MAS" (19). Only the scrip and detail kinds have them.
struct NameDate {
  int day = 0, month = 0, year = 0;  // year: two digits
};
// The date of a dated master's name, or nullopt when the name is not one of
// `kind` (wrong prefix, length or digits).
std::optional<NameDate> DatedMasterNameDate(std::string_view fileName, MasterKind kind);
// Years first, then months, then days: < 0 when a is older, 0 same, > 0 newer.
int CompareNameDates(const NameDate& a, const NameDate& b);
std::string DatedMasterName(MasterKind kind, const NameDate& date);
// The newest dated master of `kind` in `folder` (names matched case-blind);
// nullopt when there is none.
std::optional<std::filesystem::path> FindNewestDatedMaster(const std::filesystem::path& folder,
                                                           MasterKind kind);

}  // namespace masterfiles
