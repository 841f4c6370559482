/*
 * Holds the key tables and the rules that decide whether the configuration window may save.
 * CheckConfigurationSettings walks the check table first, then the terminal id, the GAQ port, the
 * download addresses, the location id and the report frequency, and stops at the first fault.
 * PortFault returns a message index, not a text, so the order of messages in a row and the order
 * of its return values belong together. The field texts come in and the accepted side results go
 * out through callbacks, so nothing here touches a window or a file.
 */
#include "workstation/admin/settings/configuration_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using P = SettingPort;

// Row order is check order, so it decides which of several bad fields is reported. Address rows
// fill only messages[0]. Port rows follow PortFault's numbering: for kTcp 0 is blank, 1 short or
// invalid, 2 zero; for kUdp 0 is blank, 1 zero, 2 short or invalid. A row with the wrong kind or
// message order would still compile but show the wrong text.
constexpr SettingCheckRow kRows[] = {
    {"EQTHOST1", P::kNone, {" Enter valid Production Equity 1 IP Address"}},
    {"EQTHOST2", P::kNone, {" Enter valid Production Equity 2 IP Address"}},
    {"EQTHOST3", P::kNone, {" Enter valid Disaster Recovery Equity 1 IP Address"}},
    {"EQTHOST4", P::kNone, {" Enter valid Disaster Recovery Equity 2 IP Address"}},
    {"Primary", P::kNone, {" Enter valid Production Narv IP Address"}},
    {"Secondary", P::kNone, {" Enter valid Disaster Recovery Narv IP Address"}},
    {"EQTPORT1", P::kTcp,
     {"Production Equity Port 1 not entered", "Invalid Production Equity Port 1", "Equity Production Port 1 cannot be zero"}},
    {"EQTPORT2", P::kTcp,
     {" Equity  Production Port 2 not entered", "Invalid  Production Equity Port 2",
      "Equity  Production Port 2 cannot be zero"}},
    {"EQTPORT3", P::kTcp,
     {" Disaster Recovery Equity Port 1 not entered", "Invalid Disaster Recovery Equity Port 1",
      "Disaster Recovery Equity Port 1 cannot be zero"}},
    {"EQTPORT4", P::kTcp,
     {" Disaster Recovery Equity Port 2 not entered", "Invalid Disaster Recovery Equity Port 2",
      "Disaster Recovery Equity Port 2 cannot be zero"}},
    {"PortNo1", P::kTcp,
     {" Narv Production Port not entered", "Invalid  Production Narv Port", "Narv  Production Port cannot be zero"}},
    {"PortNo2", P::kTcp,
     {" Disaster Recovery Narv Port not entered", "Invalid Disaster Recovery Narv Port",
      "Disaster Recovery Narv Port cannot be zero"}},
    {"EQTMultiCastAdd", P::kNone, {" Enter valid Equity MultiCast IP 1"}},
    {"EQTMultiCastAdd2", P::kNone, {" Enter valid Equity MultiCast IP 2"}},
    {"EQTUDPPort", P::kUdp,
     {"Equity UDP Port 1 not entered", "Equity UDP Port 1 cannot be zero", "Invalid Equity UDP Port 1"}},
    {"EQTUDPPort2", P::kUdp,
     {"Equity UDP Port 2 not entered", "Equity UDP Port 2 cannot be zero", "Invalid Equity UDP 2 Port"}},
    {"DERHOST1", P::kNone, {"Enter valid Production Derivative 1 IP Address"}},
    {"DERHOST2", P::kNone, {"Enter valid Production Derivative 2 IP Address"}},
    {"DERHOST3", P::kNone, {"Enter valid Disaster Recovery Derivative IP Address 1 "}},
    {"DERHOST4", P::kNone, {"Enter valid Disaster Recovery Derivative IP Address 2"}},
    {"DERPORT1", P::kTcp,
     {"Production Derivative Port 1 not entered", "Invalid Production Derivative TCP Port 1",
      "Production Derivative Port 1 cannot be zero"}},
    {"DERPORT2", P::kTcp,
     {"Production Derivative Port 2 not entered", "Invalid Production Derivative TCP Port 2",
      "Production Derivative Port 2 cannot be zero"}},
    {"DERPORT3", P::kTcp,
     {"Disaster Recovery Derivative Port 1 not entered", "Invalid Disaster Recovery Derivative TCP Port 1",
      "Disaster Recovery Derivative Port 1 cannot be zero"}},
    {"DERPORT4", P::kTcp,
     {"Disaster Recovery Derivative Port 2 not entered", "Invalid Disaster Recovery Derivative TCP Port 2",
      "Disaster Recovery Derivative Port 2 cannot be zero"}},
    {"DERMultiCastAdd", P::kNone, {"Enter valid Equity Derivative MultiCast IP"}},
    {"DERUDPPort", P::kUdp,
     {"UDP Port of Equity Derivative not entered", "UDP Port of Equity Derivative cannot be zero",
      "Invalid UDP Port of Equity Derivative"}},
    {"QELHOST1", P::kNone, {"Enter valid Production Currency 1 IP Address"}},
    {"QELHOST2", P::kNone, {"Enter valid Production Currency 2 IP Address"}},
    {"QELHOST3", P::kNone, {"Enter valid Disaster Recovery Currency 1 IP Address"}},
    {"QELHOST4", P::kNone, {"Enter valid Disaster Recovery Currency 2 IP Address"}},
    {"QELPORT1", P::kTcp,
     {"Production Currency Port 1 not entered", "Invalid Production Currency TCP Port 1",
      "Production Currency Port 1 cannot be zero"}},
    {"QELPORT2", P::kTcp,
     {"Production Currency Port 2 not entered", "Invalid Production Currency TCP Port 2",
      "Production Currency Port 2 cannot be zero"}},
    {"QELPORT3", P::kTcp,
     {"Disaster Recovery Currency Port 1 not entered", "Invalid Disaster Recovery Currency TCP Port 1",
      "Disaster Recovery Currency Port 1 cannot be zero"}},
    {"QELPORT4", P::kTcp,
     {"Disaster Recovery Currency Port 2 not entered", "Invalid Disaster Recovery Currency TCP Port 2",
      "Disaster Recovery Currency Port 2 cannot be zero"}},
    {"QELMultiCastAdd", P::kNone, {"Enter valid Currency Derivative MultiCast IP"}},
    {"QELUDPPort", P::kUdp,
     {"UDP Port of Currency Derivative not entered", "UDP Port of Currency Derivative cannot be zero",
      "Invalid UDP Port of Currency Derivative"}},
};
// Stops the build when a row is added or dropped, so that the count stated in the header is
// changed with it.
static_assert(std::size(kRows) == 36);

// The keys of the 36 check rows plus GAQPort, PrimaryYEMRA, SecondaryYEMRA and ExportPath, 40 in
// all. A new key belongs in kWriteOrder as well.
constexpr std::string_view kSiteKeys[] = {
    "EQTHOST1",        "EQTHOST2",   "EQTHOST3",   "EQTHOST4",        "EQTPORT1",   "EQTPORT2",     "EQTPORT3",
    "EQTPORT4",        "Primary",    "PortNo1",    "Secondary",       "PortNo2",    "EQTMultiCastAdd", "EQTUDPPort",
    "EQTMultiCastAdd2", "EQTUDPPort2", "DERHOST1", "DERHOST2",        "DERHOST3",   "DERHOST4",     "DERPORT1",
    "DERPORT2",        "DERPORT3",   "DERPORT4",   "DERMultiCastAdd", "DERUDPPort", "QELHOST1",     "QELHOST2",
    "QELHOST3",        "QELHOST4",   "QELPORT1",   "QELPORT2",        "QELPORT3",   "QELPORT4",     "QELMultiCastAdd",
    "QELUDPPort",      "GAQPort",    "PrimaryYEMRA", "SecondaryYEMRA", "ExportPath"};

// The 40 keys of kSiteKeys in another order, with TermId added as the fifth: 41 entries.
constexpr std::string_view kWriteOrder[] = {
    "Primary",         "Secondary",   "PortNo1",    "PortNo2",    "TermId",     "ExportPath",      "EQTPORT1",
    "EQTPORT2",        "EQTPORT3",    "EQTPORT4",   "EQTUDPPort", "EQTUDPPort2", "EQTHOST1",       "EQTHOST2",
    "EQTHOST3",        "EQTHOST4",    "EQTMultiCastAdd", "EQTMultiCastAdd2", "QELHOST1", "QELPORT1", "QELHOST2",
    "QELPORT2",        "QELHOST3",    "QELPORT3",   "QELHOST4",   "QELPORT4",   "QELMultiCastAdd", "QELUDPPort",
    "GAQPort",         "DERHOST1",    "DERPORT1",   "DERHOST2",   "DERPORT2",   "DERHOST3",        "DERPORT3",
    "DERHOST4",        "DERPORT4",    "DERMultiCastAdd", "DERUDPPort", "PrimaryYEMRA", "SecondaryYEMRA"};

// True for an empty text too, as all_of holds for an empty range. Only the space character counts,
// so a tab is not blank.
bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// An empty text is not a number here, and a sign or a space fails as well. The cast is needed
// because isdigit is undefined for negative char values.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

constexpr std::string_view kNoAddress = "0.0.0.0";

}  // namespace

// These spans view constant tables that live as long as the program, so a caller may keep them.
std::span<const SettingCheckRow> ConfigurationCheckRows() { return kRows; }
std::span<const std::string_view> SiteSettingKeys() { return kSiteKeys; }
std::span<const std::string_view> SiteSettingWriteOrder() { return kWriteOrder; }

// The two kinds test the same things in a different order, which shows when a text fails twice:
// "000" gives 1 for both kinds, as too short for TCP but as zero for UDP. "80" gives 1 for TCP and
// 2 for UDP.
std::optional<size_t> PortFault(std::string_view text, SettingPort kind) {
  if (Blank(text)) return 0;
  const bool tooShort = text.size() < 4;
  // atol gives 0 for text that does not start with a number, so "abcd" is reported as zero and not
  // as invalid.
  const bool zero = std::atol(std::string(text).c_str()) <= 0;
  if (kind == SettingPort::kTcp) {
    if (tooShort) return 1;
    if (zero) return 2;
  } else {
    if (zero) return 1;
    if (tooShort) return 2;
  }
  const size_t invalid = kind == SettingPort::kTcp ? 1 : 2;
  // Catches what the tests above let through: "12a4" reads as 12 but is not all digits, and
  // "65536" is above the port range. "65535" passes.
  if (!AllDigits(text) || text.size() > 5 || std::atol(std::string(text).c_str()) > 65535) return invalid;
  return std::nullopt;
}

// Returns the first fault, or nothing when the Save may go on. The callbacks run as their step is
// reached, so a later refusal does not take back what `stage` or `locationIdPassed` was already
// given.
std::optional<ConfigurationFault> CheckConfigurationSettings(
    const std::function<std::string(std::string_view)>& field, const ConfigurationUser& user,
    const std::function<void(std::string_view, std::string)>& stage,
    const std::function<void(const std::string&)>& locationIdPassed) {
  // Starts from the struct's defaults, caption "ERROR" with a beep; the terminal id checks change
  // these where they differ.
  const auto fault = [](std::string_view key, std::string_view text) {
    ConfigurationFault f;
    f.key = std::string(key);
    f.text = std::string(text);
    return f;
  };
  for (const SettingCheckRow& row : kRows) {
    const std::string text = field(row.key);
    if (row.port == SettingPort::kNone) {
      if (text == kNoAddress) return fault(row.key, row.messages[0]);
    } else if (const std::optional<size_t> message = PortFault(text, row.port)) {
      return fault(row.key, row.messages[*message]);
    }
  }
  const std::string term = field("TermId");
  // Must precede the search for a space: an id of spaces alone would otherwise get the other
  // message, and an empty one would pass.
  if (Blank(term)) {
    ConfigurationFault f = fault("TermId", "Term ID Cannot be blank");
    f.caption = "WARNING";
    return f;
  }
  if (term.find(' ') != std::string::npos) {
    ConfigurationFault f = fault("TermId", "Blank spaces not allowed in Term ID");
    f.caption = "WARNING";
    f.beep = false;
    return f;
  }
  if (term.find_first_of("<>") != std::string::npos) {
    ConfigurationFault f = fault("TermId", "Special Characters not Allowed in Term ID");
    f.beep = false;
    return f;
  }
  // Listed in PortFault's kUdp order (blank, zero, short or invalid), since the returned index
  // picks the text directly.
  static constexpr std::array<std::string_view, 3> kGaq = {" GAQ Port not entered", " GAQ Port cannot be zero",
                                                            "Invalid GAQ Port"};
  if (const std::optional<size_t> message = PortFault(field("GAQPort"), SettingPort::kUdp))
    return fault("GAQPort", kGaq[*message]);
  const std::string primary = field("PrimaryYEMRA"), secondary = field("SecondaryYEMRA");
  if (primary == kNoAddress && secondary == kNoAddress)
    return fault("PrimaryYEMRA", " Enter valid Local FTP / Exchange IP Address");
  if (primary == kNoAddress) stage("PrimaryYEMRA", "");
  if (secondary == kNoAddress) stage("SecondaryYEMRA", "");
  // Other users skip this block: their LOCID is neither read nor passed on.
  if (user.ordinaryTrader) {
    const std::string location = field("LOCID");
    if (location.size() != 16 || !AllDigits(location))
      return fault("LOCID", "Location ID should be 16 digit number.");
    locationIdPassed(location);
  }
  const std::string report = field("MARKET REPORT FRQUENCY");
  // Text without a leading number reads as 0 and is refused. The message speaks of the minimum,
  // but it is also shown above the maximum, for 100 say.
  const long frequency = std::atol(report.c_str());
  if (frequency < 1 || frequency > 99)
    return fault("MARKET REPORT FRQUENCY", "Minimum value for Market Report Frequency should be 1");
  return std::nullopt;
}

// Keeps the stored spelling, so "07" comes back as "07". An empty text, "0", "100" and "5 " all
// become "6".
std::string RepairedMarketReportFrequency(std::string_view stored) {
  if (!AllDigits(stored)) return "6";
  const long value = std::atol(std::string(stored).c_str());
  return value >= 1 && value <= 99 ? std::string(stored) : "6";
}

UpdateFrequency UpdateFrequencyOfEntry(int entry) {
  switch (entry) {
    case 1: return {"1", 180};
    case 2: return {"2", 100};
    // Entry 0 lands here, and so does any number outside the list, such as -1 for no selection.
    default: return {"0", 300};
  }
}
