// The client warning file "Profile\ClWarn<member 3>.<trader 3>": a check
// word (the XOR of the words after it, the last one left out: always 0 with
// its one setting word) and the short-client Warning setting (1 on, 0 off),
// little-endian u16s. The trigger file "Profile\TClWarn.Mas" holding 1
// forces the setting on once and is then left holding 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct ClientWarningFiles {
  std::filesystem::path installFolder;
  int32_t memberId = 0;
  int32_t traderId = 0;
  // The setting written when not forced: the window's Warning box.
  std::function<uint16_t()> warningBox;
  // The Order Entry Settings window's status line.
  std::function<void(std::string_view)> status;
};

std::filesystem::path ClientWarningFilePath(const ClientWarningFiles& files);
std::filesystem::path ClientWarningTriggerPath(const ClientWarningFiles& files);

// The file's bytes for a setting (check word, then the setting).
std::string ClientWarningFileBytes(uint16_t setting);
// The setting a file's bytes hold: 0 when shorter than 4 bytes or when the
// check word does not pass.
uint16_t ClientWarningSettingOf(std::string_view bytes);

// LoadClientWarningSetting: the trigger honoured, then the file's setting
// (0 when it is missing or fails its check).
int32_t LoadClientWarningSetting(const ClientWarningFiles& files);
// WriteClientWarningFile: written aside and renamed; the setting written, 0 on failure.
int32_t WriteClientWarningFile(const ClientWarningFiles& files, bool forced);
