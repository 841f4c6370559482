// The broadcast relay's daily dump files and the dashboard's two relay
// options: "Bcast File Creation" (40004: the dump files open or closed) and
// "BroadCast Only" (40006: relay instead of workstation service, with the
// mode text of control 1024).
//
// Dump files live in the process's current folder, one pair a day on the
// exchange clock: "%04d-BCAST-%02d%02d%02d.dat" (NARV) and
// "%04d-QELBCAST-%02d%02d%02d.dat" (NARVPlus), member number 0. A record is
// "##" and the relayed message. The relay threads never run in this
// gateway's mode (7), so the files stay empty; the housekeeping runs all the
// same: they close at the day roll (23:50), new ones open at 00:05 while the
// option is on, and files more than a day old are deleted at start-up and
// after the reopening.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/exchange_clock.h"

class Gateway;

enum class DumpKind { kNarv, kNarvPlus };

// The file name of a day's dump.
std::string DumpFileName(DumpKind kind, int memberNumber, const ExchangeDateTime& day);

// Deletes in `folder` the regular files named "*-BCAST-yyyymmdd*.dat" and
// "*-QELBCAST-yyyymmdd*.dat" whose date is more than one whole day before
// `today` (noon to noon); names without a valid date, other files, links and
// folders are kept. The names deleted.
std::vector<std::string> CleanupDumpFiles(const std::filesystem::path& folder, const ExchangeDateTime& today);

class BroadcastDumps {
 public:
  BroadcastDumps() = default;
  ~BroadcastDumps() { Close(); }
  BroadcastDumps(const BroadcastDumps&) = delete;
  BroadcastDumps& operator=(const BroadcastDumps&) = delete;

  // Opens (appending, "ab+") both files of `day` in `folder`; a file that
  // cannot be opened stays closed. True when both are open.
  bool Open(const std::filesystem::path& folder, const ExchangeDateTime& day, int memberNumber = 0);
  void Close();
  bool IsOpen(DumpKind kind) const;
  // Why the last Open left that file closed (an errno), 0 when it opened.
  int OpenError(DumpKind kind) const;
  // "##" and the message; nothing when that file is closed. Safe from the relay threads.
  void Append(DumpKind kind, std::span<const uint8_t> message);

 private:
  mutable std::mutex mutex_;
  FILE* narv_ = nullptr;
  FILE* narvPlus_ = nullptr;
  int narvError_ = 0, narvPlusError_ = 0;  // errno of the last failed open
};

// 40004: flips the option; on opens today's files, off closes them. A file
// that cannot be opened is said in its box ("! BCAST.dat couldn't be opened
// in OpenFileHandles!", "! QELBCAST.dat ...") and the text log.
void ToggleDumpFiles(Gateway& g, const ExchangeDateTime& now);
// 40006: "Broadcast only" when switched on; off: "Interactive NARV" for a
// start-up state whose second character is '2', "Interactive BOTH" for '3',
// else "Interactive NARVPlus". The relay threads would start only outside
// mode 7 with no workstation connected, so in this gateway they never do.
void ToggleBroadcastOnly(Gateway& g);
// The dashboard tick's part: the day roll closes the files; 00:05 with the
// option on opens the new day's and cleans up.
void DumpFilesTick(Gateway& g, const ExchangeDateTime& now, bool dayRoll, bool reopen);
