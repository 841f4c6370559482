/*
 * Parses lists of fields separated by '|' and works through the files they name. The three Run
 * functions describe their differences in a Runner and share RunList, which checks names,
 * transfers through RunTransfer or UpdateOrFetchMaster, then records the file and counts it down.
 * WriteChangedFileList uses the same parser to reduce a list beforehand, copying the raw lines it
 * keeps. A file that cannot be fetched goes to FAILBOX and the loop goes on, while a stop request,
 * a local file that does not open or a failed master ends the list.
 */
#include "yemra/lists/download_lists.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/masterfiles/download_list.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "platform/window/styles.h"
#include "yemra/actions/master_updates.h"
#include "yemra/shell/line_fields.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/safe_names.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/transfers/ftp_transfers.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

bool ReadWhole(const fs::path& path, std::string& text) {
  // Binary mode keeps the line ends as they are, since the raw lines may be written out again. An
  // empty file gives an empty text and true.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// A name to put below a folder, or "" when it would leave it.
bool UsableLocalName(const ListLine& line) { return !line.tooLong && IsPlainFileName(line.local); }

bool UsableRemoteName(std::string_view remote) {
  if (remote.empty()) return false;
  // Control characters such as CR or LF would end the FTP command the name is sent in. The cast
  // matters where char is signed: bytes above 0x7F would otherwise be negative and be refused too.
  for (char c : remote)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// What differs between the three runners.
struct Runner {
  size_t binaryBlock = 1024, textBlock = 512;
  bool textEndsAtHundred = true;   // percent 100 then 0 after a text transfer
  bool detectsWrite = false;       // a failed write stops the list
  bool expands = false;            // RunDownloadList: tail expands into the folder
  bool masterModes = false;        // modes 13 and 19
  bool otherModesFail = false;     // RunMemberList: another mode is a failed file
  bool resetOnLocalFailure = true;
  std::string suffix;              // RunMemberList: "." + broker number
};

// kNext skips the tail, so the file is neither recorded nor counted down; kTail runs it; kStop
// leaves RunList altogether.
enum class LineEnd { kNext, kTail, kStop };

LineEnd RunTransfer(const Runner& runner, const ListLine& line, const std::string& remote, const fs::path& local,
                    int64_t size) {
  YemraState& s = Yemra();
  const int type = line.mode == 1 ? kTextTransfer : kBinaryTransfer;
  const size_t block = type == kTextTransfer ? runner.textBlock : runner.binaryBlock;
  switch (CopyRemoteInBlocks(type, remote, local, block, size)) {
    case BlockCopy::kRemoteFailed:
      RecordFailedFile(line.local);
      return LineEnd::kNext;
    case BlockCopy::kLocalFailed:
      s.failureText = "Cannot Open Local File : " + local.string();
      if (runner.resetOnLocalFailure) ResetTransferCounters();
      return LineEnd::kStop;
    case BlockCopy::kStopped:
      return LineEnd::kStop;
    case BlockCopy::kWriteFailed:
      if (runner.detectsWrite) {
        s.failureText = "Error Writing Bytes : " + local.string() + "  Aborting Download";
        ResetTransferCounters();
        return LineEnd::kStop;
      }
      // The other lists cannot tell a failed write, but the file that came
      // short is not passed on as a whole one.
      RecordFailedFile(line.local);
      return LineEnd::kNext;
    case BlockCopy::kDone:
      break;
  }
  if (type == kTextTransfer && runner.textEndsAtHundred) {
    ShowPercent(100);
    ShowPercent(0);
  }
  return LineEnd::kTail;
}

void RunList(const Runner& runner, const fs::path& listPath, const fs::path& destination, bool toNewrels) {
  YemraState& s = Yemra();
  SetTransferCounters(0, 0);
  std::string text;
  if (!ReadWhole(listPath, text)) {
    ShowBox("OPEN FILE FAILED", "", platform::MB_OK);
    return;
  }
  const ListText list = ReadListText(text, kListLineChars);
  const int total = static_cast<int>(list.lines.size());
  if (total == 0) return;
  // Comment lines count in the total, but only lines that reach the tail are counted down. With 5
  // lines, 2 of them comments and 1 failed, the count starts at 5 and CountDownRemaining is called
  // twice.
  SetTransferCounters(total, total);
  for (size_t i = 0; i < list.lines.size(); ++i) {
    if (list.comment[i]) continue;
    if (s.stopRequested.load()) break;
    ListLine line = list.lines[i];
    // Done before the name checks so that they see the names really used. With suffix ".123" a
    // mode 1 line ABC|abc.txt|1 gives ABC.123 and abc.txt.123; in mode 0 only the remote name
    // changes.
    if (!runner.suffix.empty()) {
      line.remote += runner.suffix;
      if (line.mode == 1) line.local += runner.suffix;
    }
    if (!UsableLocalName(line) || !UsableRemoteName(line.remote)) {
      RecordFailedFile(line.local.empty() ? line.remote.substr(0, 19) : line.local.substr(0, 29));
      continue;
    }
    std::string remote = line.remote;
    ToUpperInPlace(remote);
    const fs::path local = (toNewrels ? s.newrelsFolder : destination) / line.local;
    const int64_t size = GetRemoteFileSize(remote);
    ShowPercent(0);
    ShowBytes(-1);
    ShowFileName(line.local);
    if (line.mode == 0 || line.mode == 1) {
      const LineEnd end = RunTransfer(runner, line, remote, local, size);
      if (end == LineEnd::kStop) return;
      if (end == LineEnd::kNext) continue;
    } else if (runner.masterModes && (line.mode == 13 || line.mode == 19)) {
      // RunMasterUpdate reads the date file's remote name from here, so it must be set before the
      // call. The 0 passed below selects the first menu entry for the local name.
      s.current.remote = remote;
      const auto kind = line.mode == 13 ? masterfiles::MasterKind::kScrip : masterfiles::MasterKind::kSeries;
      if (!UpdateOrFetchMaster(kind, 0)) return;
    } else if (runner.otherModesFail) {
      RecordFailedFile(line.local);
      continue;
    }
    // The tail of the line.
    if (runner.expands) {
      ShowPercent(100);
      ShowPercent(0);
    }
    RecordDownloadedFile(line.local, local);
    CountDownRemaining();
    if (runner.expands) {
      std::error_code ec;
      // After a master line there may be no file at this path, since the update names its own
      // files.
      if (fs::exists(local, ec)) {
        const std::string folder = masterfiles::FolderForCode(line.folderCode);
        // The folders are found whatever their case on disk ("PROFILE").
        ExpandFile(local, platform::ResolveInstallPath(folder.empty() ? line.local : folder + "\\" + line.local,
                                                       platform::PathOrigin::kSystem, s.workingFolder)
                              .path,
                   remote);
      }
    } else {
      ShowPercent(0);
    }
  }
}

}  // namespace

ListText ReadListText(std::string_view text, size_t maxLineChars) {
  ListText list;
  // Kept across lines: after a line with folder code 3, one with four fields also gets 3, while
  // one with an empty fifth field gets 0 and passes that on.
  int folderCode = 0;
  for (std::string& raw : LinesWithEnds(text)) {
    ListLine line;
    line.raw = std::move(raw);
    const std::string body = WithoutLineEnd(line.raw);
    if (body.empty()) break;
    const bool comment = body[0] == ';';
    line.tooLong = body.size() > maxLineChars;
    if (!comment && !line.tooLong) {
      const std::vector<std::string> fields = SplitFields(body, '|');
      line.remote = fields[0];
      if (fields.size() > 1) line.local = fields[1];
      if (fields.size() > 2) line.mode = std::atoi(fields[2].c_str());
      // The size stays -1 when the field is missing or empty; no file has that length, so
      // WriteChangedFileList keeps such a line.
      if (fields.size() > 3 && !fields[3].empty()) line.size = std::atoll(fields[3].c_str());
      if (fields.size() > 4) folderCode = std::atoi(fields[4].c_str());
      line.folderCode = folderCode;
    } else if (line.tooLong) {
      line.remote = body.substr(0, body.find('|'));
    }
    list.lines.push_back(std::move(line));
    list.comment.push_back(comment);
  }
  return list;
}

void WriteChangedFileList(const fs::path& listPath) {
  YemraState& s = Yemra();
  std::string text;
  if (!ReadWhole(listPath, text)) {
    s.failureText = listPath.string() + " Reopen Failed";
    return;
  }
  const fs::path changed = s.newrelsFolder / "narvfile.dat";
  // Truncated on opening, so when nothing has changed the list is left empty and RunList ends at
  // its total of 0.
  std::ofstream out(changed, std::ios::binary | std::ios::trunc);
  if (!out) {
    s.failureText = changed.string() + " Reopen Failed";
    return;
  }
  // The limit is shorter here than in RunList: a line of 150 characters is refused at this point,
  // though RunList would take it.
  const ListText list = ReadListText(text, kChangedListLineChars);
  for (size_t i = 0; i < list.lines.size(); ++i) {
    if (list.comment[i]) continue;
    const ListLine& line = list.lines[i];
    if (!UsableLocalName(line)) {
      RecordFailedFile(line.local.empty() ? line.remote.substr(0, 19) : line.local.substr(0, 29));
      continue;
    }
    std::error_code ec;
    const fs::path present = s.workingFolder / line.local;
    const auto length = fs::file_size(present, ec);
    // A missing file sets ec and its line is kept. A listed size of 2048 with 2048 bytes on disk
    // is skipped; with 2047 on disk the line is written out.
    if (!ec && static_cast<long long>(length) == line.size) continue;
    out << line.raw;
    if (!out) {
      s.failureText = "Error In Writing To File";
      return;
    }
  }
}

void RunDownloadList(const fs::path& listPath) {
  Runner runner;
  runner.expands = true;
  runner.masterModes = true;
  RunList(runner, listPath, {}, true);
  OnWindowThread([] {
    ShowRemainingAndTotal(Yemra().filesRemaining, 0);
    Yemra().filesRemaining = 0;
    Yemra().totalFiles = 0;
  });
}

void RunSettlementList(const fs::path& listPath, const fs::path& destination) {
  Runner runner;
  runner.detectsWrite = true;
  RunList(runner, listPath, destination, false);
  ResetTransferCounters();
}

void RunMemberList(const fs::path& listPath, const fs::path& destination, std::string_view brokerNumber) {
  Runner runner;
  runner.textBlock = 1024;
  runner.textEndsAtHundred = false;
  runner.otherModesFail = true;
  runner.resetOnLocalFailure = false;
  runner.suffix = "." + std::string(brokerNumber);
  // The number becomes part of file names, so it is checked before the list is opened.
  if (!IsLettersOrDigits(brokerNumber)) {
    Yemra().failureText = "Invalid Broker Number";
    return;
  }
  RunList(runner, listPath, destination, false);
  ShowRemainingAndTotal(0, 0);
  ResetTransferCounters();
}

}  // namespace yemra
