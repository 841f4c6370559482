// The launcher's server link: the choice of host, the transfers the other
// parts use, the LZ-expanding copy that puts fetched files in place, the
// folder helper and the launcher log.
//
// No transfer blocks the window thread: each runs on a worker thread while
// the window thread keeps dispatching its messages (RunBesideWindow); the
// dialog's inputs are disabled for the whole run, so nothing the user does
// can start a second one. Every wait is bounded by the FTP client's time-outs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/launcher_state.h"

namespace launcher {

// 1 connected, 0 no host answered.
int GetConnectToHost();
// Mode 0 binary, 1 text; any other mode does nothing and gives 1.
int FtpGetToFile(int mode, const std::string& remote, const std::filesystem::path& local);
int FtpReadToFile(int mode, const std::string& remote, const std::filesystem::path& local);
int FtpPutMemberFile(int mode, const std::filesystem::path& local, const std::string& remote);
// Puts a fetched file in place through the one verifier
// (platform/signature/verified_placement.h): expanded once (a file that is no
// program is taken as it came when `expandData` is false), a program only
// when its signature, fetched as `remote` + ".SIG", holds for the bytes
// placed (the signature then goes beside it). False when nothing was put in
// place; the old file stays and the log says why.
bool CopyExpandFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::string& remote, bool expandData = true);
// 1 when the folder exists afterwards.
int EnsureFolder(const std::filesystem::path& path);

// The log ".\LogFiles\Launcher\LauncherLog_%02d%02d%04d" of today; nothing is
// logged when its folder is missing.
void OpenLauncherLog();
void WriteLauncherLog(std::string_view text);
void CloseLauncherLog();

// Files a transfer may never touch: the log-on token, the FTP log-in and the
// release key, and anything outside the installation.
bool IsGuardedPath(const std::filesystem::path& path);

// Runs `work` on a worker thread while this (window) thread dispatches its
// messages; returns its result.
bool RunBesideWindow(const std::function<bool()>& work);

// The real connection: FTP with the installation's log-in (ipc/download_login.h)
// on the default port (KDP_FTP_PORT for tests). Null when the host does not
// answer or refuses the log-in.
std::unique_ptr<LauncherConnection> ConnectFtpHost(const std::string& host);

}  // namespace launcher
