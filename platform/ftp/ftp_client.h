// The FTP client the download programs use: one log-in to one host, kept for
// the rest of the run, and the transfers they make over it.
//
// Transfers are active (the host connects back to us, as the exchange's hosts
// expect). FTP sends the password as the protocol requires it (in the PASS
// command, in the clear); this client never writes it anywhere else.
//
// Every wait is bounded by a setting (ConfiguredWait, KDP_WAIT_<NAME>_MS):
//   FTP_CONNECT  reaching the host and logging in, and the host's connection
//                back for an active transfer (default 15 s)
//   FTP_STALL    a transfer that moves no byte for this long is given up
//                (default 30 s)
// A transfer's progress callback runs on the calling thread between blocks and
// at least about once a second while the host is silent, so a caller on a
// window thread can pump its messages there; returning false, or Cancel() from
// any thread, ends the transfer with FtpStatus::kCancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class FtpStatus {
  kOk,
  kNotConnected,    // no log-in yet, or the connection was lost
  kUnreachable,     // the host did not answer or refused the connection
  kLoginRefused,    // the host refused the user name or password
  kRemoteMissing,   // the remote file or folder does not exist
  kLocalFile,       // the local file could not be created, written or read
  kTimedOut,        // a bounded wait ran out
  kCancelled,       // the progress callback or Cancel() stopped it
  kFailed,          // any other protocol or transfer failure
};

// The outcome of one call: a status and, when it is not kOk, a text for a log
// (never holding the password).
struct FtpResult {
  FtpStatus status = FtpStatus::kOk;
  std::string error;
  bool ok() const { return status == FtpStatus::kOk; }
};

enum class FtpMode {
  kBinary,  // TYPE I: bytes unchanged
  kText,    // TYPE A: lines; CR LF from the host arrives as LF
};

struct FtpLogin {
  std::string host;      // a name or address
  int port = 0;          // 0: DefaultFtpPort()
  std::string user;
  std::string password;  // sent to the host only
};

// 21, or the number in KDP_FTP_PORT (tests and the demo: 21 needs root).
int DefaultFtpPort();

// Bytes moved so far and, when the host told it, the whole size (-1 otherwise).
// Return false to cancel.
using FtpProgress = std::function<bool(int64_t done, int64_t total)>;

class FtpClient {
 public:
  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Logs in (and so checks the host answers); the log-in is kept for the
  // following calls. A second Connect drops the first log-in.
  FtpResult Connect(const FtpLogin& login);
  bool Connected() const;
  void Disconnect();

  // Changes the folder later remote names are taken in: a relative name is
  // taken from the current folder, one starting with '/' from the root;
  // ".." goes up. The host is asked, so a missing folder gives kRemoteMissing
  // and the folder stays as it was.
  FtpResult ChangeFolder(const std::string& folder);
  std::string CurrentFolder() const;  // "" = the log-in folder

  // Fetches `remote` into `local`, replacing an existing file. The bytes go to
  // a file beside `local` first and are renamed over it only when the whole
  // file arrived, so a failed fetch leaves the old file as it was.
  FtpResult GetToFile(const std::string& remote, const std::filesystem::path& local,
                      FtpMode mode, const FtpProgress& progress = {});

  // Reads `remote` in blocks of at most `blockSize` bytes, handing each to
  // `sink` (return false to stop: kCancelled). For callers that put the
  // bytes somewhere other than a file.
  FtpResult ReadBlocks(const std::string& remote, FtpMode mode, size_t blockSize,
                       const std::function<bool(const char* data, size_t size)>& sink,
                       const FtpProgress& progress = {});

  // Sends the local file as `remote`, replacing it on the host.
  FtpResult Put(const std::filesystem::path& local, const std::string& remote, FtpMode mode,
                const FtpProgress& progress = {});

  // The size in bytes of `remote` (SIZE), or nullopt with the reason in `result`.
  std::optional<int64_t> Size(const std::string& remote, FtpResult* result = nullptr);

  // Stops the transfer running now (or the next one to start) from any thread.
  void Cancel();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
