/*
 * Looks up today's settlement number and financial year in a comma-separated master file and keeps
 * them in the session state. CheckSettlementMaster picks the files, lets ReadSettlementMaster scan
 * the newest and, when that fails, the previous one, then turns the last result into a message
 * box. A successful read fills the session fields; a failed read leaves them alone, and
 * CheckSettlementMaster sets them to zero. Every way out of ReadSettlementMaster also sets the
 * found mark, which is kept both in the session and in the scrip master state.
 */
#include "workstation/shell/session/settlement_master.h"

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The settlement field holds the number, '/' and the year: at most 9 characters.
constexpr size_t kSettlementFieldWidth = 9;

// The pieces are views into the caller's text, so they last only as long as that text. There is
// one piece more than there are commas: "a,,b" gives three, the middle one empty, and an empty
// line gives one empty piece, so element 0 can be read without a check.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// Checks only characters and length: "1/2/3" passes here and is refused later, when PartValue
// meets the second slash.
bool IsSettlementField(std::string_view field) {
  if (field.empty() || field.size() > kSettlementFieldWidth) return false;
  bool digit = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '/') {
      return false;
    }
  }
  return digit;
}

// A part of the settlement field as a number; false when it is empty or too large.
bool PartValue(std::string_view part, long& value) {
  // Six digits give at most 999999, which fits a long of any size, so the loop below cannot
  // overflow.
  if (part.empty() || part.size() > 6) return false;
  value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The two copies of the mark are written together here so that they cannot differ.
void SetFound(SettlementDay& day, char found) {
  day.found = found;
  ScripMaster().settlementMasterFlag = found;
}

}  // namespace

int ReadSettlementMaster(const std::filesystem::path& file, uint8_t year, uint8_t month, uint8_t day) {
  SettlementDay& settlement = Session().settlement;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SetFound(settlement, '0');
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    SetFound(settlement, '0');
    return 2;
  }
  // kMonths is indexed with month - 1 below, so a month outside 1 to 12 has to be refused first.
  if (month < 1 || month > 12) {
    SetFound(settlement, '0');
    return 3;
  }
  char today[32];
  // The year counts from 1900: day 5, month 12, year 126 gives "05-Dec-2026". The comparison with
  // the file is exact, including letter case and the leading zero.
  std::snprintf(today, sizeof today, "%02d-%s-%04d", day, kMonths[month - 1], 1900 + year);
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a newline is still handled: the rest becomes empty and the loop ends
    // after it.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields[0] == "RA") continue;
    // The size test comes first because fields[2] exists only from three fields up.
    if (fields.size() < 3 || fields[2] != today) continue;
    const std::string_view number = fields[1];
    const size_t slash = number.find('/');
    long settlementNumber = 0;
    long financialYear = 0;
    // The first line with today's date decides; if it is malformed, later lines are not tried.
    // "245/2026" gives 245 and 2026. The INT16_MAX test protects the narrowing to int16_t below.
    if (!IsSettlementField(number) || slash == std::string_view::npos ||
        !PartValue(number.substr(0, slash), settlementNumber) || settlementNumber > INT16_MAX ||
        !PartValue(number.substr(slash + 1), financialYear)) {
      SetFound(settlement, '0');
      return 4;
    }
    settlement.settlementNumber = static_cast<int16_t>(settlementNumber);
    settlement.settlementNumberCopy = settlement.settlementNumber;
    settlement.financialYear = static_cast<int32_t>(financialYear);
    SetFound(settlement, '1');
    return 0;
  }
  SetFound(settlement, '0');
  return 4;
}

int CheckSettlementMaster(uint8_t year, uint8_t month, uint8_t day) {
  SettlementDay& settlement = Session().settlement;
  ScripMasterState& masters = ScripMaster();
  const std::filesystem::path newest = FindMasterFiles(masters, kSettlementMaster);
  if (newest.empty()) {
    settlement.settlementNumber = settlement.settlementNumberCopy = 0;
    settlement.financialYear = 0;
    return -1;
  }
  int result = ReadSettlementMaster(newest, year, month, day);
  // Read only after FindMasterFiles has run on the same state. A second read replaces the first
  // result, so the box tells of the previous file when there is one.
  const std::filesystem::path previous = masters.previousPath[kSettlementMaster];
  if (result != 0 && !previous.empty()) result = ReadSettlementMaster(previous, year, month, day);
  if (result != 0) {
    settlement.settlementNumber = settlement.settlementNumberCopy = 0;
    settlement.financialYear = 0;
  }
  const platform::Hwnd owner = Session().mainWindow;
  switch (result) {
    case 1:
      HostLinkBox("Settlement Master can not be read", "! File Error !", 0, owner);
      break;
    case 2:
      HostLinkBox("Settlement Master File is Blank or Corrupted\nPlease download latest Settlement Master",
                  "! File Error !", 0, owner);
      break;
    case 3:
      HostLinkBox("Invalid Date Received!!", "!Error !", 0, owner);
      break;
    case 4:
      HostLinkBox("Settlement No. for Today not found in Settlement Master File.\nSettlement No & Financial Year will "
                  "be set to Zero",
                  "!Error!", platform::MB_ICONINFORMATION, owner);
      break;
    default:
      break;
  }
  return result;
}
