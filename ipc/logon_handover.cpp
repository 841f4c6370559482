/*
 * Passes a log-on's ids and password through a small text file that one program writes and another
 * takes. The writer checks the fields, builds the whole text in memory and writes it as a private
 * file; the taker reads it under the same size limit, checks the header line and requires all
 * three keys. Both sides overwrite their working copies of the text before returning, so on
 * success the password remains only in the caller's LogonHandover.
 */
#include "ipc/logon_handover.h"

#include <system_error>

#include "ipc/error_text.h"
#include "platform/files/private_file.h"
#include "platform/files/text_file.h"

namespace {

// A NUL is refused as well as a line end, under the same error text.
bool IsCleanLine(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos && value.find('\0') == std::string_view::npos;
}

// The writes go through a volatile pointer so that the compiler does not drop them as dead stores
// before the clear.
void Wipe(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace

std::filesystem::path LogonHandoverPath(const std::filesystem::path& installationFolder, std::string_view file) {
  return installationFolder / std::filesystem::path(std::string(file));
}

bool WriteLogonHandover(const std::filesystem::path& installationFolder, const LogonHandover& handover,
                        std::string* error, std::string_view file) {
  if (!IsCleanLine(handover.memberId) || !IsCleanLine(handover.traderId) || !IsCleanLine(handover.password)) {
    SetErrorText(error, "a hand-over field holds a line end");
    return false;
  }
  std::string contents = std::string(kLogonHandoverMagic) + "\nMEMBERID=" + handover.memberId +
                         "\nTRADERID=" + handover.traderId + "\nPASSWORD=" + handover.password + "\n";
  // The fixed text takes 41 bytes, which leaves 471 for the three values together.
  if (contents.size() > kLogonHandoverMaxBytes) {
    Wipe(contents);
    SetErrorText(error, "the hand-over is too long");
    return false;
  }
  const std::filesystem::path path = LogonHandoverPath(installationFolder, file);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::string problem;
  const bool ok = platform::WritePrivateFile(path, contents, &problem);
  Wipe(contents);
  if (!ok) SetErrorText(error, "cannot write the hand-over file: " + problem);
  return ok;
}

bool DiscardLogonHandover(const std::filesystem::path& installationFolder, std::string_view file) {
  std::error_code ec;
  // False means either that there was no token or that removing it failed; the error code is not
  // passed on.
  return std::filesystem::remove(LogonHandoverPath(installationFolder, file), ec);
}

std::optional<LogonHandover> TakeLogonHandover(const std::filesystem::path& installationFolder, std::string* error,
                                               std::string_view file) {
  SetErrorText(error, "");
  platform::PrivateFileRead read = platform::ReadPrivateFileOnce(LogonHandoverPath(installationFolder, file),
                                                                  kLogonHandoverMaxBytes);
  // The error stays empty here, which lets the caller tell a missing token from a refused one.
  if (read.status == platform::PrivateReadStatus::kMissing) return std::nullopt;  // none handed over: the box asks
  if (!read.ok()) {
    SetErrorText(error, "the hand-over is refused: " + read.error);
    return std::nullopt;
  }
  std::string& contents = read.bytes;
  std::vector<std::string> lines = platform::SplitTextLines(contents);
  // The lines are copies of their own, so the raw text can be wiped before parsing.
  Wipe(contents);
  std::optional<LogonHandover> result;
  if (lines.empty() || lines[0] != kLogonHandoverMagic) {
    SetErrorText(error, "the hand-over file has no KDPLOGON 1 header");
  } else {
    LogonHandover handover;
    bool haveMember = false, haveTrader = false, havePassword = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string_view key(line.data(), eq);
      // For "PASSWORD=a=b" the '=' is at 8 and the value is the last 3 characters, "a=b".
      const std::string_view value(line.data() + eq + 1, line.size() - eq - 1);
      if (key == "MEMBERID") handover.memberId = value, haveMember = true;
      else if (key == "TRADERID") handover.traderId = value, haveTrader = true;
      else if (key == "PASSWORD") handover.password = value, havePassword = true;
    }
    // The flags record that a key was present, so an empty value is accepted; of a repeated key
    // the last value counts.
    if (haveMember && haveTrader && havePassword) {
      result = std::move(handover);
    } else {
      Wipe(handover.password);
      SetErrorText(error, "the hand-over file lacks MEMBERID, TRADERID or PASSWORD");
    }
  }
  // Reached with a good or a bad header alike, since any line may hold the password.
  for (std::string& line : lines) Wipe(line);
  return result;
}
