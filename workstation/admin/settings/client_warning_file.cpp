/*
 * Keeps the short-client warning setting in a small per-trader file in the Profile folder. Loading
 * first looks at the trigger file, which can force a write of 1, and then reads the setting back
 * through the check word. Writing takes the value from the window's box unless forced, and reports
 * failures on the status line when there is one.
 */
#include "workstation/admin/settings/client_warning_file.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"

namespace {

// Low byte first: 01 80 gives 0x8001. The uint8_t casts stop a negative char from spreading its
// sign, and the caller must make sure that at + 1 is inside the bytes.
uint16_t Word(std::string_view bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | (uint16_t(uint8_t(bytes[at + 1])) << 8));
}

// A file of the installation's Profile folder, in the spelling the disk has.
std::filesystem::path InstallFile(const ClientWarningFiles& files, std::string_view name) {
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, files.installFolder).path;
}

void Status(const ClientWarningFiles& files, std::string_view text) {
  if (files.status) files.status(text);
}

}  // namespace

std::filesystem::path ClientWarningFilePath(const ClientWarningFiles& files) {
  char name[48];
  // %03ld pads but does not cut: member 7 and trader 12 give ClWarn007.012, and a longer id keeps
  // all its digits.
  std::snprintf(name, sizeof name, "\\Profile\\ClWarn%03ld.%03ld", long(files.memberId), long(files.traderId));
  return InstallFile(files, name);
}

std::filesystem::path ClientWarningTriggerPath(const ClientWarningFiles& files) {
  return InstallFile(files, "\\Profile\\TClWarn.Mas");
}

std::string ClientWarningFileBytes(uint16_t setting) {
  // The check word covers the words after it but the last: none here.
  const uint16_t check = 0;
  return {char(check & 0xFF), char(check >> 8), char(setting & 0xFF), char(setting >> 8)};
}

uint16_t ClientWarningSettingOf(std::string_view bytes) {
  if (bytes.size() < 4) return 0;
  // The reader's rule: the check word XOR every word after it, the last word
  // read once more when the end is met.
  uint16_t check = Word(bytes, 0);
  const size_t words = bytes.size() / 2;
  for (size_t i = 1; i < words; ++i) check ^= Word(bytes, 2 * i);
  // The last word enters twice and cancels itself. For 00 00 01 00 the check goes 0, 1, 0 and the
  // setting is 1; a check word of 1 there would end at 1 and give 0.
  check ^= Word(bytes, 2 * (words - 1));
  if (check != 0) return 0;
  return Word(bytes, 2);
}

int32_t WriteClientWarningFile(const ClientWarningFiles& files, bool forced) {
  const uint16_t setting = forced ? 1 : uint16_t(files.warningBox ? files.warningBox() : 0);
  const platform::ReplaceOutcome written =
      platform::ReplaceFileContents(ClientWarningFilePath(files), ClientWarningFileBytes(setting));
  if (written == platform::ReplaceOutcome::kCannotCreate) {
    Status(files, "Client Warning File cannot be opened");
    return 0;
  }
  if (written != platform::ReplaceOutcome::kReplaced) {
    Status(files, "Error Writing Client Warning file");
    return 0;
  }
  // A return of 0 can also be a setting of 0 that was written; only the status text tells it from
  // a failure.
  return setting;
}

int32_t LoadClientWarningSetting(const ClientWarningFiles& files) {
  const std::filesystem::path trigger = ClientWarningTriggerPath(files);
  if (const std::optional<std::string> text = platform::ReadWholeFile(trigger)) {
    // atoi stops at the first non-digit, so "1" with a line break after it counts, while "10" does
    // not.
    if (std::atoi(text->c_str()) == 1) {
      // Done before the read below, so a forced setting that was written is the one this same call
      // returns.
      WriteClientWarningFile(files, true);
      platform::ReplaceFileContents(trigger, "0");
    }
  }
  const std::optional<std::string> bytes = platform::ReadWholeFile(ClientWarningFilePath(files));
  if (!bytes) return 0;
  return ClientWarningSettingOf(*bytes);
}
