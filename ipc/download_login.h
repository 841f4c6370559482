// The download programs' FTP log-in, the same for every host: a user name and
// a password kept in a settings file of the installation that only its user
// may read, "PROFILE/ftplogin.ini" (mode 0600):
//
//   [FTP]
//   USER=<name>
//   PASSWORD=<password>
//
// The stager writes it for the test exchange; the launcher reads it before
// it connects. A file that others may read is refused (its values are not
// used), so a password never comes from a file that leaks it. Missing file:
// the defaults, an anonymous log-in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kDownloadLoginFile = "PROFILE/ftplogin.ini";
inline constexpr std::string_view kDownloadLoginDefaultUser = "anonymous";
inline constexpr std::string_view kDownloadLoginDefaultPassword = "";

struct DownloadLogin {
  std::string user{kDownloadLoginDefaultUser};
  std::string password{kDownloadLoginDefaultPassword};
};

std::filesystem::path DownloadLoginPath(const std::filesystem::path& installationFolder);

// The log-in of an installation: the file's values, the defaults when it is
// missing, nullopt when it is refused (`error` says why; never the password).
std::optional<DownloadLogin> ReadDownloadLogin(const std::filesystem::path& installationFolder,
                                               std::string* error = nullptr);

// Writes the file anew with mode 0600 (stager, tests).
bool WriteDownloadLogin(const std::filesystem::path& installationFolder, const DownloadLogin& login,
                        std::string* error = nullptr);
