// The launcher's hand-over of the password to the workstation: a one-time
// token file instead of a scrambled key in the user file.
//
// The launcher writes "PROFILE/kdplogon.token" in the installation folder with
// mode 0600 just before it starts kdp (and deletes it when kdp cannot be
// started). The log-on box looks for it when it fills both ids from the user
// file: it opens it, deletes it at once and takes the password only when the
// file is a regular file of this user that no one else may read and its ids
// are those of the user file. The first showing of the run removes a token it
// did not take, so none outlives the start it was written for. Format (LF lines, at most
// 512 bytes):
//
//   KDPLOGON 1
//   MEMBERID=<digits>
//   TRADERID=<digits>
//   PASSWORD=<at most 10 characters>
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kLogonHandoverFile = "PROFILE/kdplogon.token";
inline constexpr std::string_view kLogonHandoverMagic = "KDPLOGON 1";
inline constexpr size_t kLogonHandoverMaxBytes = 512;

struct LogonHandover {
  std::string memberId;
  std::string traderId;
  std::string password;
};

// The lending program's token: the same form, written by kdp for the program it
// started, taken by that program (kdp removes one left untaken).
inline constexpr std::string_view kSlbLogonHandoverFile = "PROFILE/slblogon.token";

// The token's path in an installation folder (`file`: the token's name in it).
std::filesystem::path LogonHandoverPath(const std::filesystem::path& installationFolder,
                                        std::string_view file = kLogonHandoverFile);

// Writes the token (mode 0600, created anew: an existing file is replaced only
// by an exclusive create after removal). False with `error` when it fails or
// a field cannot be written on one line.
bool WriteLogonHandover(const std::filesystem::path& installationFolder, const LogonHandover& handover,
                        std::string* error = nullptr, std::string_view file = kLogonHandoverFile);

// Removes a token that was not taken (true when there was one).
bool DiscardLogonHandover(const std::filesystem::path& installationFolder,
                          std::string_view file = kLogonHandoverFile);

// Takes the token: opens it without following a link, removes it at once,
// checks owner and mode, reads and parses it. nullopt when there is none or it
// is refused (`error` says why; never the password).
std::optional<LogonHandover> TakeLogonHandover(const std::filesystem::path& installationFolder,
                                               std::string* error = nullptr,
                                               std::string_view file = kLogonHandoverFile);
