// What the report printer's roads share: dorvik32 started by hand from the
// staged installation (its working folder), and small readers of the files
// kdp wrote and dorvik32 printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/process.h"
#include "testing/driver/driver.h"

namespace dorvikroad {

struct Dorvik {
  platform::Process process;
  std::string error;
  Dorvik() = default;
  Dorvik(Dorvik&&) = default;
  ~Dorvik();
};

// dorvik32 as the stager placed it, started in the installation folder.
Dorvik StartDorvik(const std::filesystem::path& install,
                   const std::vector<std::pair<std::string, std::string>>& environment);

// In kdp's download window "TRBRDNLD": the first earlier date, the kind's
// radio (2622 broker query, 2623 trades, 2648 order log), Download, until the
// reply says "<kind name> file saved in <exportFolder>"; false with `why`
// otherwise. The window stays open for the next download.
inline constexpr int kDownloadBrokerQueryRadio = 2622, kDownloadTradesRadio = 2623, kDownloadOrderLogRadio = 2648;
bool DownloadEarlierFile(testdriver::Driver& kdp, int kindRadio, const std::string& kindName,
                         const std::filesystem::path& exportFolder, std::string* why);

// The files of a folder whose names start with `prefix` (letter case as given).
std::vector<std::filesystem::path> FilesStarting(const std::filesystem::path& folder, const std::string& prefix);

std::string Quoted(const std::filesystem::path& path);
size_t Count(const std::string& text, const std::string& what);
// A little-endian 32-bit word of `bytes` at `at`; 0 past the end.
int32_t I32(const std::string& bytes, size_t at);

}  // namespace dorvikroad
