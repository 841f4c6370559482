// The order entry settings without their window: the repairs made on
// reading (written back), the percentage checks, the fast check's texts in
// their order and the keys a save writes.
#include "workstation/admin/settings/order_entry_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/msgbox_script.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty text.
std::string SettingsFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Gives each test a user file and a trader's file in a private folder. Neither exists until a test
// writes it, so the tests also show which file a save creates.
class OrderEntrySettingsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kdp_order_entry_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "PROFILE");
    files_.userFile = (dir_ / "PROFILE" / "KDP.INI").string();
    files_.perTraderFile = (dir_ / "PROFILE" / "KDPPRO1001101.ini").string();
    // The refusals beep: their transcript goes to this test's folder.
    ::setenv("KDP_MSGBOX_LOG", (dir_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  void TearDown() override {
    ::unsetenv("KDP_MSGBOX_LOG");
    // The variable is dropped and the script reset before the folder is removed, so later tests in
    // this program do not log into it.
    platform::ResetMessageBoxScript();
    fs::remove_all(dir_);
  }
  // Opening the stream empties the file, so each call replaces the whole text. The temporary
  // stream closes at the end of the statement, and the settings code then finds everything
  // written.
  void User(const std::string& text) { std::ofstream(files_.userFile) << text; }
  void Trader(const std::string& text) { std::ofstream(files_.perTraderFile) << text; }

  fs::path dir_;
  OrderEntrySettingsFiles files_;
};

TEST_F(OrderEntrySettingsFilesTest, ReadingRepairsBadValuesAndWritesThemBack) {
  // Each bad value fails in its own way: the multiplier 0 is too small, the revealed quantity 5
  // lies under 10, the protection 120 lies over 99. "ioc", "c001" and "enter" differ from the
  // accepted form only in their case.
  User("[FOE Settings]\nQty Multiplier=0\nOrder Entry Type=Quick\nTouch Line Format=7\nFive Lakh Check=1\n"
       "Rev.Qty=5\nRetention Type=ioc\nClient Type=\nClient Id=c001\nMarket Protection=120\n"
       "Key Strokes=enter\nDefault Focus=Rate\n");
  // Bands 2 and 4 are good; the others are too large, zero and not a number.
  Trader("[OE Settings]\nDPR_1=20.00\nDPR_2=4.5\nDPR_3=0\nDPR_4=9.9\nDPR_5=abc\nDPRonFlag=0\n");
  const FastOrderEntrySettings s = ReadFastOrderEntrySettings(files_);
  EXPECT_EQ(s.quantityMultiplier, 1);
  EXPECT_EQ(s.orderEntryType, "Normal");
  EXPECT_EQ(s.touchLineFormat, "0");
  EXPECT_EQ(s.fiveLakhCheck, "1");
  EXPECT_EQ(s.revealedQty, "100.00");
  EXPECT_EQ(s.retentionType, "IOC");  // found without regard to case
  // The empty client type falls back to "CLIENT", while the client id is kept and only put in
  // capitals.
  EXPECT_EQ(s.clientType, "CLIENT");
  EXPECT_EQ(s.clientId, "C001");
  EXPECT_EQ(s.marketProtection, "1.0");
  EXPECT_EQ(s.keyStrokes, "Enter");
  EXPECT_EQ(s.defaultFocus, "Rate");
  // Each band has its own fallback: 5.0 for the first, 3.0 for the third and 1.0 for the fifth.
  // The good 4.5 and 9.9 stay as they were.
  EXPECT_EQ(s.reasonability, (std::array<std::string, 5>{"5.0", "4.5", "3.0", "9.9", "1.0"}));
  EXPECT_EQ(s.reasonabilityFlag, kReasonabilityAlertOn);
  const std::string user = SettingsFileText(files_.userFile);
  for (const char* repaired : {"Qty Multiplier=1", "Order Entry Type=Normal", "Rev.Qty=100.00", "Client Type=CLIENT",
                               "Market Protection=1.0"})
    EXPECT_TRUE(Holds(user, repaired)) << repaired << " in\n" << user;
  EXPECT_TRUE(Holds(user, "Retention Type=ioc"));  // found: left as stored
  const std::string trader = SettingsFileText(files_.perTraderFile);
  // DPR_2 needed no repair and is looked for to show that rewriting its neighbours leaves it
  // alone.
  for (const char* repaired : {"DPR_1=5.0", "DPR_3=3.0", "DPR_5=1.0", "DPR_2=4.5"}) EXPECT_TRUE(Holds(trader, repaired)) << repaired;
}

TEST_F(OrderEntrySettingsFilesTest, AlertSwitchReadsOnWhenMissingEmptyOrZero) {
  const struct {
    const char* file;
    // 33 means the alert is on and 44 that it is off. Only an explicit 44 turns it off here; a
    // missing, empty or zero entry reads as 33.
    int16_t flag;
  } cases[] = {{"[OE Settings]\n", 33}, {"[OE Settings]\nDPRonFlag=\n", 33}, {"[OE Settings]\nDPRonFlag=0\n", 33},
               {"[OE Settings]\nDPRonFlag=44\n", 44}, {"[OE Settings]\nDPRonFlag=33\n", 33}};
  for (const auto& c : cases) {
    Trader(c.file);
    // A new object for each case, so the flag cannot be left over from the one before.
    FastOrderEntrySettings s;
    ReadPriceReasonabilityRanges(files_.perTraderFile, s);
    EXPECT_EQ(s.reasonabilityFlag, c.flag) << c.file;
  }
}

TEST_F(OrderEntrySettingsFilesTest, SaveWritesTheFastKeysToTheUserFileAndTheProtectionToTheTradersFile) {
  // Fields not set below keep their defaults, which the save must write too, for example the
  // retention type EOS and the revealed quantity 100.00.
  FastOrderEntrySettings s;
  s.orderEntryType = "Fast";
  s.clientId = "C001";
  s.marketProtection = "2.5";
  s.reasonability = {"5.0", "4.0", "3.0", "2.0", "1.5"};
  s.reasonabilityFlag = 44;
  s.quantityMultiplier = 3;
  ASSERT_TRUE(WriteFastOrderEntrySettings(files_, s, true));
  // Compared as a whole and not searched, so an extra key, another order or a protection that
  // strays into the user file fails the test.
  EXPECT_EQ(SettingsFileText(files_.userFile),
            "[FOE Settings]\nClient Type=CLIENT\nClient Id=C001\nOrder Entry Type=Fast\nRetention Type=EOS\n"
            "Rev.Qty=100.00\nKey Strokes=Enter + Ctrl\nDefault Focus=Scrip Id\nFive Lakh Check=0\n"
            "Touch Line Format=0\nQty Multiplier=3\n");
  EXPECT_EQ(SettingsFileText(files_.perTraderFile),
            "[OE Settings]\nMarket Protection=2.5\nDPR_1=5.0\nDPR_2=4.0\nDPR_3=3.0\nDPR_4=2.0\nDPR_5=1.5\nDPRonFlag=44\n");
  // Not logged on: neither the protection nor the bands.
  fs::remove(files_.perTraderFile);
  // The trader's file was just removed, so if the logged-off save wrote anything to it, the file
  // would be there again.
  ASSERT_TRUE(WriteFastOrderEntrySettings(files_, s, false));
  EXPECT_FALSE(fs::exists(files_.perTraderFile));
  // A member or trader id of 0 keeps the protection in the user file.
  files_.memberOrTraderZero = true;
  // The flag sends the protection to the user file, where it stands in [OE Settings] beside the
  // fast keys' own section.
  ASSERT_TRUE(WriteNormalOrderEntrySettings(files_, s));
  EXPECT_TRUE(Holds(SettingsFileText(files_.userFile), "[OE Settings]\nMarket Protection=2.5\n"));
  // A failed write is told.
  files_.userFile = (dir_ / "missing" / "KDP.INI").string();
  EXPECT_FALSE(WriteFastOrderEntrySettings(files_, s, false));
}

TEST(OrderEntrySettingsChecks, PercentageTexts) {
  const struct {
    const char* text;
    // One text, two rules. A revealed quantity runs from 10 to 100 with up to two decimals; a
    // reasonability percentage lies above 0 and below 10 with at most one. So "10" passes only the
    // first and "9.9" only the second, while "1.25" fails both.
    bool revealed, reasonability;
  } cases[] = {{"5", false, true},    {"10", true, false},    {"100.00", true, false}, {"100.001", false, false},
               {"1a", false, false},  {" 50 ", true, false},  {"9.9", false, true},    {"0", false, false},
               {"0.0", false, false}, {"1.25", false, false}, {"", false, false},      {"5.", false, true},
               {"1..", false, false}};
  for (const auto& c : cases) {
    // ValidateReasonabilityPercentText trims its argument in place, so each check gets a copy of
    // its own.
    std::string revealed = c.text, band = c.text;
    EXPECT_EQ(ValidateRevealedQtyText(revealed), c.revealed) << '"' << c.text << '"';
    EXPECT_EQ(ValidateReasonabilityPercentText(band), c.reasonability) << '"' << c.text << '"';
  }
  std::string trimmed = "  7.5 ";
  EXPECT_TRUE(ValidateReasonabilityPercentText(trimmed));
  EXPECT_EQ(trimmed, "7.5");
}

TEST(OrderEntrySettingsChecks, MarketProtectionEntry) {
  const struct {
    const char* text;
    // Null means that the entry is accepted. 99 is the highest accepted value, zero is allowed, a
    // space inside the number is reported as blank, and a minus sign counts as an illegal
    // character.
    const char* fault;
  } cases[] = {{"99", nullptr},
               {"2.5", nullptr},
               {"0.0", nullptr},
               {"99.5", "MProt % can not be greater than 99.00 %"},
               {"1.25", "MProt % more than 1 decimal places!"},
               {"", "MProt %: Cannot be blank"},
               {"1 2", "MProt %: Cannot be blank"},
               {"   ", "MProt %: Cannot be blank"},
               {"a1", "MProt %: Illegal characters"},
               {"-1", "MProt %: Illegal characters"}};
  for (const auto& c : cases) {
    const std::optional<std::string> fault = MarketProtectionEntryFault(c.text);
    // Null is turned into an empty text, because a string cannot be compared with a null pointer.
    EXPECT_EQ(fault.value_or(""), c.fault ? c.fault : "") << '"' << c.text << '"';
  }
}

TEST(OrderEntrySettingsChecks, FastCheckReportsTheFirstFaultInItsOrder) {
  const FastEntryFields good{"Fast", "2", "50.5", "IOC", "2.5", "CLIENT", "C001", "Enter", "Rate"};
  // Copies the good fields and changes one of them, so each case holds a single fault and its
  // message names the check that found it.
  auto with = [&](auto change) {
    FastEntryFields f = good;
    change(f);
    return f;
  };
  // The protection 99.5 appears twice, since it is refused only while logged on. The last client
  // id has 12 characters, one over the limit of 11.
  const struct {
    FastEntryFields fields;
    bool loggedOn;
    const char* text;
  } cases[] = {
      {with([](FastEntryFields& f) { f.quantityMultiplier = "1a"; }), true, "Quantity Multiplier : Illegal characters"},
      {with([](FastEntryFields& f) { f.quantityMultiplier = ""; }), true, "Quantity Multiplier : Invalid Qty"},
      {with([](FastEntryFields& f) { f.quantityMultiplier = "0"; }), true, "Quantity Multiplier : Invalid Qty - too small"},
      {with([](FastEntryFields& f) { f.revealedQty = "5%"; }), true, "Reavealed Qty % : Illegal characters"},
      {with([](FastEntryFields& f) { f.revealedQty = "50.125"; }), true, "Reavealed Qty % more than 2 decimal places!"},
      {with([](FastEntryFields& f) { f.revealedQty = "5"; }), true,
       "Invalid Revealed Quantity %.It should have value in between 10.00 % to 100.00 %"},
      {with([](FastEntryFields& f) { f.marketProtection = "99.5"; }), true, "MProt % can not be greater than 99.00 %"},
      {with([](FastEntryFields& f) { f.marketProtection = "99.5"; }), false, nullptr},  // not checked logged off
      {with([](FastEntryFields& f) { f.clientId = " "; }), true, "No ClientId entered Or Invalid Client ID"},
      {with([](FastEntryFields& f) { f.clientId = "C0 1"; }), true, "No ClientId entered Or Invalid Client ID"},
      {with([](FastEntryFields& f) { f.clientId = "C0123456789A"; }), true, "ClientId should not be more than 11 characters"},
      {good, true, nullptr},
  };
  for (const auto& c : cases) {
    // Receives the values the check takes over from the fields; new for each case, so nothing
    // carries over.
    FastOrderEntrySettings edit;
    const std::optional<FastEntryFault> fault = CheckFastEntryFields(c.fields, c.loggedOn, edit);
    EXPECT_EQ(fault ? fault->text : "", c.text ? c.text : "") << c.fields.quantityMultiplier << " / " << c.fields.clientId;
  }
  FastOrderEntrySettings edit;
  // Besides passing, the check has to fill the edit copy: the text "2" becomes the number 2, and
  // the percentages stay texts.
  ASSERT_FALSE(CheckFastEntryFields(good, true, edit));
  EXPECT_EQ(edit.quantityMultiplier, 2);
  EXPECT_EQ(edit.revealedQty, "50.5");
  EXPECT_EQ(edit.retentionType, "IOC");
  EXPECT_EQ(edit.marketProtection, "2.5");
  EXPECT_EQ(edit.orderEntryType, "Fast");
}

}  // namespace
