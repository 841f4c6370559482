// The small routines the main window calls at fixed moments of the day: the
// host version check and the welcome text on the log-on reply, the broadcast
// log housekeeping at log-on, the version document once the main window
// exists, and the deletion of superseded master files at exit.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "protocol/logon.h"
#include "workstation/market/scrip_master_state.h"

// 1 to go on, 0 to stop (the main window then closes without asking).
int CheckHostVersion(const protocol::TraderLogonReply& reply, ScripMasterState& scrips);
// Puts the welcome text into control 160 of the log-on details window, shows it and focuses it.
void ShowLogonWelcome(const protocol::TraderLogonReply& reply);

// "LogFiles/Broadcast/BroSum<year>.CSV": the previous year's file goes, this
// year's is opened (made with its header line) and the log-on line written.
// The folder is made when it is missing. The stream stays open in `summary`.
void OpenBroadcastSummaryLog(const protocol::TraderLogonReply& reply, const std::filesystem::path& installFolder,
                             std::FILE*& summary);
// The current run's "BroadLogC*.CSV" become the previous run's "BroadLogP*.CSV".
void RotateBroadcastLogs(const std::filesystem::path& installFolder);

// Every master file of a family in "Master files" that is not one the
// loaders used in this run. A family with no used file recorded is left alone.
void DeleteSupersededMasters(const ScripMasterState& scrips, const std::filesystem::path& installFolder);
// The number in the third "_"-separated field of a file name (NARVPDF_6800_3.pdf -> 3); 0 without one.
int ReadDocumentShowLimit(std::string_view fileName);
// The version document "Sub Systems/NARVPDF_<CURRENTVERSION>_*.pdf" while it
// has been shown fewer times than its name allows: named in a box (no
// document viewer is started), and the count raised.
void ShowVersionDocument(const std::filesystem::path& installFolder, const std::filesystem::path& userFile);

// '*' and '?' matched without regard to case, as the file finder does.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);
