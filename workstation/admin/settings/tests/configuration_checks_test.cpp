// The Save check of "Configuration Settings": its 36 rows in order, the port
// checks (with the refusal of ports no reader takes), the term id, the
// download servers, the location id and the market report frequency.
#include "workstation/admin/settings/configuration_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A complete set of field texts that passes the check, plus a record of what the check staged and
// which location id it handed on. Tests spoil one text and call Check(), so a reported fault can
// only come from that change.
struct Fields {
  std::map<std::string, std::string, std::less<>> text;
  std::map<std::string, std::string, std::less<>> staged;
  std::string locationWritten;
  bool ordinary = true;

  Fields() {
    // The table rows are filled first: an address for rows without a port kind, 6001 for the port
    // rows. The assignments below add the fields that have checks of their own.
    for (const SettingCheckRow& row : ConfigurationCheckRows())
      text[std::string(row.key)] = row.port == SettingPort::kNone ? "10.0.0.1" : "6001";
    text["TermId"] = "TERM01";
    text["GAQPort"] = "7001";
    text["PrimaryYEMRA"] = "10.0.0.9";
    text["SecondaryYEMRA"] = "0.0.0.0";
    text["LOCID"] = "1234567890123456";
    text["MARKET REPORT FRQUENCY"] = "6";
  }
  // Runs the real check with the maps in place of the window. A key that was never filled reads as
  // an empty text, because operator[] inserts one, so a check that asks for a new key sees it as
  // blank.
  std::optional<ConfigurationFault> Check() {
    return CheckConfigurationSettings(
        [this](std::string_view key) { return text[std::string(key)]; }, ConfigurationUser{ordinary},
        [this](std::string_view key, std::string value) { staged[std::string(key)] = value; },
        [this](const std::string& location) { locationWritten = location; });
  }
};

TEST(ConfigurationChecks, PortsRunTheirChecksInTheirOrderAndRefuseWhatNoReaderTakes) {
  const struct {
    const char* text;
    // The two kinds number their messages differently: for TCP 1 is an invalid port and 2 a zero
    // port, for UDP it is the other way round. So "0000" expects 2 and 1, "12ab" expects 1 and 2,
    // while a blank text is 0 for both.
    int tcp, udp;  // message index, -1 passes
  } cases[] = {{"", 0, 0},          {"   ", 0, 0},     {"999", 1, 2},   {"0000", 2, 1},    {"<none>", 2, 1},
               {"12ab", 1, 2},      {"70000", 1, 2},   {"65535", -1, -1}, {"6001", -1, -1}, {"123456", 1, 2}};
  for (const auto& c : cases) {
    const auto tcp = PortFault(c.text, SettingPort::kTcp), udp = PortFault(c.text, SettingPort::kUdp);
    // PortFault returns an empty optional for a good port, which is turned into -1 to compare with
    // the table.
    EXPECT_EQ(tcp ? int(*tcp) : -1, c.tcp) << c.text;
    EXPECT_EQ(udp ? int(*udp) : -1, c.udp) << c.text;
  }
}

TEST(ConfigurationChecks, EachOfTheThirtySixRowsFailsWithItsOwnMessageInTableOrder) {
  ASSERT_EQ(ConfigurationCheckRows().size(), 36u);
  // The untouched fields must pass, or the faults found in the loop would prove nothing about the
  // row being broken.
  EXPECT_FALSE(Fields().Check().has_value());
  for (const SettingCheckRow& row : ConfigurationCheckRows()) {
    Fields f;
    f.text[std::string(row.key)] = row.port == SettingPort::kNone ? "0.0.0.0" : "";
    // A later row broken too: the earlier one is reported.
    f.text["QELUDPPort"] = row.key == "QELUDPPort" ? "" : "0";
    const auto fault = f.Check();
    ASSERT_TRUE(fault.has_value()) << row.key;
    // Every pass of the loop also breaks QELUDPPort, so the reported key proves the order. This
    // holds only while QELUDPPort is the last row: a row placed after it would see QELUDPPort
    // reported instead.
    EXPECT_EQ(fault->key, row.key);
    EXPECT_EQ(fault->text, row.messages[0]);
    EXPECT_EQ(fault->caption, "ERROR");
  }
  Fields f;
  f.text["EQTPORT2"] = "0000";
  EXPECT_EQ(f.Check()->text, "Equity  Production Port 2 cannot be zero");
  // The TCP port is made good again first, otherwise its fault could be reported before the UDP
  // port is reached.
  f.text["EQTPORT2"] = "6001";
  f.text["EQTUDPPort2"] = "12ab";
  EXPECT_EQ(f.Check()->text, "Invalid Equity UDP 2 Port");
}

TEST(ConfigurationChecks, TermIdGaqPortDownloadServersLocationAndReportFrequency) {
  const struct {
    const char* key;
    const char* value;
    const char* text;  // "" passes
    const char* caption;
    bool beep;
  } cases[] = {
      {"TermId", "  ", "Term ID Cannot be blank", "WARNING", true},
      {"TermId", "TERM 01", "Blank spaces not allowed in Term ID", "WARNING", false},
      {"TermId", "TERM<1", "Special Characters not Allowed in Term ID", "ERROR", false},
      {"GAQPort", "", " GAQ Port not entered", "ERROR", true},
      {"GAQPort", "0000", " GAQ Port cannot be zero", "ERROR", true},
      {"GAQPort", "700", "Invalid GAQ Port", "ERROR", true},
      {"PrimaryYEMRA", "0.0.0.0", " Enter valid Local FTP / Exchange IP Address", "ERROR", true},
      {"LOCID", "123456789012345", "Location ID should be 16 digit number.", "ERROR", true},
      {"LOCID", "12345678901234a6", "Location ID should be 16 digit number.", "ERROR", true},
      {"MARKET REPORT FRQUENCY", "0", "Minimum value for Market Report Frequency should be 1", "ERROR", true},
      {"MARKET REPORT FRQUENCY", "", "Minimum value for Market Report Frequency should be 1", "ERROR", true},
      {"MARKET REPORT FRQUENCY", "99", "", "", true},
  };
  for (const auto& c : cases) {
    // Fresh fields for each case, so a value spoiled earlier cannot hide the one under test.
    Fields f;
    f.text[c.key] = c.value;
    const auto fault = f.Check();
    // An empty expected text marks a value that must pass; its caption and beep are not compared.
    if (!*c.text) {
      EXPECT_FALSE(fault.has_value()) << c.key << " " << c.value;
      continue;
    }
    ASSERT_TRUE(fault.has_value()) << c.key << " " << c.value;
    EXPECT_EQ(fault->text, c.text);
    EXPECT_EQ(fault->caption, c.caption);
    EXPECT_EQ(fault->beep, c.beep);
    EXPECT_EQ(fault->key, c.key);
  }
  // Only the secondary download address missing: staged empty. The location id
  // is handed on as soon as its own check passes, before the report frequency.
  Fields f;
  // A report frequency of 0 makes the check fail after the location id has passed, which shows
  // that the id is handed on even when the check as a whole is refused.
  f.text["MARKET REPORT FRQUENCY"] = "0";
  ASSERT_TRUE(f.Check().has_value());
  EXPECT_EQ(f.staged["SecondaryYEMRA"], "");
  EXPECT_EQ(f.staged.count("PrimaryYEMRA"), 0u);
  EXPECT_EQ(f.locationWritten, "1234567890123456");
  // An administrator saves without a location id.
  Fields admin;
  // With ordinary false the blank location id is accepted, and nothing is handed on for it.
  admin.ordinary = false;
  admin.text["LOCID"] = "";
  EXPECT_FALSE(admin.Check().has_value());
  EXPECT_EQ(admin.locationWritten, "");
}

TEST(ConfigurationChecks, StoredReportFrequencyRepairsAndUpdateFrequencyEntries) {
  // Stored values outside 1 to 99, or not made of digits, fall back to "6". The Save check accepts
  // 99, and 100 is the first value above the range.
  for (const char* bad : {"0", "100", "1a", ""}) EXPECT_EQ(RepairedMarketReportFrequency(bad), "6") << bad;
  EXPECT_EQ(RepairedMarketReportFrequency("12"), "12");
  EXPECT_EQ(UpdateFrequencyOfEntry(0).periodMs, 300u);
  EXPECT_STREQ(UpdateFrequencyOfEntry(1).stored, "1");
  EXPECT_EQ(UpdateFrequencyOfEntry(1).periodMs, 180u);
  EXPECT_STREQ(UpdateFrequencyOfEntry(2).stored, "2");
  EXPECT_EQ(UpdateFrequencyOfEntry(2).periodMs, 100u);
  // An entry of -1, which a list without a selection gives, is treated like entry 0 and yields 300
  // ms.
  EXPECT_EQ(UpdateFrequencyOfEntry(-1).periodMs, 300u);
}

}  // namespace
