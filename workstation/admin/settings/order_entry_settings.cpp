/*
 * Reads, checks and writes the order entry defaults held in a FastOrderEntrySettings. Reading
 * repairs as it goes: unusable values are replaced by defaults, and for several keys the default
 * is also written to the file. Checking takes two forms: the Validate functions beep and return
 * false, while CheckFastEntryFields returns a message together with the field it concerns. Values
 * are split between the user file and a per-trader file, which holds the price bands and their
 * flag. The write functions do not check the texts they are given, so checking has to come first.
 */
#include "workstation/admin/settings/order_entry_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/shell/logon/market_protection.h"

namespace {

constexpr const char* kFoeSection = "FOE Settings";
// One index ties together the key, its default below and the slot in the settings' reasonability
// array.
constexpr const char* kBandKeys[5] = {"DPR_1", "DPR_2", "DPR_3", "DPR_4", "DPR_5"};
constexpr const char* kBandDefaults[5] = {"5.0", "4.0", "3.0", "2.0", "1.0"};

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The length runs from the first to the last character that is no blank: for " 5.0 " these are
  // positions 1 and 3, which gives 3 characters.
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter because std::tolower is undefined for negative values, which a plain char can
  // hold.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A missing key and an empty value both come back as empty text, and longer text is cut to `width`
// characters.
std::string Read(const char* section, const char* key, const std::string& file, size_t width) {
  std::string value(width + 1, '\0');
  platform::GetPrivateProfileString(section, key, "", value.data(), uint32_t(value.size()), file.c_str());
  value.resize(std::char_traits<char>::length(value.c_str()));
  return value;
}

bool Write(const char* section, const char* key, const std::string& value, const std::string& file) {
  return platform::WritePrivateProfileString(section, key, value.c_str(), file.c_str());
}

// A list's key: the entry it names, else the first entry written back.
std::string ReadListKey(const char* key, const std::vector<std::string>& list, const std::string& file) {
  // Only 12 characters are read, just enough for "Enter + Ctrl". A longer list name could never
  // match and would be reset on every read. The list must not be empty, since its first entry is
  // the fallback.
  const int entry = FindListEntry(list, Read(kFoeSection, key, file, 12));
  if (entry >= 0) return list[size_t(entry)];
  Write(kFoeSection, key, list.front(), file);
  return list.front();
}

// Tests the characters only: empty text and repeated points pass, so callers test for those
// themselves.
bool DigitsAndPoint(std::string_view text) { return text.find_first_not_of("0123456789.") == std::string_view::npos; }

// Counts what follows the first point: "12.50" gives 2, "10." and "10" give 0.
size_t DecimalsOf(std::string_view text) {
  const size_t dot = text.find('.');
  return dot == std::string_view::npos ? 0 : text.size() - dot - 1;
}

bool DigitsOrEmpty(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

bool Refuse() {
  platform::MessageBeep(platform::MB_OK);
  return false;
}

}  // namespace

const std::vector<std::string>& OrderEntryTypeList() {
  static const std::vector<std::string> list{"Normal", "Fast"};
  return list;
}
const std::vector<std::string>& TouchLineFormatList() {
  static const std::vector<std::string> list{"B:Q@R//S:Q@R", "B:Q/R//R/Q:S", "B//S:BR//SR:BQ//SQ"};
  return list;
}
const std::vector<std::string>& RetentionTypeList() {
  static const std::vector<std::string> list{"EOS", "IOC", "EOD"};
  return list;
}
// Built from ClientTypeTable on the first call and kept, so the order of the rows is the order of
// the list.
const std::vector<std::string>& ClientTypeList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> names;
    for (const ClientTypeRow& row : ClientTypeTable) names.emplace_back(row.Name);
    return names;
  }();
  return list;
}
const std::vector<std::string>& KeyStrokesList() {
  static const std::vector<std::string> list{"Enter + Ctrl", "Enter"};
  return list;
}
const std::vector<std::string>& DefaultFocusList() {
  static const std::vector<std::string> list{"Scrip Id", "Scrip Code", "Order Qty", "Rate"};
  return list;
}

// Ignores case and outer blanks but needs the whole name. Callers that keep the list's own entry
// thereby also normalize the spelling; -1 means no match.
int FindListEntry(const std::vector<std::string>& list, std::string_view stored) {
  const std::string text = Trim(stored);
  for (size_t i = 0; i < list.size(); ++i)
    if (SameIgnoringCase(list[i], text)) return int(i);
  return -1;
}

FastOrderEntrySettings ReadFastOrderEntrySettings(const OrderEntrySettingsFiles& files) {
  FastOrderEntrySettings s;
  const std::string& user = files.userFile;
  const int32_t multiplier = platform::GetPrivateProfileInt(kFoeSection, "Qty Multiplier", 1, user.c_str());
  s.quantityMultiplier = multiplier;
  // Text that is no number reads as 0, so it is replaced here along with zero and negative values.
  if (multiplier <= 0) {
    s.quantityMultiplier = 1;
    Write(kFoeSection, "Qty Multiplier", "1", user);
  }
  s.orderEntryType = ReadListKey("Order Entry Type", OrderEntryTypeList(), user);
  const int32_t format = platform::GetPrivateProfileInt(kFoeSection, "Touch Line Format", 0, user.c_str());
  // The limit of 2 matches the three entries of TouchLineFormatList, so a fourth format needs it
  // raised. A value out of range is read as 0, but the file is left as it is.
  s.touchLineFormat = std::to_string(format >= 0 && format <= 2 ? format : 0);
  s.fiveLakhCheck = platform::GetPrivateProfileInt(kFoeSection, "Five Lakh Check", 0, user.c_str()) == 1 ? "1" : "0";
  std::string revealed = Read(kFoeSection, "Rev.Qty", user, 12);
  // The empty test comes first, so a missing key gets its default without the beep of a refusal.
  // The validator trims the text in place, so the trimmed form is what gets kept.
  if (revealed.empty() || !ValidateRevealedQtyText(revealed)) {
    revealed = "100.00";
    Write(kFoeSection, "Rev.Qty", revealed, user);
  }
  s.revealedQty = revealed;
  s.retentionType = ReadListKey("Retention Type", RetentionTypeList(), user);
  s.clientType = ReadListKey("Client Type", ClientTypeList(), user);
  // Eleven characters are read, the same limit CheckFastEntryFields puts on the entry. An id with
  // a blank inside is dropped below, without a write to the file.
  std::string client = Trim(Read(kFoeSection, "Client Id", user, 11));
  for (char& c : client) c = char(std::toupper(static_cast<unsigned char>(c)));
  s.clientId = client.find(' ') == std::string::npos ? client : std::string();
  // Reads one character more than the four allowed, so a text that is too long is noticed and not
  // cut to fit: "10.25" is replaced by "1.0".
  std::string protection = Read(kFoeSection, "Market Protection", user, 5);
  if (!ValidatePercentText(protection) || protection.empty() || protection.size() > 4) {
    protection = "1.0";
    Write(kFoeSection, "Market Protection", protection, user);
  }
  s.marketProtection = protection;
  s.keyStrokes = ReadListKey("Key Strokes", KeyStrokesList(), user);
  s.defaultFocus = ReadListKey("Default Focus", DefaultFocusList(), user);
  // The bands are the trader's: known once one is logged on.
  if (!files.perTraderFile.empty()) ReadPriceReasonabilityRanges(files.perTraderFile, s);
  return s;
}

void ReadPriceReasonabilityRanges(const std::string& perTraderFile, FastOrderEntrySettings& settings) {
  for (int i = 0; i < 5; ++i) {
    std::string band = Read(kOeSettingsSection, kBandKeys[i], perTraderFile, 11);
    // A missing band reads as empty and is refused, so the first read of a new file fills in "5.0"
    // down to "1.0".
    if (!ValidateReasonabilityPercentText(band)) {
      band = kBandDefaults[i];
      Write(kOeSettingsSection, kBandKeys[i], band, perTraderFile);
    }
    settings.reasonability[size_t(i)] = band;
  }
  // A missing flag and a stored "0" both mean the alert is on; any other text is converted as a
  // number, so "2" gives 2.
  const std::string flag = Trim(Read(kOeSettingsSection, "DPRonFlag", perTraderFile, 6));
  settings.reasonabilityFlag =
      flag.empty() || flag == "0" ? kReasonabilityAlertOn : int16_t(std::atoi(flag.c_str()));
}

bool WriteFastOrderEntrySettings(const OrderEntrySettingsFiles& files, const FastOrderEntrySettings& s, bool loggedOn) {
  const std::string& user = files.userFile;
  bool ok = Write(kFoeSection, "Client Type", s.clientType, user);
  // From here on the write stands before `&& ok`, so it is carried out even after an earlier one
  // failed. With the operands swapped, the first failure would skip all later keys.
  ok = Write(kFoeSection, "Client Id", s.clientId, user) && ok;
  ok = Write(kFoeSection, "Order Entry Type", s.orderEntryType, user) && ok;
  ok = Write(kFoeSection, "Retention Type", s.retentionType, user) && ok;
  // The bands and the flag need the per-trader file. Market protection goes to the user file when
  // member or trader is zero, but the bands stay with the per-trader file.
  if (loggedOn) {
    const std::string& protectionFile = files.memberOrTraderZero ? user : files.perTraderFile;
    ok = Write(kOeSettingsSection, "Market Protection", s.marketProtection, protectionFile) && ok;
    for (int i = 0; i < 5; ++i) ok = WriteReasonabilityBand(files.perTraderFile, i, s.reasonability[size_t(i)]) && ok;
    ok = WriteReasonabilityFlag(files.perTraderFile, s.reasonabilityFlag) && ok;
  }
  ok = Write(kFoeSection, "Rev.Qty", s.revealedQty, user) && ok;
  ok = Write(kFoeSection, "Key Strokes", s.keyStrokes, user) && ok;
  ok = Write(kFoeSection, "Default Focus", s.defaultFocus, user) && ok;
  ok = Write(kFoeSection, "Five Lakh Check", s.fiveLakhCheck, user) && ok;
  ok = Write(kFoeSection, "Touch Line Format", s.touchLineFormat, user) && ok;
  ok = Write(kFoeSection, "Qty Multiplier", std::to_string(s.quantityMultiplier), user) && ok;
  return ok;
}

bool WriteNormalOrderEntrySettings(const OrderEntrySettingsFiles& files, const FastOrderEntrySettings& s) {
  const std::string& protectionFile = files.memberOrTraderZero ? files.userFile : files.perTraderFile;
  // Written into a variable first, so a failure here does not keep the entry type below from being
  // stored.
  const bool protection = Write(kOeSettingsSection, "Market Protection", s.marketProtection, protectionFile);
  return Write(kFoeSection, "Order Entry Type", s.orderEntryType, files.userFile) && protection;
}

bool WriteReasonabilityBand(const std::string& perTraderFile, int band, const std::string& text) {
  // The range is tested before the array is indexed; a band outside 0 to 4 writes nothing and
  // returns false.
  return band >= 0 && band < 5 && Write(kOeSettingsSection, kBandKeys[band], text, perTraderFile);
}

bool WriteReasonabilityFlag(const std::string& perTraderFile, int16_t flag) {
  return Write(kOeSettingsSection, "DPRonFlag", std::to_string(flag), perTraderFile);
}

// Trims the caller's text even when it then refuses it. Both limits are allowed: "10" and "100.00"
// pass, "9.99" is refused.
bool ValidateRevealedQtyText(std::string& text) {
  text = Trim(text);
  if (text.empty() || !DigitsAndPoint(text) || DecimalsOf(text) > 2) return Refuse();
  const double value = std::strtod(text.c_str(), nullptr);
  if (value < 10.0 || value > 100.0) return Refuse();
  return true;
}

bool ValidateReasonabilityPercentText(std::string& text) {
  text = Trim(text);
  // Three characters are enough for the largest value, "9.9". "10" passes this line but is refused
  // below as greater than 9.9, and "." or "0.0" is refused as zero.
  if (text.empty() || text.size() > 3 || !DigitsAndPoint(text)) return Refuse();
  const size_t dot = text.find('.');
  if (dot != std::string::npos && text.find('.', dot + 1) != std::string::npos) return Refuse();
  if (DecimalsOf(text) > 1) return Refuse();
  const double value = std::strtod(text.c_str(), nullptr);
  if (value == 0.0 || value > 9.9) return Refuse();
  return true;
}

std::optional<std::string> MarketProtectionEntryFault(std::string_view field) {
  // Only the first four characters count, so "12.55" is judged as "12.5" and passes.
  const std::string whole(field.substr(0, 4));
  // Blanks are let through here so that padding can be trimmed; a blank left between characters is
  // then reported as a blank field.
  if (whole.find_first_not_of("0123456789. ") != std::string::npos) return std::string("MProt %: Illegal characters");
  const std::string text = Trim(whole);
  if (text.empty() || text.find(' ') != std::string::npos) return std::string("MProt %: Cannot be blank");
  if (DecimalsOf(text) > 1) return std::string("MProt % more than 1 decimal places!");
  // Catches what the decimal count lets through: "1.." has one character after its first point,
  // and a lone point has none.
  if (text.find('.') != text.rfind('.') || text == ".") return std::string("MProt %: Illegal characters");
  if (std::strtod(text.c_str(), nullptr) > 99.0) return std::string("MProt % can not be greater than 99.00 %");
  return std::nullopt;
}

std::optional<FastEntryFault> CheckFastEntryFields(const FastEntryFields& f, bool loggedOn,
                                                   FastOrderEntrySettings& edit) {
  // `edit` is filled step by step, so after a fault it already holds the fields that passed. It is
  // complete for the caller only as far as the checks got, and their order decides which fault is
  // shown first.
  edit.orderEntryType = f.orderEntryType;
  // Quantity multiplier.
  if (!DigitsOrEmpty(f.quantityMultiplier))
    return FastEntryFault{"Quantity Multiplier : Illegal characters", FastEntryField::kQuantityMultiplier};
  const std::string multiplier = Trim(f.quantityMultiplier);
  if (multiplier.empty()) return FastEntryFault{"Quantity Multiplier : Invalid Qty", FastEntryField::kQuantityMultiplier};
  // The digit test above ran on the untrimmed field, so a blank or a sign has already been
  // refused. Only a value of zero can fall below 1 here.
  const long quantity = std::atol(multiplier.c_str());
  if (quantity < 1)
    return FastEntryFault{"Quantity Multiplier : Invalid Qty - too small", FastEntryField::kQuantityMultiplier};
  edit.quantityMultiplier = int32_t(quantity);
  // Revealed quantity.
  const std::string revealed = Trim(f.revealedQty);
  if (!DigitsAndPoint(f.revealedQty) || revealed.empty())
    return FastEntryFault{"Reavealed Qty % : Illegal characters", FastEntryField::kRevealedQty};
  if (DecimalsOf(revealed) > 2)
    return FastEntryFault{"Reavealed Qty % more than 2 decimal places!", FastEntryField::kRevealedQty};
  const double percent = std::strtod(revealed.c_str(), nullptr);
  // The same limits as in ValidateRevealedQtyText, but with a message for the user in place of a
  // beep.
  if (percent < 10.0 || percent > 100.0)
    return FastEntryFault{"Invalid Revealed Quantity %.It should have value in between 10.00 % to 100.00 %",
                          FastEntryField::kRevealedQty};
  edit.revealedQty = revealed;
  edit.retentionType = f.retentionType;
  // Market protection, logged on only.
  if (loggedOn) {
    if (const std::optional<std::string> fault = MarketProtectionEntryFault(f.marketProtection))
      return FastEntryFault{*fault, FastEntryField::kMarketProtection};
    // Takes the same four characters the check judged, so what is kept is exactly what passed.
    edit.marketProtection = Trim(f.marketProtection.substr(0, 4));
  }
  // Client.
  edit.clientType = f.clientType;
  const std::string client = Trim(f.clientId);
  if (client.empty() || client.find(' ') != std::string::npos)
    return FastEntryFault{"No ClientId entered Or Invalid Client ID", FastEntryField::kClientId};
  // Measures the untrimmed field, so outer blanks count: ten characters with two blanks around
  // them are refused.
  if (f.clientId.size() >= 12)
    return FastEntryFault{"ClientId should not be more than 11 characters", FastEntryField::kClientId};
  return std::nullopt;
}

// The id is quoted as passed, without trimming. This text ends the matter, while
// ShortClientWarningText closes with a question that needs an answer.
std::string ShortClientRefusedText(std::string_view clientId) {
  return "Client Code: \"" + std::string(clientId) +
         "\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling.";
}

std::string ShortClientWarningText(std::string_view clientId) {
  return "Client Code: \"" + std::string(clientId) + "\" is not present in Short Client List.\nDo you wish to continue?";
}
