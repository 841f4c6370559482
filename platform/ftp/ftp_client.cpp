/*
 * Runs an FTP session over a libcurl easy handle: log-in, folder changes, downloads, uploads and
 * size queries. Each request fills a Transfer on the stack, lets Prepare reset and set up the
 * handle, adds its own options, performs, and has Finish turn curl's code and the Transfer's flags
 * into an FtpResult. The current folder is kept here as a list of names and built into each URL,
 * so requests depend on what Connect and ChangeFolder stored. Cancel reaches a running transfer
 * through an atomic flag that the callbacks poll.
 */
#include "platform/ftp/ftp_client.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/ftp/curl_global.h"
#include "platform/kernel/clock.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

long Millis(Duration d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// The folder as a list of names; an absolute folder starts with "/".
struct Folder {
  bool absolute = false;
  std::vector<std::string> names;
};

std::string FolderText(const Folder& folder) {
  std::string text = folder.absolute ? "/" : "";
  for (size_t i = 0; i < folder.names.size(); ++i) {
    if (i) text += "/";
    text += folder.names[i];
  }
  return text;
}

// Works on its own copy, so a refused change leaves the caller's folder as it was. From a/b, the
// change ../c gives a/c, and /x//y/ gives the absolute folder /x/y. nullopt means the change
// climbs above the log-in folder.
std::optional<Folder> Enter(Folder folder, const std::string& change) {
  size_t start = 0;
  if (!change.empty() && change.front() == '/') {
    folder = Folder{true, {}};
    start = 1;
  }
  while (start <= change.size()) {
    size_t slash = change.find('/', start);
    if (slash == std::string::npos) slash = change.size();
    const std::string name = change.substr(start, slash - start);
    start = slash + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (folder.names.empty()) {
        if (folder.absolute) continue;  // the root has no parent
        return std::nullopt;            // above the log-in folder: not known here
      }
      folder.names.pop_back();
      continue;
    }
    folder.names.push_back(name);
  }
  return folder;
}

FtpResult Result(FtpStatus status, std::string error) { return FtpResult{status, std::move(error)}; }

// A name goes into an FTP command: a line break or NUL in it would end the
// command early and start another.
bool UsableName(const std::string& name) {
  for (unsigned char c : name) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

}  // namespace

int DefaultFtpPort() {
  if (const char* text = std::getenv("KDP_FTP_PORT")) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The number must use up the whole text and lie in 1 to 65535: 2121 is taken, while 21x and
    // 70000 leave the port at 21.
    if (end != text && *end == '\0' && port > 0 && port < 65536) return int(port);
  }
  return 21;
}

struct FtpClient::State {
  CURL* curl = nullptr;
  FtpLogin login;
  bool connected = false;
  Folder folder;
  std::atomic<bool> cancel{false};

  // One transfer's bookkeeping, read by the callbacks.
  struct Transfer {
    State* state = nullptr;
    const FtpProgress* progress = nullptr;
    // No byte count equals -1, so the first progress call counts as movement and restarts the
    // stall clock.
    int64_t lastDone = -1;
    SteadyClock::time_point lastMove;
    long stallMs = 0;
    // This flag, stalled and sinkRefused record why a callback stopped the transfer, which curl's
    // code alone cannot tell Finish.
    bool cancelled = false;
    bool stalled = false;
    // Download side.
    const std::function<bool(const char*, size_t)>* sink = nullptr;
    size_t blockSize = 1024;
    bool text = false;
    bool pendingCr = false;
    bool sinkRefused = false;
    // Upload side.
    std::ifstream* uploadFile = nullptr;
  };

  // curl calls this repeatedly, also while no data moves, which is what makes a stall visible. A
  // return other than 0 aborts the transfer. Both directions are added together, so one test
  // serves downloads and uploads.
  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    const int64_t done = int64_t(dlnow + ulnow);
    // A sum of 0, which curl gives while it knows no size, is passed on as -1.
    const int64_t total = int64_t(dltotal + ultotal) > 0 ? int64_t(dltotal + ultotal) : -1;
    const auto now = SteadyClock::now();
    if (done != t->lastDone) {
      t->lastDone = done;
      t->lastMove = now;
    } else if (std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastMove).count() > t->stallMs) {
      t->stalled = true;
      return 1;
    }
    if (t->state->cancel.load()) {
      t->cancelled = true;
      return 1;
    }
    if (t->progress && *t->progress && !(*t->progress)(done, total)) {
      t->cancelled = true;
      return 1;
    }
    return 0;
  }

  // Cuts a chunk into blocks of at most blockSize: 2500 bytes at 1024 go out as 1024, 1024 and
  // 452. Nothing is carried over to the next chunk, so a short block can come in the middle of a
  // file.
  static bool Deliver(Transfer* t, const char* data, size_t size) {
    while (size > 0) {
      const size_t block = std::min(size, t->blockSize);
      if (!(*t->sink)(data, block)) {
        t->sinkRefused = true;
        return false;
      }
      data += block;
      size -= block;
    }
    return true;
  }

  // curl stops the transfer when the return value differs from the size it passed. Text mode
  // therefore returns the full size, although dropped CRs make the delivered text shorter.
  static size_t OnData(char* data, size_t one, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t size = one * count;
    if (t->state->cancel.load()) {
      t->cancelled = true;
      return 0;
    }
    if (!t->text) return Deliver(t, data, size) ? size : 0;
    // Text mode: the host sends CR LF; lines arrive with LF alone. A CR at the
    // end of one chunk waits for the next to see whether an LF follows.
    std::string lines;
    lines.reserve(size + 1);
    size_t i = 0;
    if (t->pendingCr) {
      // After a chunk ending in CR, a chunk starting with LF loses the CR, while one starting with
      // b is delivered as CR b.
      if (size > 0 && data[0] != '\n') lines.push_back('\r');
      t->pendingCr = false;
    }
    for (; i < size; ++i) {
      if (data[i] == '\r') {
        if (i + 1 == size) {
          t->pendingCr = true;
        } else if (data[i + 1] != '\n') {
          lines.push_back('\r');
        }
        continue;
      }
      lines.push_back(data[i]);
    }
    return Deliver(t, lines.data(), lines.size()) ? size : 0;
  }

  static size_t OnUpload(char* buffer, size_t one, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t room = one * count;
    if (t->state->cancel.load()) {
      t->cancelled = true;
      return CURL_READFUNC_ABORT;
    }
    if (!t->uploadFile) return 0;
    t->uploadFile->read(buffer, std::streamsize(room));
    // The last read is usually short and sets failbit, so only bad() counts as an error. gcount()
    // gives the bytes that did arrive, and 0 tells curl that the upload is complete.
    if (t->uploadFile->bad()) return CURL_READFUNC_ABORT;
    return size_t(t->uploadFile->gcount());
  }

  // In the folder pub, the file named a b gets the path /pub/a%20b, and the absolute folder /pub
  // gets /%2F/pub/. The trailing slash of the folder form makes curl treat the URL as a directory.
  // A port of 0 or less means the default port.
  std::string Url(const std::string& name, bool asFolder) const {
    std::string url = "ftp://" + login.host + ":" + std::to_string(login.port > 0 ? login.port : DefaultFtpPort()) + "/";
    if (folder.absolute) url += "%2F/";  // CWD / first, then each folder
    auto escape = [&](const std::string& part) {
      char* e = curl_easy_escape(curl, part.data(), int(part.size()));
      std::string out = e ? e : "";
      curl_free(e);
      return out;
    };
    for (const auto& n : folder.names) url += escape(n) + "/";
    if (!asFolder) url += escape(name);
    return url;
  }

  static size_t Discard(char*, size_t one, size_t count, void*) { return one * count; }

  // Has to come before a request sets its own options, because curl_easy_reset wipes them all.
  // That also removes NOBODY or UPLOAD left by the request before, while the open connection stays
  // with the handle. curl keeps the address of t, so t must live until the transfer ends.
  void Prepare(Transfer& t, const std::string& url) {
    curl_easy_reset(curl);
    // Without a write function curl would print received data on stdout.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &State::Discard);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active transfers
    const long connectMs = Millis(ConfiguredWait("FTP_CONNECT", std::chrono::seconds(15)));
    const long stallMs = Millis(ConfiguredWait("FTP_STALL", std::chrono::seconds(30)));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, connectMs);
    // This option and LOW_SPEED_TIME take whole seconds, so 1500 ms is rounded up to 2. The
    // minimum of 1 matters because a low speed time of 0 turns that check off.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (stallMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (stallMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &State::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    t.state = this;
    t.stallMs = stallMs;
    t.lastMove = SteadyClock::now();
  }

  // The flags come before curl's code because a stop by a callback arrives as a general code: a
  // refusing sink gives CURLE_WRITE_ERROR, which the switch would report as a local file error.
  // Where connected is cleared, later requests answer kNotConnected until a new Connect succeeds.
  FtpResult Finish(CURLcode code, const Transfer& t, const char* what) {
    if (code == CURLE_OK) return {};
    if (t.stalled) return Result(FtpStatus::kTimedOut, std::string(what) + ": no data for the stall wait");
    if (t.cancelled) {
      cancel.store(false);  // one Cancel() stops one transfer
      return Result(FtpStatus::kCancelled, std::string(what) + ": cancelled");
    }
    if (t.sinkRefused) return Result(FtpStatus::kCancelled, std::string(what) + ": stopped by the reader");
    const std::string text = std::string(what) + ": " + curl_easy_strerror(code);
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
        connected = false;
        return Result(FtpStatus::kUnreachable, text);
      case CURLE_LOGIN_DENIED:
        connected = false;
        return Result(FtpStatus::kLoginRefused, text);
      case CURLE_REMOTE_FILE_NOT_FOUND:
      case CURLE_REMOTE_ACCESS_DENIED:
      case CURLE_FTP_COULDNT_RETR_FILE:
        return Result(FtpStatus::kRemoteMissing, text);
      case CURLE_OPERATION_TIMEDOUT:
      case CURLE_FTP_ACCEPT_TIMEOUT:
        return Result(FtpStatus::kTimedOut, text);
      case CURLE_READ_ERROR:
      case CURLE_WRITE_ERROR:
        return Result(FtpStatus::kLocalFile, text);
      default:
        return Result(FtpStatus::kFailed, text);
    }
  }
};

FtpClient::FtpClient() : state_(std::make_unique<State>()) {
  CurlGlobalInit();
  state_->curl = curl_easy_init();
}

FtpClient::~FtpClient() {
  if (state_->curl) curl_easy_cleanup(state_->curl);
}

FtpResult FtpClient::Connect(const FtpLogin& login) {
  Disconnect();
  if (!state_->curl) return Result(FtpStatus::kFailed, "no transfer handle");
  // Url and Prepare read the login and folder from the state, so both are set first. A new session
  // starts in the log-in folder, whatever the last one had entered.
  state_->login = login;
  state_->folder = Folder{};
  State::Transfer t;
  state_->Prepare(t, state_->Url("", true));
  // A folder URL without a body makes curl log in and enter the folder without fetching a listing.
  curl_easy_setopt(state_->curl, CURLOPT_NOBODY, 1L);
  const CURLcode code = curl_easy_perform(state_->curl);
  FtpResult result = state_->Finish(code, t, ("log-in to " + login.host).c_str());
  state_->connected = result.ok();
  // A failure that is not a refused log-in, a cancel or a timeout is reported as an unreachable
  // host.
  if (!result.ok() && result.status != FtpStatus::kLoginRefused && result.status != FtpStatus::kCancelled &&
      result.status != FtpStatus::kTimedOut) {
    result.status = FtpStatus::kUnreachable;
  }
  return result;
}

bool FtpClient::Connected() const { return state_->connected; }

void FtpClient::Disconnect() {
  if (state_->curl && state_->connected) {
    // A fresh handle drops the kept connection (curl says QUIT on cleanup).
    curl_easy_cleanup(state_->curl);
    // This can leave a null handle, which is why Connect tests the handle after calling
    // Disconnect.
    state_->curl = curl_easy_init();
  }
  state_->connected = false;
}

FtpResult FtpClient::ChangeFolder(const std::string& folder) {
  if (!state_->connected) return Result(FtpStatus::kNotConnected, "not logged in");
  if (!UsableName(folder)) return Result(FtpStatus::kFailed, "a folder name with a line break");
  auto next = Enter(state_->folder, folder);
  if (!next) return Result(FtpStatus::kRemoteMissing, "no folder above the log-in folder");
  const Folder previous = state_->folder;
  // Url takes the folder from the state, so the new one is stored before the host has confirmed it
  // and put back below if the request fails.
  state_->folder = *next;
  State::Transfer t;
  state_->Prepare(t, state_->Url("", true));
  curl_easy_setopt(state_->curl, CURLOPT_NOBODY, 1L);
  FtpResult result = state_->Finish(curl_easy_perform(state_->curl), t, ("folder " + folder).c_str());
  if (!result.ok()) {
    state_->folder = previous;
    if (result.status == FtpStatus::kFailed) result.status = FtpStatus::kRemoteMissing;
  }
  return result;
}

std::string FtpClient::CurrentFolder() const { return FolderText(state_->folder); }

FtpResult FtpClient::ReadBlocks(const std::string& remote, FtpMode mode, size_t blockSize,
                                const std::function<bool(const char*, size_t)>& sink, const FtpProgress& progress) {
  if (!state_->connected) return Result(FtpStatus::kNotConnected, "not logged in");
  if (!UsableName(remote)) return Result(FtpStatus::kFailed, "a remote name with a line break");
  State::Transfer t;
  state_->Prepare(t, state_->Url(remote, false));
  t.progress = &progress;
  t.sink = &sink;
  t.blockSize = blockSize == 0 ? 1024 : blockSize;
  t.text = mode == FtpMode::kText;
  curl_easy_setopt(state_->curl, CURLOPT_TRANSFERTEXT, t.text ? 1L : 0L);
  curl_easy_setopt(state_->curl, CURLOPT_WRITEFUNCTION, &State::OnData);
  curl_easy_setopt(state_->curl, CURLOPT_WRITEDATA, &t);
  const CURLcode code = curl_easy_perform(state_->curl);
  // A CR that ended the last chunk has no LF after it, so it belongs to the file and is delivered
  // on its own.
  if (code == CURLE_OK && t.pendingCr) {
    const char cr = '\r';
    if (!State::Deliver(&t, &cr, 1)) return Result(FtpStatus::kLocalFile, remote + ": the local file cannot be written");
  }
  return state_->Finish(code, t, remote.c_str());
}

FtpResult FtpClient::GetToFile(const std::string& remote, const std::filesystem::path& local, FtpMode mode,
                               const FtpProgress& progress) {
  if (!state_->connected) return Result(FtpStatus::kNotConnected, "not logged in");
  // The data goes to a file beside the target, which is renamed over it only once complete, so a
  // failed download leaves an existing local file as it was. The process number keeps two programs
  // fetching the same file apart.
  std::filesystem::path temp = local;
  temp += ".ftp-" + std::to_string(::getpid()) + ".part";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return Result(FtpStatus::kLocalFile, "cannot create " + temp.string());
  FtpResult result = ReadBlocks(
      remote, mode, 64 * 1024,
      [&](const char* data, size_t size) {
        out.write(data, std::streamsize(size));
        return bool(out);
      },
      progress);
  out.close();
  std::error_code ec;
  // Closing writes out the last buffered bytes, so a full disk may show only now. A refused write
  // comes back from ReadBlocks as kCancelled and is corrected to kLocalFile here.
  if (out.fail()) result = Result(FtpStatus::kLocalFile, "cannot write " + temp.string());
  if (!result.ok()) {
    std::filesystem::remove(temp, ec);
    return result;
  }
  std::filesystem::rename(temp, local, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Result(FtpStatus::kLocalFile, "cannot replace " + local.string());
  }
  return result;
}

FtpResult FtpClient::Put(const std::filesystem::path& local, const std::string& remote, FtpMode mode,
                         const FtpProgress& progress) {
  if (!state_->connected) return Result(FtpStatus::kNotConnected, "not logged in");
  if (!UsableName(remote)) return Result(FtpStatus::kFailed, "a remote name with a line break");
  std::ifstream in(local, std::ios::binary);
  if (!in) return Result(FtpStatus::kLocalFile, "cannot open " + local.filename().string());
  State::Transfer t;
  state_->Prepare(t, state_->Url(remote, false));
  t.progress = &progress;
  // In text mode curl itself sends each LF as CR LF, the protocol's text form.
  std::error_code ec;
  const curl_off_t size = curl_off_t(std::filesystem::file_size(local, ec));
  if (ec) return Result(FtpStatus::kLocalFile, "cannot size " + local.filename().string());
  t.uploadFile = &in;
  curl_easy_setopt(state_->curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(state_->curl, CURLOPT_TRANSFERTEXT, mode == FtpMode::kText ? 1L : 0L);
  curl_easy_setopt(state_->curl, CURLOPT_READFUNCTION, &State::OnUpload);
  curl_easy_setopt(state_->curl, CURLOPT_READDATA, &t);
  curl_easy_setopt(state_->curl, CURLOPT_INFILESIZE_LARGE, size);
  return state_->Finish(curl_easy_perform(state_->curl), t, remote.c_str());
}

// Asks for the file without its body and takes the size curl learned from the host. When the
// caller passes no result, a local one stands in, so the code below needs no null tests.
std::optional<int64_t> FtpClient::Size(const std::string& remote, FtpResult* result) {
  FtpResult local;
  FtpResult& r = result ? *result : local;
  if (!state_->connected) {
    r = Result(FtpStatus::kNotConnected, "not logged in");
    return std::nullopt;
  }
  if (!UsableName(remote)) {
    r = Result(FtpStatus::kFailed, "a remote name with a line break");
    return std::nullopt;
  }
  State::Transfer t;
  state_->Prepare(t, state_->Url(remote, false));
  curl_easy_setopt(state_->curl, CURLOPT_NOBODY, 1L);
  r = state_->Finish(curl_easy_perform(state_->curl), t, remote.c_str());
  if (!r.ok()) return std::nullopt;
  curl_off_t size = -1;
  // curl gives -1 when the host did not tell a size, even though the request itself succeeded.
  if (curl_easy_getinfo(state_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0) {
    r = Result(FtpStatus::kRemoteMissing, remote + ": the host gave no size");
    return std::nullopt;
  }
  return int64_t(size);
}

// Only sets the flag, so another thread can call it while a transfer runs. The transfer stops when
// curl next calls one of the callbacks.
void FtpClient::Cancel() { state_->cancel.store(true); }

}  // namespace platform
