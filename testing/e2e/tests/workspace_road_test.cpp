// The saved workspace and the lending program with every real program. The
// sample trader opens the market watch (1405), the order entry (1406) with
// its keep box 2303 ticked and client CL01, the time and sale (8085) at
// "High" and the trades window (1418), and saves the workspace (9005): the
// file holds the four windows' pairs and the kept client. A fresh kdp logs
// on and reopens the four, the trades window through the restore thread; the
// order entry keeps its client with its box, the time and sale stays at
// "High", the caption is the market's again and 8090 and 9005 are enabled.
// With COLLADDITION set to "1" by hand (1444 is disabled outside category
// 15, so nothing acknowledges) the caption shows " Please wait...Loading
// Workspace" until the restore gives the window up and logs it.
// 8030 starts the lending stub minimised: AM_SLB_OPEN, WM_SHOWWINDOW and
// AM_SLB_DETAILS, then AM_SLB_LOGGED_ON; the block has the ids and no
// password byte, the one-time hand-over matches; a second 8030 starts nothing
// new; kdp's close tells the program to close first. In the last session a
// password change brings AM_SLB_PASSWORD_CHANGED twice, the new password in
// the hand-over, and a close answered No has told the program to close while
// kdp goes on. The message of the day comes once per restore. A trader
// without the lending right starts nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace workspace_road {
namespace {

namespace fs = std::filesystem;
using platform::InspectRecord;

constexpr int kTouchlineCommand = 1405, kOrderEntryCommand = 1406, kTimeAndSaleCommand = 8085, kTradesCommand = 1418;
constexpr int kSaveWorkspaceButton = 9005, kLendingCommand = 8030, kHigh = 8093;
constexpr int kKeepClientBox = 2303, kClientField = 207;
constexpr int kLogonDetailsOk = 424;  // its OK loads the workspace of a category-0 trader
constexpr const char* kLoading = " Please wait...Loading Workspace";
constexpr int kSaveWorkspaceItem = 8090, kShowLogonBox = 102, kChangePasswordButton = 155;
constexpr const char* kChangeBox = "Change Logon Password";  // the box the log-on box opens
constexpr int kChangeOld = 153, kChangeNew = 156, kChangeAgain = 157, kChangeReply = 77, kChange = 158;
constexpr const char* kNewPassword = "Kdp@2027";
constexpr const char* kMessageOfTheDay = "template=\"MSGOFTHEDAY\" opened";
// The message of the day answered as its OK would; the one close the road makes
// itself answered No (the road's ends close without asking).
constexpr const char* kBoxes =
    "dialog \"!! Message !!\" -> 9123\n"
    "\"NARV\" \"Are you sure you want to logoff?\" -> NO once\n";

// The top-level window of a template in a dump, and a control or menu item below it.
struct Screen {
  std::vector<InspectRecord> records;
  int Window(const std::string& name) const {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].kind == "window" && records[i].Field("template") == name) return int(i);
    return -1;
  }
  bool Visible(const std::string& name) const {
    const int at = Window(name);
    return at >= 0 && records[size_t(at)].Field("visible") == "1";
  }
  const InspectRecord* Below(const std::string& name, const std::string& kind, const std::string& id) const {
    const int at = Window(name);
    if (at < 0) return nullptr;
    for (size_t i = size_t(at) + 1; i < records.size() && records[i].depth > records[size_t(at)].depth; ++i)
      if (records[i].kind == kind && records[i].Field("id") == id) return &records[i];
    return nullptr;
  }
  // "TEMPLATE:visible" of the top-level windows, for a failure's message.
  std::string Windows() const {
    std::string list;
    for (const InspectRecord& r : records)
      if (r.kind == "window" && r.depth == 0) list += r.Field("template") + ":" + r.Field("visible") + " ";
    return list;
  }
  // A system menu item's flags of the top-level window whose template (or class) is `name`; "" when none.
  std::string SystemMenuFlags(const std::string& name, int id) const {
    for (size_t at = 0; at < records.size(); ++at) {
      const InspectRecord& w = records[at];
      if (w.kind != "window" || w.depth != 0 || (w.Field("template") != name && w.Field("class") != name)) continue;
      for (size_t i = at + 1; i < records.size() && records[i].depth > w.depth; ++i)
        if (records[i].kind == "sysmenu" && records[i].Field("id") == std::to_string(id)) return records[i].Field("flags");
    }
    return "";
  }
  std::string Caption(const std::string& name) const {
    const int at = Window(name);
    return at < 0 ? "" : records[size_t(at)].Field("text");
  }
};

std::string Transcript(const e2e::RoadRun& run) { return e2e::ReadText(run.Staged().transcript); }

fs::path WorkspaceFile(const e2e::RoadRun& run) { return run.Staged().folder / "PROFILE" / "Wrkspc1001_101.ini"; }

// The 43 pairs with the market watch (0), order entry (10), time and sale (21) and trades (38) shown.
std::string SavedPairs() {
  static const char* kNames[] = {
      "TOUCHLINE",     "RETURNEDORDERS", "EXECUTEDORDERS", "STOPLOSS",      "RETSLORDERS",  "BATLOAD",
      "DLGODDGRAB",    "BASKETENTRY",    "BASKETPROFILE",  "CLIENTREG",     "ORDERENTRY",   "PendingOrders",
      "MPOSITION",     "CPOSITION",      "PROFILES",       "SCRIPPROFILE",  "COLUMNPROFILE", "COLOURPROFILE",
      "CLIENTPROFILE", "ALERTSPROFILE",  "FOEPROFILE",     "TIMEnSALE",     "ADMINDELV",    "SDCHENTRY",
      "SDCHVIEW",      "OPTIONCHAIN",    "CHANGEPASSWORD", "OIDLG",         "NEWS",         "INDEXDETAILS",
      "BRKQRY",        "SCRIPHELP",      "TRADELIMIT",     "OFFERENTRY",    "BATOFFER",     "AUCREPBOX",
      "PENDINGOFFER",  "DLG6A7AVIEW",    "SAUDAS",         "OPENPOSITION",  "COLLADDITION", "AUCTRADE",
      "OPTIONCALCULATOR"};
  std::string text;
  for (size_t i = 0; i < 43; ++i)
    text += std::string("[") + kNames[i] + "]\r\n" + (i == 0 || i == 10 || i == 21 || i == 38 ? "1" : "0") + "\r\n";
  return text;
}

// The option lines a category-0 trader's save writes here: the kept equity
// client, the grid lines on, "High" and "(SS:MM:HH)" marked, every other box
// unticked, "-1" for each empty text.
constexpr const char* kSavedOptions =
    "OE5L=N\r\nOERevQty=N\r\nOEClient=Y\tCL01\r\nOEInstID=N\t0\r\nSLInstID=N\t0\r\nSLSession=N\t0\r\n"
    "BatOEInstID=N\t0\r\nBatOEMktOrd=N\r\nBatOEBaskOrd=N\t-1\r\nBatOERevOrd=N\r\nOLInstID=N\t0\r\n"
    "BaskProt=N\t-1\r\nBEClient=N\t-1\r\nBEInstID=N\t0\r\nTLSel=N\r\nSrpHlp5L=N\r\n6A7ABlkD=N\r\nOFF5L=N\r\n"
    "POL2M=N\r\nTLGrid=Y\r\nTnSTimer=Y\t1\r\nPOTLSel=N\r\nTnSTmFmt=Y\t1\r\nFOOEClient=N\t-1\r\n"
    "FOOEInstID=N\t0\r\nDEBTOEClient=N\t-1\r\nDEBTOEInstID=N\t0\r\nOLClient=N\t-1\r\nCURROEInstID=N\t0\r\n"
    "CURROEClient=N\t-1\r\n";

Screen Dump(e2e::RoadRun& run) { return Screen{run.Screen()}; }

bool SaveEnabled(const std::vector<InspectRecord>& r) {
  for (const InspectRecord& record : r)
    if (record.kind == "button" && record.Field("command") == std::to_string(kSaveWorkspaceButton))
      return e2e::Contains(record.Field("state"), "enabled");
  return false;
}

// The log-on details window's OK: the saved workspace is loaded, and 9005 is enabled at its end.
bool TakeLogonDetails(e2e::RoadRun& run, testdriver::Driver& driver) {
  if (!run.WaitForScreen([](const std::vector<InspectRecord>& r) { return Screen{r}.Visible("LOGONDETAILS"); }))
    return false;
  const std::string caption = Screen{run.Screen()}.Caption("LOGONDETAILS");
  if (caption.empty() || !driver.Press({caption, kLogonDetailsOk})) return false;
  return run.WaitForScreen(SaveEnabled);
}

bool Restored(const Screen& s) {
  const InspectRecord* keep = s.Below("OrderEntry", "window", std::to_string(kKeepClientBox));
  const InspectRecord* client = s.Below("OrderEntry", "window", std::to_string(kClientField));
  return s.Visible("TOUCHLINE") && s.Visible("OrderEntry") && s.Visible("TNSALES") && s.Visible("TRADESINFO") &&
         keep && keep->Field("check") == "1" && client && e2e::Contains(client->Field("text"), "CL01");
}

KDP_CHILD_ROLE(WorkspaceRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  options.lendingStub = true;
  options.boxScript = kBoxes;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  ROAD_CHECK(TakeLogonDetails(run, driver), run, "the log-on details' OK did not end in 9005 enabled: " + driver.Error());

  // The four windows, the kept client and "High".
  for (int command : {kTouchlineCommand, kOrderEntryCommand, kTimeAndSaleCommand, kTradesCommand})
    ROAD_CHECK(driver.Command(main, command), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) {
    const Screen s{r};
    return s.Visible("TOUCHLINE") && s.Visible("OrderEntry") && s.Visible("TNSALES") && s.Visible("TRADESINFO");
  }),
             run, "the four windows did not open: " + Dump(run).Windows());
  Screen screen = Dump(run);
  const std::string entry = screen.Caption("OrderEntry"), tns = screen.Caption("TNSALES");
  ROAD_CHECK(driver.Press({entry, kKeepClientBox}), run, driver.Error());
  ROAD_CHECK(driver.SetText({entry, kClientField}, "CL01"), run, driver.Error());
  ROAD_CHECK(driver.Command({tns}, kHigh), run, driver.Error());
  // The save.
  ROAD_CHECK(driver.Command(main, kSaveWorkspaceButton), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Workspace Profiled Saved Successfully"); }, e2e::RoadWait()),
             run, "the save did not say so: " + [&] {
               std::string f;
               for (const InspectRecord& record : run.Screen())
                 if (record.kind == "button" && (record.Field("command") == "9005" || record.Field("command") == "1406"))
                   f += record.Field("command") + ":" + record.Field("state") + " ";
               return f;
             }());
  const std::string saved = e2e::ReadText(WorkspaceFile(run));
  ROAD_CHECK(saved.rfind(SavedPairs(), 0) == 0, run, "the saved pairs:\n" + saved);
  ROAD_CHECK(saved == SavedPairs() + kSavedOptions, run, "the saved options:\n" + saved.substr(SavedPairs().size()));
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) {
    const std::string flags = Screen{r}.SystemMenuFlags("NARVWndClass", kSaveWorkspaceItem);
    return !flags.empty() && !e2e::Contains(flags, "grayed");
  }),
             run, "8090 stayed grey after the save");

  // The lending program: started minimised, shown, handed the details, then the log-on.
  ROAD_CHECK(driver.Command(main, kLendingCommand), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(Transcript(run), "Lenbo32 AM_SLB_LOGGED_ON"); }, e2e::RoadWait()), run,
             "the lending program was not handed the log-on:\n" + Transcript(run));
  const std::string lending = Transcript(run);
  const size_t start = lending.find("Lenbo32 start show 2\n"), open = lending.find("Lenbo32 AM_SLB_OPEN\n"),
               shown = lending.find("Lenbo32 WM_SHOWWINDOW 1\n", open),
               details = lending.find(
                   "Lenbo32 AM_SLB_DETAILS member=1001 trader=101 password-bytes=none handover=matches\n"),
               loggedOn = lending.find(
                   "Lenbo32 AM_SLB_LOGGED_ON member=1001 trader=101 password-bytes=none handover=matches\n");
  ROAD_CHECK(start != std::string::npos && open > start && shown > open && details > shown && loggedOn > details &&
                 open != std::string::npos && shown != std::string::npos && details != std::string::npos,
             run, "the lending hand-off:\n" + lending);
  ROAD_CHECK(!fs::exists(run.Staged().folder / "PROFILE" / "slblogon.token"), run, "a token was left behind");
  ROAD_CHECK(driver.Command(main, kLendingCommand), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) {
    for (const InspectRecord& record : r)
      if (record.kind == "button" && record.Field("command") == "8030") return !e2e::Contains(record.Field("state"), "checked");
    return false;
  }),
             run, "8030 stayed pressed");
  ROAD_CHECK(e2e::Occurrences(Transcript(run), "Lenbo32 start") == 1, run, "a second program was started:\n" + Transcript(run));

  // A fresh kdp: the four windows again, the trades window through the thread,
  // and the message of the day once the restore has ended.
  std::ofstream(run.Staged().folder / "PROFILE" / "MOTD", std::ios::binary)
      << "[MOTD]\r\nLOGONMessage=Settlement holiday on Friday\r\n";
  const size_t motdBefore = e2e::Occurrences(run.Boxes(), kMessageOfTheDay);
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  ROAD_CHECK(e2e::Contains(Transcript(run), "Lenbo32 AM_SLB_CLOSE"), run, "the lending program was not told to close");
  testdriver::Driver restored(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, restored, why), run, why);
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the second session did not become ready");
  ROAD_CHECK(TakeLogonDetails(run, restored), run, "the second log-on details: " + restored.Error());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) { return Restored(Screen{r}); }), run,
             "the workspace was not restored: " + Dump(run).Windows());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) {
    const Screen s{r};
    const std::string item = s.SystemMenuFlags("NARVWndClass", kSaveWorkspaceItem);
    return SaveEnabled(r) && e2e::Contains(s.SystemMenuFlags("TNSALES", kHigh), "checked") && !item.empty() &&
           !e2e::Contains(item, "grayed");
  }),
             run, "9005 or 8090 was not enabled again, or the time and sale lost \"High\"");
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), kMessageOfTheDay) == motdBefore + 1; }, e2e::RoadWait()),
             run, "the message of the day did not come after the restore");
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::string caption = restored.Text(main).value_or("");
                   return e2e::Contains(caption, "Mem/Trader-[1001/101]") && !e2e::Contains(caption, kLoading);
                 },
                 e2e::RoadWait()),
             run, "the caption: " + restored.Text(main).value_or(""));

  // COLLADDITION marked by hand: nothing acknowledges it, the thread gives it up.
  std::string edited = e2e::ReadText(WorkspaceFile(run));
  const size_t at = edited.find("[COLLADDITION]\r\n0");
  ROAD_CHECK(at != std::string::npos, run, "no COLLADDITION pair:\n" + edited);
  edited[at + std::string("[COLLADDITION]\r\n").size()] = '1';
  std::ofstream(WorkspaceFile(run), std::ios::binary) << edited;
  setenv("KDP_WAIT_WORKSPACE_WINDOW_MS", "6000", 1);
  ROAD_CHECK(e2e::Occurrences(run.Boxes(), kMessageOfTheDay) == motdBefore + 1, run, "the message of the day came again");
  // The lending stub of the last session expects the password the change brings.
  std::ofstream(run.Staged().folder / "StubCompanions.ini", std::ios::app)
      << "SlbNewPassword=" << kNewPassword << "\n";
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver third(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(run, third, why), run, why);
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the third session did not become ready");
  {
    ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) { return Screen{r}.Visible("LOGONDETAILS"); }),
               run, "no log-on details");
    const std::string caption = Screen{run.Screen()}.Caption("LOGONDETAILS");
    ROAD_CHECK(!caption.empty() && third.Press({caption, kLogonDetailsOk}), run, third.Error());
  }
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(third.Text(main).value_or(""), kLoading); }, e2e::RoadWait()), run,
             "the caption never said it was loading: " + third.Text(main).value_or(""));
  // While the thread waits, 9005 stays disabled.
  ROAD_CHECK(!SaveEnabled(run.Screen()) || !e2e::Contains(third.Text(main).value_or(""), kLoading), run,
             "9005 was enabled while the workspace loaded");
  ROAD_CHECK(run.WaitForLog("COLLADDITION did not acknowledge"), run, "the restore did not give the window up");
  ROAD_CHECK(e2e::WaitUntil([&] { return !e2e::Contains(third.Text(main).value_or(kLoading), kLoading); }, e2e::RoadWait()),
             run, "the caption kept its suffix");
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) { return Restored(Screen{r}); }), run,
             "the rest of the workspace was not restored");
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), kMessageOfTheDay) == motdBefore + 2; }, e2e::RoadWait()),
             run, "the message of the day did not come after the third restore");

  // The lending program again, then a password change: AM_SLB_PASSWORD_CHANGED
  // twice, the hand-over holding the new password.
  ROAD_CHECK(third.Command(main, kLendingCommand), run, third.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(Transcript(run), "Lenbo32 AM_SLB_LOGGED_ON") == 2; }, e2e::RoadWait()),
             run, "the second lending program was not handed the log-on:\n" + Transcript(run));
  ROAD_CHECK(third.Command(main, kShowLogonBox) && third.WaitWindow({"System Access", kChangePasswordButton}, e2e::RoadWait()) &&
                 third.Press({"System Access", kChangePasswordButton}) &&
                 third.WaitWindow({kChangeBox, kChange}, e2e::RoadWait()) &&
                 third.SetText({kChangeBox, kChangeOld}, e2e::kSamplePassword) &&
                 third.SetText({kChangeBox, kChangeNew}, kNewPassword) &&
                 third.SetText({kChangeBox, kChangeAgain}, kNewPassword) && third.Press({kChangeBox, kChange}),
             run, third.Error());
  ROAD_CHECK(third.WaitText({kChangeBox, kChangeReply}, "Password Updated.", e2e::RoadWait()), run,
             "the password change was not answered: " + third.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(Transcript(run), "Lenbo32 AM_SLB_PASSWORD_CHANGED") == 2; },
                            e2e::RoadWait()),
             run, "AM_SLB_PASSWORD_CHANGED did not come twice:\n" + Transcript(run));
  ROAD_CHECK(e2e::Occurrences(Transcript(run),
                   "Lenbo32 AM_SLB_PASSWORD_CHANGED member=1001 trader=101 password-bytes=none handover=new\n") == 1,
             run, "the new password was not handed over:\n" + Transcript(run));
  // The close answered No: the lending program has been told to close, kdp goes on.
  ROAD_CHECK(third.Close(main), run, third.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "text=\"Are you sure you want to logoff?\""); }, e2e::RoadWait()),
             run, "no log-off question");
  ROAD_CHECK(e2e::Occurrences(Transcript(run), "Lenbo32 AM_SLB_CLOSE") == 2, run, "the close did not tell the program first:\n" +
                                                                         Transcript(run));
  const std::string boxes = run.Boxes();
  const size_t question = boxes.rfind("text=\"Are you sure you want to logoff?\"");
  ROAD_CHECK(boxes.substr(question, boxes.find('\n', question) - question).find("answer=NO") != std::string::npos &&
                 run.KdpRunning() && third.Text(main).has_value(),
             run, "kdp did not stay after No");
  run.Stop();
  return 0;
}

// Trader 102 has no lending right: 8030 starts nothing.
KDP_CHILD_ROLE(WorkspaceRoadNoLending) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  options.lendingStub = true;
  options.traderId = "102";
  options.exchangeArguments = {"--trader-without-lending", "102"};
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(driver.Command({"", "NARVWndClass", 0}, kLendingCommand), run, driver.Error());
  ROAD_CHECK(run.WaitForScreen([](const std::vector<InspectRecord>& r) {
    for (const InspectRecord& record : r)
      if (record.kind == "button" && record.Field("command") == "8030") return !e2e::Contains(record.Field("state"), "checked");
    return false;
  }),
             run, "8030 stayed pressed");
  ROAD_CHECK(!e2e::Contains(Transcript(run), "Lenbo32"), run, "the program was started:\n" + Transcript(run));
  run.Stop();
  return 0;
}

std::chrono::seconds Limit(int waits) {
  return std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * waits) + std::chrono::seconds(30);
}

TEST(WorkspaceRoad, TheSavedWindowsComeBackAndTheLendingProgramIsHandedTheLogon) {
  EXPECT_EQ(e2e::RunRoad("WorkspaceRoad", Limit(8)), 0);
}

TEST(WorkspaceRoad, ATraderWithoutTheLendingRightStartsNothing) {
  EXPECT_EQ(e2e::RunRoad("WorkspaceRoadNoLending", Limit(3)), 0);
}

}  // namespace
}  // namespace workspace_road
