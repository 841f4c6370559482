// The check step before any download: the connection, the log, the member's
// upload list "UI_" + member id, the download information "DWNDINFO" and the
// member's download list "DI_" + member id; the workstation versions they
// offer (compulsory ones first) and the exchange of the member's own files.
#pragma once

#include <filesystem>
#include <string>

#include "platform/window/types.h"

namespace launcher {

// 1 ready, 0 failed.
int CheckFilesForDownload(platform::Hwnd dialog);
// 0, or 1 when ".\newrels\DWNDINFO" cannot be opened.
int ReadDownloadInfo();
// The first 'C' version above the current one, in file order; 2 when none.
int FindCompulsoryVersion();
// 0 all files fetched, 1 a file failed, 2 nothing to do.
int DownloadVersionFiles(int version);
void FillVersionList(platform::Hwnd dialog);
void ShowLocalMasterDates(platform::Hwnd dialog);
int ReadMemberUploadList();
int ReadMemberDownloadList();
int UploadMemberFiles();
int DownloadMemberFiles();

// The local file name of an upload entry with a dated name, for a date
// (naming kinds 1 and 5: "Month%02d\%s%4s%3s_%02d%02d.CSV"; 3: "%s_%d.CSV").
std::string DatedUploadName(const std::string& localName, int namingKind, const std::string& memberId,
                            const std::string& traderId, int day, int month, int year);
// A name or folder from a server file resolved inside the installation;
// empty (and a log line) when it would leave it.
std::filesystem::path InstallEntryPath(const std::string& folder, const std::string& name);

}  // namespace launcher
