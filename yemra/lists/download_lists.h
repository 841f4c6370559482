// The download lists yemra works through: a main-host list (menu action 1)
// reduced first to the lines whose files are missing or changed, a BDC list
// (action 11) whole, and the settlement and member lists of the settlement
// actions, whose files go straight into a settlement folder. The format is
// the launcher's (common/masterfiles/download_list.h): remote | local | mode
// | size | folder code; ";" starts a comment; an empty line ends the list.
//
// None reports a result: the calling action succeeds whatever happened in
// the list; what stopped it is left in `FailureText`, and every refused or
// failed file is in FAILBOX. A local name that would leave its folder, or a
// line longer than the list's line length, is refused whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace yemra {

inline constexpr size_t kListLineChars = 179;
inline constexpr size_t kChangedListLineChars = 139;

// One list line as the runners split it.
struct ListLine {
  std::string remote, local;
  int mode = 0;
  long long size = -1;   // field 4, -1 when missing
  int folderCode = 0;    // field 5, or the previous line's
  std::string raw;       // with its line end
  bool tooLong = false;
};

// The lines up to the end of the list, comments included (the total the
// runners show counts them), each with its comment mark.
struct ListText {
  std::vector<ListLine> lines;
  std::vector<bool> comment;
};
ListText ReadListText(std::string_view text, size_t maxLineChars);

// `WriteChangedFileList`: `NewrelsFolder` + "narvfile.dat" gets the lines
// whose `WorkingFolder` + local name is missing or not of the listed size.
void WriteChangedFileList(const std::filesystem::path& listPath);

// `RunDownloadList`: every file into `NewrelsFolder`, then expanded to
// `WorkingFolder` + its folder; modes 13 and 19 run the master updates.
void RunDownloadList(const std::filesystem::path& listPath);

// `RunSettlementList`: every file into `destination`.
void RunSettlementList(const std::filesystem::path& listPath, const std::filesystem::path& destination);

// `RunMemberList`: remote names (and in text mode the local ones) take
// "." + `brokerNumber`; files into `destination`.
void RunMemberList(const std::filesystem::path& listPath, const std::filesystem::path& destination,
                   std::string_view brokerNumber);

}  // namespace yemra
