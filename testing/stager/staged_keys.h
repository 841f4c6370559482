// The settings a staged installation carries, as one table: which file, which
// section, which key, what value. The stager writes the files from it; the
// values follow the options (hosts, feeds, the trader) and otherwise the
// values under which the workstation starts without a question.
#pragma once

#include <string>
#include <vector>

#include "testing/stager/stager.h"

namespace teststager {

// Paths relative to the installation folder.
inline constexpr const char* kSiteFileName = "Narv.ini";
inline constexpr const char* kUserFileName = "PROFILE/KDP.INI";
inline constexpr const char* kGatewayFileName = "gaq.ini";
inline constexpr const char* kStubSettingsFileName = "StubCompanions.ini";

struct StagedKey {
  std::string file;  // relative path, as above or the per-trader file
  std::string section;
  std::string key;
  std::string value;
};

// "PROFILE/KDPPRO%04d%03d.ini" for the trader.
std::string TraderProfileFileName(const StageOptions& options);
// "LOCID%04d%03d" for the trader.
std::string LocationIdKey(const StageOptions& options);
// The location id the options give or the stager makes.
std::string LocationIdFor(const StageOptions& options);
// The terminal id the gateway decodes from TermId: member id x 1,000 + trader id.
int32_t TerminalIdFor(const StageOptions& options);

// Every key of every file, in the order written, for options whose feed ports
// are already chosen. The stub settings appear only when a stub is staged.
std::vector<StagedKey> StagedKeys(const StageOptions& options, const std::filesystem::path& transcript);

// The text of one file: its keys grouped by section, in table order.
std::string IniText(const std::vector<StagedKey>& keys, const std::string& file);

}  // namespace teststager
