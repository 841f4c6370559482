/*
 * Checks how the gateway's settings are read from the ini files, turned into the record for the
 * workstation and saved again. Small decoders are tested on plain values, while loading and saving
 * run against files written into a temporary installation. The host lists and terminal id are
 * loaded into one settings object, which then feeds the configuration record. The dialog's values
 * take a separate path through gaq.ini, where each save is read back and compared.
 */
#include <gtest/gtest.h>

#include "gaqd/app/gateway_settings.h"
#include "gaqd_test_support.h"

namespace {

TEST(GaqdSettings, AuctionHostChoiceFollowsTheHundredsDigit) {
  // The digit is port / 100 % 10: 10950 gives 9 and choice 3, 10500 gives 5 and choice 2, 10100
  // gives 1 and choice 0.
  const std::pair<int32_t, int16_t> cases[] = {{10950, 3}, {10500, 2}, {10100, 0}, {900, 3}, {0, 0}};
  for (auto [port, choice] : cases) EXPECT_EQ(AuctionHostChoiceFor(port), choice) << port;
}

TEST(GaqdSettings, TerminalIdLetters) {
  struct Case {
    const char* letters;
    int32_t value;
    bool valid;
  };
  const Case cases[] = {
      {"BBC", 123, true},    // base 1; then 1+1, 1+2
      {"JAB", 990, true},    // base 9; 9+0, (9+1) mod 10
      {"AAAAA", 0, true},
      {"BBx", 12, false},    // an unknown letter: the digits so far count
      {"0", 0, false},       // the default when the key is missing
      {"", 0, false},
  };
  for (const Case& c : cases) {
    const DecodedTerminalId d = DecodeTerminalId(c.letters);
    EXPECT_EQ(d.value, c.value) << c.letters;
    EXPECT_EQ(d.valid, c.valid) << c.letters;
  }
  // Encoding and decoding must cancel out, for 0 and single digits as well as for long ids.
  for (int32_t id : {0, 7, 1001, 12345678, 918273}) {
    const DecodedTerminalId d = DecodeTerminalId(EncodeTerminalId(id));
    EXPECT_TRUE(d.valid) << id;
    EXPECT_EQ(d.value, id);
  }
}

// The framework makes a new fixture object for each test, so files written by one test are not
// there for the next.
class GaqdSettingsFiles : public ::testing::Test {
 protected:
  gaqdtest::TempInstallation install;
};

TEST_F(GaqdSettingsFiles, ReadsHostListsAndTheTerminalId) {
  install.Write("PROFILE/KDP.INI", "[RSC]\nTermId=BBC\n");
  install.Write("Narv.ini",
                "[RSC]\nPrimary=10.1.1.1\nSecondary=10.1.1.2\nPortNo1=9001\nPortNo2=abc\nEQTHOST1=127.0.0.1\n"
                "EQTPORT1=10950\nEQTHOST2=127.0.0.2\nEQTPORT2=10951\nDERHOST3=h3\nQELPORT4=7777\n"
                "EQTHOST4=a.name.that.is.longer.than.twenty\n");
  GatewaySiteSettings s;
  SettingsFailure failure;
  ASSERT_TRUE(LoadHostLists(s, failure)) << failure.text;
  EXPECT_EQ(s.primary, "10.1.1.1");
  EXPECT_EQ(s.secondary, "10.1.1.2");
  EXPECT_EQ(s.portNo1, 9001);
  // A port that is not a number reads as 0 and does not fail the load.
  EXPECT_EQ(s.portNo2, 0);
  EXPECT_EQ(s.equityHosts[0].host, "127.0.0.1");
  EXPECT_EQ(s.equityHosts[0].port, 10950);
  EXPECT_EQ(s.derivativeHosts[2].host, "h3");
  EXPECT_EQ(s.derivativeHosts[0].host, "0");
  // Keys count from 1 and the arrays from 0, so QELPORT4 lands in entry 3.
  EXPECT_EQ(s.currencyHosts[3].port, 7777);
  EXPECT_EQ(s.equityHosts[3].host, "0");  // refused: too long for the record
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.terminalId, 123);
  // Port 10950 of the first equity host has hundreds digit 9, hence choice 3.
  EXPECT_EQ(s.auctionHostChoice, 3);

  ConfigParamInputs inputs;
  inputs.hour = 9;
  inputs.minute = 15;
  inputs.second = 30;
  inputs.millisecond = 250;
  inputs.optimizedMode = true;
  inputs.hostIpText = "192.168.1.9";
  inputs.hostMacText = "0a1b2c3d4e5f";
  const ConfigParamRecord r = BuildConfigParam(s, inputs);
  const std::vector<uint8_t> v(r.begin(), r.end());
  EXPECT_EQ(gaqdtest::WordAt(v, 0), -2);
  // The length without the 8-byte head: the record ends at 344, just after the terminal id at 340.
  EXPECT_EQ(gaqdtest::WordAt(v, 4), 336);
  EXPECT_EQ(gaqdtest::WordAt(v, 8), -902);
  EXPECT_EQ(gaqdtest::WordAt(v, 12), 6800);
  EXPECT_EQ(v[16], 9);
  EXPECT_EQ(v[18], 30);
  EXPECT_EQ(v[19], 'Y');
  EXPECT_EQ(protocol::LoadLe16(v.data() + 20), 250);
  EXPECT_EQ(gaqdtest::WordAt(v, 32), 9001);
  EXPECT_EQ(gaqdtest::TextAt(v, 44, 20), "10.1.1.1");
  EXPECT_EQ(gaqdtest::TextAt(v, 64, 20), "10.1.1.2");
  EXPECT_EQ(gaqdtest::TextAt(v, 160, 20), "127.0.0.1");
  EXPECT_EQ(gaqdtest::WordAt(v, 180), 10950);
  EXPECT_EQ(gaqdtest::TextAt(v, 184, 20), "127.0.0.2");
  EXPECT_EQ(gaqdtest::WordAt(v, 204), 10951);
  EXPECT_EQ(gaqdtest::TextAt(v, 256, 40), "192.168.1.9");
  EXPECT_EQ(gaqdtest::TextAt(v, 296, 40), "0a1b2c3d4e5f");
  EXPECT_EQ(gaqdtest::WordAt(v, 336), 1);
  EXPECT_EQ(gaqdtest::WordAt(v, 340), 123);
}

// KDP.INI is looked for first, so narv.ini is reported only once the other exists. An empty [RSC]
// section is enough to get past the first check.
TEST_F(GaqdSettingsFiles, MissingFilesEndTheStart) {
  GatewaySiteSettings s;
  SettingsFailure failure;
  EXPECT_FALSE(LoadHostLists(s, failure));
  EXPECT_EQ(failure.caption, "! File Error !");
  EXPECT_EQ(failure.text, "KDP.INI File not found");
  install.Write("PROFILE/KDP.INI", "[RSC]\n");
  EXPECT_FALSE(LoadHostLists(s, failure));
  EXPECT_EQ(failure.text, "narv.ini File not found");
}

TEST_F(GaqdSettingsFiles, TheSettingsDialogSavesEveryKeyAndTellsAChange) {
  // No gaq.ini yet: every value reads "<none>".
  GaqIniValues saved = ReadGaqIni();
  ASSERT_EQ(saved.size(), 22u);
  for (const std::string& v : saved) EXPECT_EQ(v, "<none>");
  install.Write("gaq.ini", "[RSC]\nQELHOSTALT=10.0.0.1\nGAQ_STATE=13\nUDPADDR=a-value-longer-than-its-room\n");
  saved = ReadGaqIni();
  // Values are held by position: 10 is UDPADDR, 15 QELHOSTALT and 21 GAQ_STATE.
  EXPECT_EQ(saved[15], "10.0.0.1");
  EXPECT_EQ(saved[10], "a-value-longer-than-its-room");  // read whole
  EXPECT_EQ(HostModeWordFromState(saved[21]), 257);

  // Only the mode changed: every key is written, no restart message.
  EXPECT_FALSE(SaveGaqIni(saved, saved, 256));
  GaqIniValues now = ReadGaqIni();
  EXPECT_EQ(now[21], "12");
  EXPECT_EQ(now[10], "a-value-longer-than-its-room");
  EXPECT_EQ(now[0], "<none>");
  // A changed alternate host: the restart message.
  GaqIniValues edited = now;
  edited[15] = "10.0.0.9";
  // Mode word 1 is stored as "11", a '1' followed by the mode's letter.
  EXPECT_TRUE(SaveGaqIni(edited, now, 1));
  EXPECT_EQ(ReadGaqIni()[15], "10.0.0.9");
  EXPECT_EQ(ReadGaqIni()[21], "11");

  EXPECT_TRUE(BackupGatewaySettings());
  EXPECT_EQ(install.Read("gaq.old"), install.Read("gaq.ini"));
}

TEST(GaqdSettings, HostModeWords) {
  EXPECT_EQ(HostModeWordFromState("02"), 256);
  EXPECT_EQ(HostModeWordFromState("x3"), 257);
  // Without a second character the word falls back to 1, just as the unknown word 99 falls back to
  // letter '1' below.
  EXPECT_EQ(HostModeWordFromState("0"), 1);
  EXPECT_EQ(HostModeLetter(1), '1');
  EXPECT_EQ(HostModeLetter(256), '2');
  EXPECT_EQ(HostModeLetter(257), '3');
  EXPECT_EQ(HostModeLetter(99), '1');
}

}  // namespace
