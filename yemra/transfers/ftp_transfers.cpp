/*
 * Moves files from the connected FTP host to disk and reports each step in MAINBOX. A fetch with
 * progress upper-cases the remote name, asks for the size, copies in blocks and turns the copy's
 * outcome into true or false. Expansion is a later step that takes a file already on disk and
 * fetches only its signature over the same connection. The connection, the stop flag and the
 * size-not-given mark are shared through Yemra(), so the size probe must run before the copy that
 * uses its result.
 */
#include "yemra/transfers/ftp_transfers.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "ipc/program_names.h"
#include "platform/kernel/diagnostics.h"
#include "platform/signature/signature_verifier.h"
#include "platform/signature/verified_placement.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/safe_names.h"
#include "yemra/shell/yemra_state.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

platform::FtpMode ModeOf(int type) { return type == kTextTransfer ? platform::FtpMode::kText : platform::FtpMode::kBinary; }

// The display shows every change of the percentage, and the byte count at
// least every tenth of a second, so a transfer of many small blocks is not
// held up by its own display.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(int64_t size) : size_(size) {}
  void Add(size_t bytes) {
    done_ += static_cast<int64_t>(bytes);
    YemraState& s = Yemra();
    const auto now = std::chrono::steady_clock::now();
    bool show = now - shownAt_ >= std::chrono::milliseconds(100);
    // With a size of 4096, blocks of 1024 give 25, 50, 75 and 100; a new percentage also forces
    // the byte count out, whatever the time since the last one.
    if (!s.sizeNotGiven && size_ > 0) {
      const int percent = static_cast<int>(done_ * 100 / size_);
      if (percent != percent_) {
        percent_ = percent;
        ShowPercent(percent);
        show = true;
      }
    }
    s.sizeNotGiven = false;
    if (show) {
      ShowBytes(done_);
      shownAt_ = now;
    }
  }
  // The last blocks may fall inside the tenth of a second in which Add stays quiet, so the final
  // count is shown here.
  void Finish() { ShowBytes(done_); }

 private:
  int64_t size_;
  int64_t done_ = 0;
  // No real percentage equals -1, so even a first value of 0 is shown.
  int percent_ = -1;
  std::chrono::steady_clock::time_point shownAt_{};
};

bool Connected() {
  const YemraState& s = Yemra();
  return s.ftp && s.ftp->Connected();
}

}  // namespace

void ToUpperInPlace(std::string& name) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The name is upper-cased before the type is looked at, so the caller's string changes even when
// nothing is moved.
bool FtpFetchFile(int type, std::string& remote, const fs::path& local, std::string_view display) {
  ToUpperInPlace(remote);
  if (type != kBinaryTransfer && type != kTextTransfer) return true;
  YemraState& s = Yemra();
  // The order matters: Connected() also covers a null connection, and a guarded destination is
  // refused before the host is asked for anything.
  if (!Connected() || IsGuardedDestination(local) || !s.ftp->GetToFile(remote, local, ModeOf(type)).ok()) {
    RecordFailedFile(display);
    return false;
  }
  return true;
}

int64_t GetRemoteFileSize(const std::string& remote) {
  YemraState& s = Yemra();
  s.sizeNotGiven = false;
  std::optional<int64_t> size;
  if (Connected()) size = s.ftp->Size(remote);
  // A size of 0 is treated like no answer, so an empty remote file also sets the mark and returns
  // 1.
  if (!size || *size <= 0) {
    s.sizeNotGiven = true;
    return 1;
  }
  return *size;
}

BlockCopy CopyRemoteInBlocks(int type, const std::string& remote, const fs::path& local, size_t blockSize,
                             int64_t size) {
  YemraState& s = Yemra();
  if (!Connected()) return BlockCopy::kRemoteFailed;
  if (IsGuardedDestination(local)) return BlockCopy::kLocalFailed;
  // The local file is created once the host has the remote one, as the
  // remote file is opened before the local one is made.
  std::ofstream out;
  bool localFailed = false, writeFailed = false;
  ProgressDisplay display(size);
  bool opened = false;
  const platform::FtpResult result = s.ftp->ReadBlocks(
      remote, ModeOf(type), blockSize,
      [&](const char* data, size_t length) {
        // Opening truncates, so a transfer that fails before its first block leaves an existing
        // local file as it was.
        if (!opened) {
          opened = true;
          out.open(local, std::ios::binary | std::ios::trunc);
          if (!out) {
            localFailed = true;
            return false;
          }
        }
        if (s.stopRequested.load()) return false;
        out.write(data, static_cast<std::streamsize>(length));
        if (!out) {
          writeFailed = true;
          return false;
        }
        display.Add(length);
        return true;
      },
      [&](int64_t, int64_t) { return !s.stopRequested.load(); });
  // An empty remote file succeeds without delivering a block, so its empty local file is made
  // here.
  if (result.ok() && !opened) {
    out.open(local, std::ios::binary | std::ios::trunc);
    if (!out) localFailed = true;
  }
  out.close();
  display.Finish();
  // The local flags come first because a callback that returned false also ends the transfer
  // early, and the result alone would not tell a disk failure from a stop.
  if (localFailed) return BlockCopy::kLocalFailed;
  if (writeFailed) return BlockCopy::kWriteFailed;
  // A stop requested as late as this gives kStopped even when every block has arrived.
  if (s.stopRequested.load()) return BlockCopy::kStopped;
  if (!result.ok()) {
    // A connection lost after three blocks counts as kWriteFailed, since a partial local file
    // exists; lost before the first block it is kRemoteFailed.
    if (opened) return result.status == platform::FtpStatus::kCancelled ? BlockCopy::kStopped : BlockCopy::kWriteFailed;
    return BlockCopy::kRemoteFailed;
  }
  return BlockCopy::kDone;
}

bool FtpFetchWithProgress(int type, std::string& remote, const fs::path& local, std::string_view display) {
  ToUpperInPlace(remote);
  SetTransferCounters(1, 1);
  const int64_t size = GetRemoteFileSize(remote);
  ShowPercent(0);
  ShowBytes(-1);
  ShowFileName(display);
  const size_t block = type == kTextTransfer ? 512 : 1024;
  const BlockCopy copied = CopyRemoteInBlocks(type, remote, local, block, size);
  if (copied == BlockCopy::kRemoteFailed) {
    RecordFailedFile(display);
    return false;
  }
  // These two outcomes return false without an entry in the failed-files list.
  if (copied == BlockCopy::kLocalFailed || copied == BlockCopy::kStopped) return false;
  if (copied == BlockCopy::kWriteFailed) {
    // A write that fails leaves no half file passed on as a whole one.
    RecordFailedFile(display);
    return false;
  }
  CountDownRemaining();
  ShowRemainingAndTotal(0, 0);
  ShowPercent(0);
  return true;
}

bool ExpandFile(const fs::path& source, const fs::path& destination, std::string_view remote) {
  if (IsGuardedDestination(destination)) {
    RecordFailedFile(destination.filename().string());
    return false;
  }
  // For example, remote "ZelmNew" asks the host for ZELMNEW.SIG; the local copy of the signature
  // keeps the source's own spelling and lies beside it.
  std::string signatureName = remote.empty() ? source.filename().string() : std::string(remote);
  ToUpperInPlace(signatureName);
  signatureName += platform::kSignatureSuffix;
  platform::PlacementRules rules;
  rules.programNames = ipc::InstallationProgramNames();
  rules.releaseKey = Yemra().workingFolder / platform::kReleaseKeyFile;
  // The callback captures locals by reference, so the rules must not be used after this function
  // returns.
  rules.fetchSignature = [&]() -> std::optional<std::string> {
    const fs::path signature = source.string() + platform::kSignatureSuffix;
    if (!Connected() || !Yemra().ftp->GetToFile(signatureName, signature, platform::FtpMode::kBinary).ok())
      return std::nullopt;
    std::ifstream in(signature, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  };
  const platform::PlacementResult placed = platform::PlaceVerifiedFile(source, destination, rules);
  if (placed.ok()) return true;
  platform::Diagnostic("yemra: %s %s (%s); %s", source.filename().c_str(), platform::PlacementOutcomeText(placed.outcome),
                       placed.error.c_str(), placed.program ? "left in newrels" : "the old file is kept");
  // The destination's name is recorded, not the fetched one: ZELMNEW placed as Zelm is listed as
  // Zelm.
  RecordFailedFile(destination.filename().string());
  return false;
}

bool CreateFolder(const fs::path& path) {
  // A folder that already exists counts as made.
  std::error_code ec;
  // Only the last path component is made. The error is ignored because the check below decides: a
  // missing parent or a plain file of that name gives false.
  fs::create_directory(path, ec);
  return fs::is_directory(path, ec);
}

}  // namespace yemra
