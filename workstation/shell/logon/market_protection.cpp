/*
 * Loads the market protection percentage of the current member and trader into
 * Logon().marketProtection, and writes defaults where the stored value is absent or refused.
 * HostLink() must already hold the ids, because they form the file name. The number, the order
 * window text and the settings text are kept side by side and must be set together. Changes reach
 * the windows through the two show hooks.
 */
#include "workstation/shell/logon/market_protection.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/message_box.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

constexpr const char* kOeSection = "OE Settings";
constexpr const char* kFoeSection = "FOE Settings";
constexpr const char* kKey = "Market Protection";

void ShowSetting(const std::string& text) {
  Logon().hooks.showMarketProtectionSetting(text);
}

void ShowValue(const std::string& text) {
  Logon().hooks.showMarketProtection(text);
}

void Write(const char* section, const std::string& value, const std::string& path) {
  platform::WritePrivateProfileString(section, kKey, value.c_str(), path.c_str());
}

// Ids are zero-padded: member 12 and trader 7 give KDPPRO0012007.ini. Without a configured folder
// the platform's installation folder is used.
std::string PerTraderFile() {
  const LogonState& s = Logon();
  const std::filesystem::path folder =
      s.installFolder.empty() ? platform::InstallationFolder() : s.installFolder;
  char name[64];
  std::snprintf(name, sizeof name, "KDPPRO%04d%03d.ini", HostLink().memberId, HostLink().traderId);
  return (folder / "PROFILE" / name).string();
}

}  // namespace

// The caller's text stays trimmed even when it is refused.
bool ValidatePercentText(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
  } else {
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  bool ok = text.find_first_not_of("0123456789.") == std::string::npos;
  const size_t dot = text.find('.');
  // Counts the characters after the first dot: "12.345" has 6 - 2 - 1 = 3 and is refused, "12.34"
  // has 2 and passes.
  if (ok && dot != std::string::npos && text.size() - dot - 1 > 2) ok = false;
  if (ok && !text.empty() && std::strtod(text.c_str(), nullptr) > 99.0) ok = false;
  if (!ok) platform::MessageBeep(platform::MB_OK);
  return ok;
}

int LoadMarketProtectionSetting() {
  LogonState& s = Logon();
  MarketProtectionState& m = s.marketProtection;
  m.perTraderFile = PerTraderFile();
  const platform::ResolvedPath resolved = platform::ResolveInstallPath(m.perTraderFile);
  std::ifstream existing;
  if (resolved.ok()) existing.open(resolved.path);

  if (existing.is_open()) {
    // Room for five characters and the NUL, enough for the longest two-decimal value such as
    // "98.75".
    char buffer[6] = {};
    platform::GetPrivateProfileString(kOeSection, kKey, "", buffer, sizeof buffer, m.perTraderFile.c_str());
    std::string text(buffer);
    if (ValidatePercentText(text)) {
      m.settingsText = text.substr(0, 5);
      ShowSetting(m.settingsText);
      std::string valueText = m.settingsText;
      // An empty or missing entry passes the check, so the default has to be put in before the
      // text is converted to a number.
      if (m.settingsText.empty()) {
        valueText = "1.00";
        Write(kFoeSection, m.settingsText, s.userFile);
        Write(kOeSection, valueText, m.perTraderFile);
      }
      m.valueText = valueText;
      m.value = static_cast<float>(std::strtod(valueText.c_str(), nullptr));
      m.settingsText = m.valueText;
    } else {
      m.settingsText = "1.0";
      ShowSetting(m.settingsText);
      Write(kFoeSection, m.settingsText, s.userFile);
      m.value = 1.0f;
      m.valueText = "1.00";
      Write(kOeSection, m.valueText, m.perTraderFile);
    }
    ShowSetting(m.settingsText);
    ShowValue(m.valueText);
    return 1;
  }

  // No per-trader file could be opened: start from the default and create one.
  m.settingsText = "1.0";
  ShowSetting(m.settingsText);
  Write(kFoeSection, m.settingsText, s.userFile);
  {
    // Append mode creates a missing file but keeps the contents of one that exists and merely
    // could not be read. The block closes the stream before Write below opens the same file. On
    // failure 0 is returned and value and valueText keep what they had.
    std::ofstream created(resolved.ok() ? resolved.path : std::filesystem::path(m.perTraderFile), std::ios::app);
    if (!created) return 0;
  }
  m.value = 1.0f;
  m.valueText = "1.00";
  Write(kOeSection, m.settingsText, m.perTraderFile);
  return 1;
}
