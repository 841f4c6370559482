// What a run that did not end cleanly leaves behind, and its clearing at the
// next start.
//
// Each companion's process id is written to "PROFILE/Companions.run" as it
// starts (its name and id, one a line), and the file goes at a clean end. A
// fresh workstation that finds companions of an earlier run (by that record,
// or running in this installation and namespace under a companion's name)
// asks them to end, waits a bounded time (KDP_WAIT_EARLIER_RUN_END_MS, 5 s),
// ends those that remain, then removes the named objects no living process
// holds; each step goes to the frame's log.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

struct RecordedCompanion {
  std::string name;
  pid_t pid = 0;
};

std::filesystem::path CompanionRecordPath(const std::filesystem::path& installFolder);
std::vector<RecordedCompanion> ReadCompanionRecord(const std::filesystem::path& installFolder);
// Rewrites the record from the companions started so far.
void WriteCompanionRecord(const std::filesystem::path& installFolder, const std::vector<RecordedCompanion>& companions);
void RemoveCompanionRecord(const std::filesystem::path& installFolder);

struct EarlierRunOutcome {
  int asked = 0;    // companions asked to end
  int ended = 0;    // of those, ended after the wait
  int removedObjects = 0;
};

// The whole clearing, before the workstation makes anything of its own.
EarlierRunOutcome ClearEarlierRun(const std::filesystem::path& installFolder);
