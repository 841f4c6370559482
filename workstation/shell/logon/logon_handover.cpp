/*
 * Passes a member id, trader id and password from one process to another through a small text file
 * that is read at most once. The writer refuses fields that would break the line format, then
 * creates a fresh file with mode 0600. The reader opens it, unlinks its name, checks type, owner
 * and mode on the open descriptor, and only then parses it. Both sides share the header line, the
 * KEY=value layout and the size limit, so these must change together. Buffers that held the
 * password are overwritten on the way out.
 */
#include "workstation/shell/logon/logon_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/files/text_file.h"

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// A line end inside a value would start a new line that the reader parses as a key of its own: a
// trader id of "7\nPASSWORD=x" would add a second password line.
bool OneLine(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos && value.find('\0') == std::string_view::npos;
}

void Wipe(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace

std::filesystem::path LogonHandoverPath(const std::filesystem::path& installationFolder) {
  return installationFolder / std::filesystem::path(std::string(kLogonHandoverFile));
}

bool WriteLogonHandover(const std::filesystem::path& installationFolder, const LogonHandover& handover,
                        std::string* error) {
  if (!OneLine(handover.memberId) || !OneLine(handover.traderId) || !OneLine(handover.password)) {
    SetError(error, "a hand-over field holds a line end");
    return false;
  }
  std::string contents = std::string(kLogonHandoverMagic) + "\nMEMBERID=" + handover.memberId +
                         "\nTRADERID=" + handover.traderId + "\nPASSWORD=" + handover.password + "\n";
  if (contents.size() > kLogonHandoverMaxBytes) {
    Wipe(contents);
    SetError(error, "the hand-over is too long");
    return false;
  }
  const std::filesystem::path path = LogonHandoverPath(installationFolder);
  std::error_code ec;
  // O_EXCL below fails on an existing name, so a leftover file has to go first. The result is
  // ignored because a file that could not be removed makes the open fail.
  std::filesystem::remove(path, ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Wipe(contents);
    SetError(error, std::string("cannot create the hand-over file: ") + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  // write may take only part of the data: with 40 of 60 bytes done, the next turn starts at offset
  // 40. An interrupted call is repeated, while a result of zero counts as failure.
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  Wipe(contents);
  // close can report a write error that write itself did not, so its result decides too.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    std::filesystem::remove(path, ec);
    SetError(error, "cannot write the hand-over file");
  }
  return ok;
}

// True only when a file was actually removed; an absent file and a failed removal both give false.
bool DiscardLogonHandover(const std::filesystem::path& installationFolder) {
  std::error_code ec;
  return std::filesystem::remove(LogonHandoverPath(installationFolder), ec);
}

std::optional<LogonHandover> TakeLogonHandover(const std::filesystem::path& installationFolder, std::string* error) {
  // Cleared first, so that nullopt with an empty error means no file was there, and nullopt with a
  // text means one was refused.
  SetError(error, "");
  const std::filesystem::path path = LogonHandoverPath(installationFolder);
  // O_NONBLOCK keeps the open from hanging on a FIFO of this name; O_NOFOLLOW makes a symbolic
  // link fail here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;  // none handed over: the box asks
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a link or something else in its place is not kept
    SetError(error, std::string("cannot open the hand-over file: ") + std::strerror(errno));
    return std::nullopt;
  }
  // One use only: the name goes before anything is read.
  ::unlink(path.c_str());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetError(error, "the hand-over is not a regular file");
    return std::nullopt;
  }
  // Any group or other bit refuses the file: 0640 & 077 leaves 040.
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    SetError(error, "the hand-over file may be read by others (mode must be 0600, owner this user)");
    return std::nullopt;
  }
  // One byte above the limit, so that an oversized file shows as got > kLogonHandoverMaxBytes
  // instead of being cut unnoticed.
  std::string contents(kLogonHandoverMaxBytes + 1, '\0');
  size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::read(fd, contents.data() + got, contents.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > kLogonHandoverMaxBytes) {
    Wipe(contents);
    SetError(error, "the hand-over file is too long");
    return std::nullopt;
  }
  contents.resize(got);
  std::vector<std::string> lines = platform::SplitTextLines(contents);
  Wipe(contents);
  std::optional<LogonHandover> result;
  if (lines.empty() || lines[0] != kLogonHandoverMagic) {
    SetError(error, "the hand-over file has no KDPLOGON 1 header");
  } else {
    LogonHandover handover;
    bool haveMember = false, haveTrader = false, havePassword = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Only the first '=' separates, so "PASSWORD=a=b" yields "a=b". Lines without one and
      // unknown keys are skipped, and a repeated key takes its last value.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string_view key(line.data(), eq);
      const std::string_view value(line.data() + eq + 1, line.size() - eq - 1);
      if (key == "MEMBERID") handover.memberId = value, haveMember = true;
      else if (key == "TRADERID") handover.traderId = value, haveTrader = true;
      else if (key == "PASSWORD") handover.password = value, havePassword = true;
    }
    // All three keys must be present, but their values may be empty.
    if (haveMember && haveTrader && havePassword) {
      result = std::move(handover);
    } else {
      Wipe(handover.password);
      SetError(error, "the hand-over file lacks MEMBERID, TRADERID or PASSWORD");
    }
  }
  for (std::string& line : lines) Wipe(line);
  return result;
}
