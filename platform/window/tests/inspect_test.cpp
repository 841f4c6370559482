/*
 * Tests the text dump of a process's windows by producing it, parsing it back into records and
 * checking their fields. MakeScreen builds the one dialog that the tests share, so most expected
 * values come from there. The first three tests call InspectDump in their own process. The last
 * one has a child process write its dump into the directory named by KDP_INSPECT, where a "ready"
 * and a "stop" file keep order: the child has its screen up before it is asked, and stays until
 * the parent has read the dump.
 */
#include "platform/window/inspect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

// Answers 0 to every message, so the dialog's state is only what the template and MakeScreen give
// it.
intptr_t Quiet(Hwnd, uint32_t, WParam, LParam) { return 0; }

// The tests look controls up by these ids, and ES_PASSWORD on 153 is what the masking check relies
// on.
const DialogTemplate LOGIN{"LOGONBOX", "System Access", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                           {dlg::LText("Broker"), dlg::EditText(151), dlg::LText("Password"),
                            dlg::EditText(153, {}, ES_PASSWORD), dlg::CheckBox("E&Q", 9506),
                            dlg::ListView(8036), dlg::DefPushButton("Logi&n", 154)}};

// The caller owns the returned dialog; the in-process tests destroy it at their end.
Hwnd MakeScreen() {
  Hwnd d = CreateDialog(LOGIN, 0, Quiet);
  SetDlgItemText(d, 151, "0012");
  SetDlgItemText(d, 153, "secret");
  CheckDlgButton(d, 9506, BST_CHECKED);
  ListView lv(GetDlgItem(d, 8036));
  lv.InsertColumn(0, " Scrip ID", 80);
  lv.InsertColumn(1, "LTP", 50);
  lv.InsertItem(0, "ABB", 17);
  lv.SetItemText(0, 1, "123.45");
  // The quotes in this cell make the dump's quoting matter when the row is read back.
  lv.InsertItem(1, "TCS \"A\"", 18);
  // Rows and columns count from 0: this selects the TCS row, and the sort arrow goes on LTP.
  lv.Select(1);
  lv.SetSortArrow(1, 1);
  return d;
}

TEST(Inspect, DumpShowsWindowsControlsAndRowsAndReadsBack) {
  ScopedWindowSystem system;
  Hwnd d = MakeScreen();
  std::string text = InspectDump();
  auto records = ParseInspectDump(text);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].kind, "kdp-inspect");
  EXPECT_EQ(records[0].Field("pid"), std::to_string(getpid()));
  const InspectRecord* dialog = nullptr;
  const InspectRecord* password = nullptr;
  const InspectRecord* check = nullptr;
  const InspectRecord* list = nullptr;
  std::vector<const InspectRecord*> rows;
  const InspectRecord* ltp = nullptr;
  // The pointers kept here point into records, which must stay unchanged while they are used.
  for (const auto& r : records) {
    if (r.kind == "window" && r.Field("template") == "LOGONBOX") dialog = &r;
    if (r.kind == "window" && r.Field("id") == "153") password = &r;
    if (r.kind == "window" && r.Field("id") == "9506") check = &r;
    if (r.kind == "window" && r.Field("class") == "SysListView32") list = &r;
    if (r.kind == "row") rows.push_back(&r);
    if (r.kind == "column" && r.Field("text") == "LTP") ltp = &r;
  }
  // Stops before a null pointer is followed, and prints the dump to show which record is absent.
  ASSERT_TRUE(dialog && password && check && list && ltp) << text;
  EXPECT_EQ(dialog->Field("text"), "System Access");
  EXPECT_EQ(dialog->Field("visible"), "1");
  // One asterisk for each of the six letters of "secret".
  EXPECT_EQ(password->Field("text"), "******");  // never in the clear
  EXPECT_EQ(password->depth, 1);
  EXPECT_EQ(check->Field("check"), "1");
  EXPECT_EQ(list->Field("rows"), "2");
  EXPECT_EQ(list->Field("selected"), "1");
  EXPECT_EQ(ltp->Field("sort"), "up");
  ASSERT_EQ(rows.size(), 2u);
  // Cells are a list inside one field, so they are unpacked twice: Field gives the list's text,
  // InspectList splits it.
  EXPECT_EQ(InspectList(rows[0]->Field("cells")), (std::vector<std::string>{"ABB", "123.45"}));
  EXPECT_EQ(InspectList(rows[1]->Field("cells"))[0], "TCS \"A\"");
  EXPECT_EQ(rows[1]->Field("selected"), "1");
  EXPECT_EQ(rows[0]->Field("data"), "17");
  DestroyWindow(d);
}

// A system menu a program asked for is dumped under its window with its
// items' states.
TEST(Inspect, ASystemMenuInUseIsDumpedWithItsItemsStates) {
  ScopedWindowSystem system;
  Hwnd d = MakeScreen();
  HMenu menu = GetSystemMenu(d, false);
  AppendMenu(menu, MF_STRING, 8093, "High");
  AppendMenu(menu, MF_STRING, 8090, "Save &Workspace");
  // MF_BYCOMMAND makes 8093 an item id rather than a position in the menu.
  CheckMenuItem(menu, 8093, MF_BYCOMMAND | MF_CHECKED);
  EnableMenuItem(menu, 8090, MF_BYCOMMAND | MF_GRAYED);
  auto records = ParseInspectDump(InspectDump());
  std::map<std::string, std::string> flags;  // id -> flags
  for (const InspectRecord& r : records) {
    if (r.kind != "sysmenu") continue;
    EXPECT_EQ(r.depth, 1);
    flags[r.Field("id")] = r.Field("flags");
  }
  // An id that was not dumped reads as an empty string here, so a lost item fails the check too.
  EXPECT_EQ(flags["8093"], "checked");
  EXPECT_EQ(flags["8090"], "grayed");
  DestroyWindow(d);
}

// A program's own lists follow its windows as sections, found by name; a
// section added again replaces the last, and an empty one is gone.
TEST(Inspect, SectionsFollowTheWindowsAndReadBack) {
  ScopedWindowSystem system;
  Hwnd d = MakeScreen();
  AddInspectSection("test list", [] { return std::vector<std::string>{"Hooks::first"}; });
  AddInspectSection("test list", [] { return std::vector<std::string>{"Hooks::a", "say \"hi\", twice"}; });
  const std::string text = InspectDump();
  // An empty function removes the section. The dump above was taken before this, and the one at
  // the end of the test must no longer name it.
  AddInspectSection("test list", {});
  auto records = ParseInspectDump(text);
  auto section = std::find_if(records.begin(), records.end(),
                              [](const InspectRecord& r) { return r.kind == "section" && r.Field("name") == "test list"; });
  ASSERT_NE(section, records.end()) << text;
  EXPECT_EQ(section->depth, 0);
  EXPECT_EQ(section->Field("items"), "2");
  // The section and its two items make three records, so section[1] and section[2] below stay in
  // range.
  ASSERT_GE(records.end() - section, 3) << text;
  EXPECT_EQ(section[1].kind, "item");
  EXPECT_EQ(section[1].depth, 1);
  EXPECT_EQ(section[1].Field("text"), "Hooks::a");
  EXPECT_EQ(section[2].Field("text"), "say \"hi\", twice");
  // After the windows: the last window record stands before the section.
  EXPECT_EQ(std::find_if(section, records.end(), [](const InspectRecord& r) { return r.kind == "window"; }),
            records.end());
  EXPECT_EQ(InspectDump().find("section name=\"test list\""), std::string::npos);
  DestroyWindow(d);
}

// A program in another process, asked for its screen by signal.
KDP_CHILD_ROLE(InspectedProgram) {
  Hwnd d = MakeScreen();
  (void)d;
  // Until the parent has its dump (a file it removes), or ten seconds pass.
  std::string stop = std::string(std::getenv("KDP_INSPECT")) + "/stop";
  // Written only once the screen exists, since the parent asks for the dump as soon as it sees
  // this file.
  std::ofstream(std::string(std::getenv("KDP_INSPECT")) + "/ready") << "1";
  PumpUntil([&] { return std::filesystem::exists(stop); }, Now() + seconds(10));
  return 0;
}

TEST(Inspect, AnotherProcessWritesItsDumpWhenAsked) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kdp_inspect_" + std::to_string(getpid()));
  // A "ready" or "stop" left in the directory would break the order between the two processes.
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto child = testsupport::ChildProcess::Start("InspectedProgram", {{"KDP_INSPECT", dir.string()}});
  auto waitFor = [](const fs::path& p) {
    // At most 1000 sleeps of 10 ms, about ten seconds; the last look at the file decides the
    // result.
    for (int i = 0; i < 1000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
  };
  ASSERT_TRUE(waitFor(dir / "ready"));
  ASSERT_TRUE(RequestInspection(child.Pid()));
  fs::path dump;
  // The dump is found by its extension, and its name is then checked for the child's process id.
  for (int i = 0; i < 1000 && dump.empty(); ++i) {
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".inspect") dump = e.path();
    if (dump.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(dump.empty());
  EXPECT_NE(dump.filename().string().find("." + std::to_string(child.Pid()) + ".inspect"), std::string::npos);
  std::ifstream in(dump);
  std::stringstream s;
  s << in.rdbuf();
  auto records = ParseInspectDump(s.str());
  bool found = false;
  for (auto& r : records) found = found || (r.kind == "window" && r.Field("text") == "System Access");
  EXPECT_TRUE(found) << s.str();
  // Ends the child's wait, so it comes only after the dump has been read.
  std::ofstream(dir / "stop") << "1";
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
