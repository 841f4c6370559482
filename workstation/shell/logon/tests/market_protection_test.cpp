// The market protection setting read after the log-on: the per-trader file's
// value, its check, and the defaults written back.
#include <string>

#include "platform/files/profile.h"
#include "workstation/shell/logon/market_protection.h"
#include "workstation/shell/logon/tests/logon_fixture.h"

namespace logontest {
namespace {

// Checks the percent rule by itself, then the loading of the setting from a per-trader file. The
// loading test rebuilds both files for each case, calls LoadMarketProtectionSetting and compares
// what was shown, kept in memory and written back.
struct PercentCase {
  const char* text;
  bool ok;
  const char* trimmed;
};

TEST(MarketProtection, PercentCheck) {
  const PercentCase cases[] = {{"2.5", true, "2.5"},  {"  2.5  ", true, "2.5"}, {"", true, ""},
                               {"99", true, "99"},    {"99.00", true, "99.00"}, {"99.01", false, "99.01"},
                               {"150", false, "150"}, {"1.234", false, "1.234"}, {"1,5", false, "1,5"},
                               {"-1", false, "-1"},   {" . ", true, "."}};
  for (const PercentCase& c : cases) {
    // The check trims its argument in place, so it gets a copy. Refused text is passed back as
    // well: "99.01" is over the limit of 99 and "1.234" has too many decimals, yet both come back
    // unchanged.
    std::string text = c.text;
    EXPECT_EQ(ValidatePercentText(text), c.ok) << c.text;
    EXPECT_EQ(text, c.trimmed);
  }
}

struct FileCase {
  const char* perTraderFile;  // contents, or nullptr for no file
  std::string shown;          // the order windows' text, empty when not shown
  float value;
  std::string userFileValue;
  std::string perTraderValue;
};

TEST_F(LogonTest, MarketProtectionFromThePerTraderFile) {
  HostLink().memberId = 1001;
  HostLink().traderId = 21;
  // The name joins the member id and the trader id padded to three digits: 1001 and 21 give
  // 1001021.
  const std::filesystem::path file = folder_ / "PROFILE" / "KDPPRO1001021.ini";
  const FileCase cases[] = {
      {"[OE Settings]\nMarket Protection=150\n", "1.00", 1.0f, "1.0", "1.00"},
      {"[OE Settings]\nMarket Protection= 2.5 \n", "2.5", 2.5f, "<none>", "2.5"},
      {"[OE Settings]\n", "1.00", 1.0f, "", "1.00"},
      {nullptr, "", 1.0f, "1.0", "1.0"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.perTraderFile ? c.perTraderFile : "no file");
    // Loading writes defaults back, so both files are renewed or a case would read what the one
    // before it stored.
    std::filesystem::remove(file);
    WriteFile(folder_ / "PROFILE" / "KDP.INI", "[Login Settings]\nMEMBERID=1001\n");
    if (c.perTraderFile) WriteFile(file, c.perTraderFile);
    std::string shown;
    Logon().hooks.showMarketProtection = [&](std::string_view text) { shown = text; };
    // Zero is no expected result, so a load that left the value alone would fail.
    Logon().marketProtection.value = 0.0f;
    LoadMarketProtectionSetting();
    EXPECT_EQ(shown, c.shown);
    EXPECT_FLOAT_EQ(Logon().marketProtection.value, c.value);
    EXPECT_EQ(Logon().marketProtection.perTraderFile, file.string());
    EXPECT_EQ(UserValue("FOE Settings", "Market Protection"), c.userFileValue);
    char stored[16] = {};
    platform::GetPrivateProfileString("OE Settings", "Market Protection", "<none>", stored, sizeof stored,
                                      file.c_str());
    EXPECT_EQ(std::string(stored), c.perTraderValue);
  }
}

}  // namespace
}  // namespace logontest
