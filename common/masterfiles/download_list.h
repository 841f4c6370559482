// The download lists the hosts serve ("EQMAS", "DERVMAS", ...): one file a
// line, "remote|local|mode|size|folder code". The launcher and yemra read
// the same format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace masterfiles {

enum DownloadListMode : int {
  kListBinary = 0,
  kListText = 1,
  kListScripUpdate = 13,
  kListSeriesUpdate = 19,
};

struct DownloadListLine {
  std::string remote;    // field 1, as written (callers ask for it in upper case)
  std::string local;     // field 2
  int mode = 0;          // field 3
  int64_t size = 0;      // field 4: the size of the correct local file
  int folderCode = 0;    // field 5; a line without it keeps the previous line's
  std::string rawLine;   // the line as read, without its line end
};

struct DownloadListLimits {
  size_t maxLines = 1000;       // further lines are ignored (noted once)
  size_t maxLineLength = 1023;  // a longer line is refused whole
};

struct DownloadListParse {
  std::vector<DownloadListLine> lines;
  // One text per refused line (too long, missing fields, a number that does
  // not parse, a local name that would leave the installation, a remote name
  // that is empty or has control characters), and one when lines past the
  // capacity were ignored.
  std::vector<std::string> problems;
};

// Reads lines until the end or an empty line; ';' lines are comments. A line
// needs fields 1 to 4; a refused line does not change the carried folder code.
DownloadListParse ParseDownloadList(std::string_view text, const DownloadListLimits& limits = {});

// The installation subfolder of a folder code: 1 "Master files", 2 "Export",
// 3 "Profile", 4 "Sub Systems", 5 "LogFiles", 6 "User", else "" (the
// installation folder itself).
std::string FolderForCode(int code);

// A name a host sent that may be used below the installation folder: not
// empty, no "..", not absolute, no drive or network name, no control
// characters.
bool IsSafeRelativeName(std::string_view name);

}  // namespace masterfiles
