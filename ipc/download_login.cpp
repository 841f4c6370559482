/*
 * Keeps the FTP user name and password in a small settings file under the installation folder. The
 * reader checks the file's type, owner and mode, then scans its lines, starting from the default
 * log-in and overwriting only the fields the [FTP] section gives. The writer refuses values that
 * would break the one-line form and replaces the file whole. Failures come back as text through
 * the optional error pointer.
 */
#include "ipc/download_login.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "ipc/error_text.h"
#include "platform/files/private_file.h"

namespace {

// A '\r' is cut at the end only, where getline leaves it when lines end in CRLF.
std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
  return std::string(text.substr(b, e - b));
}

bool OneLine(std::string_view value) { return value.find_first_of("\r\n", 0) == std::string_view::npos; }

}  // namespace

std::filesystem::path DownloadLoginPath(const std::filesystem::path& installationFolder) {
  return installationFolder / std::filesystem::path(std::string(kDownloadLoginFile));
}

std::optional<DownloadLogin> ReadDownloadLogin(const std::filesystem::path& installationFolder, std::string* error) {
  SetErrorText(error, "");
  const std::filesystem::path path = DownloadLoginPath(installationFolder);
  struct stat st {};
  // lstat describes a symbolic link itself, not its target, so a link fails the regular-file test
  // below. When lstat fails, as for a missing file, the defaults are returned and the error stays
  // empty.
  if (::lstat(path.c_str(), &st) != 0) return DownloadLogin{};
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    SetErrorText(error, path.string() + " is not a file of this user that only this user may read");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetErrorText(error, "cannot open " + path.string());
    return std::nullopt;
  }
  DownloadLogin login;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text.front() == '[') {
      // In "[FTP]" the ']' is at 4, so 3 characters from position 1 give FTP. Without a ']' the
      // rest of the line is the name.
      inSection = Trim(std::string_view(text).substr(1, text.find(']') == std::string::npos ? text.size() - 1
                                                                                              : text.find(']') - 1)) ==
                  "FTP";
      continue;
    }
    // The first '=' splits the line, so a value may itself hold one.
    const size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(text).substr(0, equals));
    const std::string value = Trim(std::string_view(text).substr(equals + 1));
    if (key == "USER") login.user = value;
    else if (key == "PASSWORD") login.password = value;
  }
  return login;
}

bool WriteDownloadLogin(const std::filesystem::path& installationFolder, const DownloadLogin& login,
                        std::string* error) {
  // A line end inside a value would start a new line that the reader could take for another key.
  if (!OneLine(login.user) || !OneLine(login.password)) {
    SetErrorText(error, "a log-in field holds a line end");
    return false;
  }
  const std::filesystem::path path = DownloadLoginPath(installationFolder);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::remove(path, ec);
  std::string problem;
  const bool ok =
      platform::WritePrivateFile(path, "[FTP]\nUSER=" + login.user + "\nPASSWORD=" + login.password + "\n", &problem);
  if (!ok) SetErrorText(error, "cannot write " + path.string() + ": " + problem);
  return ok;
}
