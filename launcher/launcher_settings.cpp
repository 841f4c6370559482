/*
 * Carries the launcher's choices between the user settings file, the dialog's controls and the
 * shared launcher state, and works out how old each download is. ReadLauncherSettings fills state
 * and controls from the file, ReadDialogChoices takes the ticks and schedules back into the state,
 * and WriteLoginSettings saves from the state without looking at the dialog. ReadDialogChoices
 * therefore has to run before WriteLoginSettings, or old choices are saved. The date functions use
 * the exchange clock and the dates held in the state.
 */
#include "launcher/launcher_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/exchange_clock.h"
#include "launcher/launcher_state.h"
#include "launcher/launcher_text.h"
#include "platform/files/profile.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/message_loop.h"

namespace launcher {
namespace {

constexpr const char* kLogin = "Login Settings";
constexpr const char* kDownload = "Download Settings";

// The date key of each kind that has one.
const char* DateKey(int kind) {
  switch (kind) {
    case kEquityKind: return "EQUITYDATE";
    case kEquityDetailKind: return "EQUITYDETDATE";
    case kDerivativesKind: return "DERVDATE";
    case kBasketKind: return "BASKETMASDATE";
    case kSprKind: return "SPRDATE";
    case kCurrencyKind: return "CURRDATE";
    case kDpFileKind: return "EQUITYDPDATE";
    default: return nullptr;
  }
}

// Callers pass the result on without a null test, so a kind added to kMasterRows needs a case
// here. Basket and SPR store a schedule number under their own keys instead.
const char* DownloadKey(int kind) {
  switch (kind) {
    case kEquityKind: return "EQUITYMASTER";
    case kEquityDetailKind: return "EQUITYMASTERDET";
    case kDpFileKind: return "EQUITYMASTERDP";
    case kDerivativesKind: return "DERVMASTER";
    case kCurrencyKind: return "CURRMASTER";
    default: return nullptr;
  }
}

// The extra byte is for the terminator: maxChars 4 gives a five-byte buffer, and a longer value is
// cut to four characters.
std::string ReadText(const char* section, const char* key, const char* fallback, size_t maxChars) {
  std::vector<char> buffer(maxChars + 1, '\0');
  platform::GetPrivateProfileString(section, key, fallback, buffer.data(), static_cast<uint32_t>(buffer.size()),
                                    UserSettingsFile().c_str());
  return buffer.data();
}

int ReadInt(const char* key) {
  return platform::GetPrivateProfileInt(kDownload, key, 0, UserSettingsFile().c_str());
}

void WriteDownloadKey(const char* key, const std::string& value) {
  platform::WritePrivateProfileString(kDownload, key, value.c_str(), UserSettingsFile().c_str());
}

bool Never(const std::string& date) { return date.empty() || date == kNeverDownloaded; }

bool Checked(platform::Hwnd dialog, int id) { return platform::IsDlgButtonChecked(dialog, id) == platform::BST_CHECKED; }

// Text made up of blanks alone gives an empty string. Trailing blanks stay.
std::string TrimLeading(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  return text.substr(i);
}

}  // namespace

// Puts the point before the last two digits: 1234 gives 12.34 and 105 gives 1.05, while a single
// digit such as 7 stays as it is.
std::string VersionListText(int version) {
  std::string digits = std::to_string(version);
  if (digits.size() < 2) return digits;
  return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

// Splits at half the length, rounded down, so 1234 gives 12.34 and 105 gives 1.05.
std::string CurrentVersionText(std::string_view digits) {
  std::string text(digits);
  text.insert(text.size() / 2, ".");
  return text;
}

void ReadLauncherSettings(platform::Hwnd dialog) {
  LauncherState& s = Launcher();
  s.memberId = ReadText(kLogin, "MEMBERID", "", 4);
  s.traderId = ReadText(kLogin, "TRADERID", "", 4);
  platform::SetDlgItemText(dialog, kMemberIdEdit, s.memberId);
  platform::SetDlgItemText(dialog, kTraderIdEdit, s.traderId);

  s.currentVersionText = ReadText(kDownload, "CURRENTVERSION", "", 5);
  s.currentVersion = std::atoi(s.currentVersionText.c_str());
  platform::SetDlgItemText(dialog, kCurrentVersionText, CurrentVersionText(s.currentVersionText));

  for (const MasterRow& row : kMasterRows)
    platform::CheckDlgButton(dialog, row.downloadBox,
                             ReadInt(DownloadKey(row.kind)) != 0 ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  for (const auto& [key, combo] : {std::pair{"BASKETMASTER", kBasketSchedule}, std::pair{"SPRFILES", kSprSchedule}}) {
    const int value = ReadInt(key);
    // The stored number is used directly as the list index; anything outside 1 to 3 selects the
    // first entry, index 0.
    platform::SendDlgItemMessage(dialog, combo, platform::CB_SETCURSEL, value >= 1 && value <= 3 ? value : 0, 0);
  }

  for (int kind = 0; kind < kKindCount; ++kind) {
    const char* key = DateKey(kind);
    if (!key) continue;
    // Eleven characters leave room for dd/mm/yyyy, which takes ten. A missing key gives the
    // never-downloaded date, which the loop below shows as Not Available.
    s.lastDate[kind] = ReadText(kDownload, key, std::string(kNeverDownloaded).c_str(), 11);
  }
  for (const MasterRow& row : kMasterRows) {
    const std::string& date = s.lastDate[row.kind];
    const bool dashed = row.kind == kDerivativesKind || row.kind == kCurrencyKind;
    platform::SetDlgItemText(dialog, row.datedField, Never(date) ? "Not Available" : dashed ? Dashed(date) : date);
  }
}

// The two ids are trimmed where they stand in the state, not read from the edit fields, so edits
// must have been stored there beforehand.
void ReadDialogChoices(platform::Hwnd dialog) {
  LauncherState& s = Launcher();
  s.memberId = TrimLeading(s.memberId);
  s.traderId = TrimLeading(s.traderId);
  DialogChoices& c = s.choices;
  // Starts from empty choices so that no tick from an earlier run survives.
  c = {};
  c.skipDownload = Checked(dialog, kSkipDownloadBox);
  for (const MasterRow& row : kMasterRows) {
    c.download[row.kind] = Checked(dialog, row.downloadBox);
    c.clear[row.kind] = Checked(dialog, row.clearBox);
  }
  c.basketSchedule = static_cast<int>(platform::SendDlgItemMessage(dialog, kBasketSchedule, platform::CB_GETCURSEL, 0, 0));
  c.sprSchedule = static_cast<int>(platform::SendDlgItemMessage(dialog, kSprSchedule, platform::CB_GETCURSEL, 0, 0));
  // A combo box with no selection reports -1, which is taken as entry 0.
  if (c.basketSchedule < 0) c.basketSchedule = 0;
  if (c.sprSchedule < 0) c.sprSchedule = 0;
  c.basketNow = Checked(dialog, kBasketNowBox);
  c.sprNow = Checked(dialog, kSprNowBox);
}

void WriteLoginKey(const char* key, const char* value) {
  platform::WritePrivateProfileString(kLogin, key, value, UserSettingsFile().c_str());
}

// The download-only command sets just the bypass flag and leaves the saved ids alone. With
// skipDownload ticked, the whole download section keeps its old values.
void WriteLoginSettings(int command) {
  const LauncherState& s = Launcher();
  if (command == kOnlyDownloadButton) {
    WriteLoginKey("BYPASSLOGIN", "1");
  } else {
    WriteLoginKey("MEMBERID", s.memberId.c_str());
    WriteLoginKey("TRADERID", s.traderId.c_str());
    // The password goes by the one-time token only.
    WriteLoginKey("PASSWORD", "");
    WriteLoginKey("BYPASSLOGIN", "0");
  }
  if (s.choices.skipDownload) return;
  WriteDownloadKey("CURRENTVERSION", std::to_string(s.currentVersion));
  for (const MasterRow& row : kMasterRows) WriteDownloadKey(DownloadKey(row.kind), s.choices.download[row.kind] ? "1" : "0");
  WriteDownloadKey("BASKETMASTER", std::to_string(s.choices.basketSchedule));
  WriteDownloadKey("SPRFILES", std::to_string(s.choices.sprSchedule));
  for (int kind : {kEquityKind, kEquityDetailKind, kDpFileKind, kDerivativesKind, kCurrencyKind})
    WriteDownloadKey(DateKey(kind), s.lastDate[kind]);
  // While a "now" box is ticked, the date already in the file is left untouched here.
  if (!s.choices.basketNow) WriteDownloadKey("BASKETMASDATE", s.lastDate[kBasketKind]);
  if (!s.choices.sprNow) WriteDownloadKey("SPRDATE", s.lastDate[kSprKind]);
}

std::string TodayText() {
  const ExchangeDateTime now = ExchangeNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.day, now.month, now.year);
  return text;
}

int DaysSinceDate(std::string_view date) {
  // Split at '/' into day, month and year; anything else cannot be converted.
  int parts[3] = {0, 0, 0};
  int index = 0;
  bool digit = false;
  for (char c : date) {
    if (c == '/') {
      // Refuses an empty part, as in 5//2024, and a third slash before index could run past the
      // array.
      if (!digit || ++index > 2) return -1;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      // Stops long digit runs before the multiplication can overflow an int; the largest value
      // reached is 1000009.
      if (parts[index] > 100000) return -1;
      parts[index] = parts[index] * 10 + (c - '0');
      digit = true;
    } else {
      return -1;
    }
  }
  if (index != 2 || !digit) return -1;
  using namespace std::chrono;
  const year_month_day then{year{parts[2]}, month{static_cast<unsigned>(parts[1])}, day{static_cast<unsigned>(parts[0])}};
  // Calendar times start in 1970: an earlier date (the "never" date) fails.
  if (!then.ok() || parts[2] < 1970 || parts[2] > 9999) return -1;
  const ExchangeDateTime now = ExchangeNow();
  const year_month_day today{year{now.year}, month{static_cast<unsigned>(now.month)}, day{static_cast<unsigned>(now.day)}};
  // Counts calendar days, so 28/02/2024 seen from 01/03/2024 gives 2, the leap day included, and
  // today's date gives 0.
  return static_cast<int>((sys_days{today} - sys_days{then}).count());
}

int DaysSinceDownload(int kind) {
  // The range test must come first, since kind indexes lastDate below. A kind without a date key
  // has no stored date to count from.
  if (kind < 0 || kind >= kKindCount || !DateKey(kind)) return -1;
  return DaysSinceDate(Launcher().lastDate[kind]);
}

}  // namespace launcher
