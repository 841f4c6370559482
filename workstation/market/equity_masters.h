// The equity scrip masters: the '|'-separated text master SCRIP_*.TXT, or the
// fixed-record master SCRIP_*.MAS (97-byte records) completed by the scrip
// detail master SCRIPDET_*.MAS (216-byte records); the corporate action file
// CORPACT_*.TXT; and the profile of new and relisted issues written on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

inline constexpr size_t kScripMasterRecordSize = 97;
inline constexpr size_t kScripDetailRecordSize = 216;

// Loads the text master kept by discovery into records 0, 1, 2 ...
void LoadScripMasterText(ScripMasterState& state);
// Loads the fixed-record master, then the newest scrip detail master.
void LoadScripMasterBinary(ScripMasterState& state);
// Applies the newest corporate action file (needs the code index).
void LoadCorpActFile(ScripMasterState& state);
// The start-up's step after the text load: finds the corporate action file,
// warns when its date differs from the text master's, and applies it.
void ApplyCorporateActions(ScripMasterState& state);

// The name part the new-issues profile takes from the master's update text:
// anything but letters, digits, '-' and '_' becomes '-', so a text from the
// file can never name another folder.
std::string SanitisedNamePart(std::string_view text);

// The new-issues profile of one load: rotated and created on first use.
class IpoRelistProfile {
 public:
  IpoRelistProfile(ScripMasterState& state, std::string_view updateText);
  ~IpoRelistProfile();
  IpoRelistProfile(const IpoRelistProfile&) = delete;
  IpoRelistProfile& operator=(const IpoRelistProfile&) = delete;

  // Appends one scrip id line ("\r\n" ended).
  void WriteIpoRelistLine(std::string_view scripId);
  // The file this load writes.
  std::filesystem::path Path() const;

 private:
  bool OpenIpoRelistFile();
  ScripMasterState& state_;
  std::string nameDate_;
  bool tried_ = false;
  std::ofstream out_;
};
