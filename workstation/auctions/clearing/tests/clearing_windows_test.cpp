// The clearing-house windows on their own: the entry window's batch chain
// (one trade refused, then a transport failure), a batch file load that fits
// the free slots exactly and one line more that leaves the table as it was,
// the save and load round trip; the view's ends of 17 and 16 after pages of
// 14 and 3; the demat window's download, its netting-failed scrip and the
// detail window's Change, Submit and Revert; offscreen screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/auctions/clearing/clearing_entry_window.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/auctions/clearing/clearing_view_window.h"
#include "workstation/auctions/clearing/demat_detail_window.h"
#include "workstation/auctions/clearing/demat_window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The test passes these as wParam of the reply messages. The entry window goes by them before the
// reply's own status: the last batch answer below has status 0 with kFailed, and still ends as
// "Operation Failed".
constexpr WParam kDelivered = 1130, kFailed = 1174;

// Drains the queue and returns, since PeekMessage answers false once nothing is waiting. Work that
// a window posts to itself has run by the time the next expectation is checked.
void Pump() {
  Message m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Replaces the services that the clearing windows call with recorders and canned answers. The
// lambdas capture this and are stored in the shared Clearing() object, so they hold good just as
// long as this fixture lives; SetUp assigns them anew before each test body runs.
struct Fixture : ::testing::Test {
  // One copy of the bytes per request accepted, in sending order. Its size is the tests' step
  // counter and also feeds the transaction ids made up in AnswerEntry.
  std::vector<std::vector<uint8_t>> sent;
  // The transparent comparator std::less<> lets TearDown look up a plain character string without
  // building a std::string first.
  std::map<std::string, Hwnd, std::less<>> windows;
  std::string loadPath, savePath;
  bool slotsFree = true;

  void SetUp() override {
    ClearingServices& v = Clearing();
    v.sendRequest = [this](const void* request, int length, int, Hwnd) {
      // Returning before the copy keeps a refused request out of sent, so counts there stay counts
      // of requests that went out.
      if (!slotsFree) return -1;
      const auto* b = static_cast<const uint8_t*>(request);
      // The bytes are copied because the request belongs to the caller and may be gone once the
      // call returns.
      sent.emplace_back(b, b + length);
      return 0;
    };
    v.subTraderId = [] { return uint16_t(3); };
    v.toMessageScreen = [](int32_t, const void*, size_t) {};
    v.chooseBatchLoadFile = [this](Hwnd) { return loadPath; };
    v.chooseBatchSaveFile = [this](Hwnd) { return savePath; };
    v.chooseViewSaveFile = [this](Hwnd) { return savePath; };
    // Scrip 500111 is unknown and any other code gets a lot of 100. The batch test's first trade
    // uses 500111 and is still listed and sent, so an unknown scrip does not stop an entry. The
    // lot of 100 is what makes the detail window refuse 250.
    v.findScrip = [](int32_t code) -> std::optional<ClearingScrip> {
      if (code == 500111) return std::nullopt;
      return ClearingScrip{"SCRIP" + std::to_string(code), "NAME", 100};
    };
    v.dematToolbarButton = [](bool, bool) {};
    v.createWindow = [this](std::string_view name) {
      // A name matching none of the five leaves 0 here, and that 0 is stored in the map too;
      // IsWindow in TearDown then passes over it.
      Hwnd w = 0;
      if (name == "CHENTRY") w = CreateClearingHouseEntryWindow(0);
      if (name == "SDEPCHVIEW") w = CreateChViewWindow(0);
      if (name == "DEMATBRK") w = CreateDematBreakupWindow(0);
      if (name == "DETAILDMBRK") w = CreateDetailDematBreakupWindow(0);
      if (name == "LOADFILEDLG") w = CreateChLoadErrorsWindow(0);
      windows[std::string(name)] = w;
      return w;
    };
    // Keeps the map in step when a window goes away by itself, as the demat window does after a
    // failed download.
    v.forgetWindow = [this](std::string_view name) { windows.erase(std::string(name)); };
    v.workspaceStepDone = [] {};
    v.log = [](const std::string&) {};
  }
  void TearDown() override {
    // The lookup is made afresh for each name, because destroying a window may call forgetWindow,
    // which erases from this same map. After DestroyWindow the iterator is not used again.
    for (const char* name : {"CHENTRY", "SDEPCHVIEW", "DEMATBRK"})
      if (auto it = windows.find(name); it != windows.end() && IsWindow(it->second)) DestroyWindow(it->second);
    // Messages left by the destruction are handled while the fixture, and so the captured this,
    // still exists.
    Pump();
  }
  Hwnd Entry() { return ChEntry().window; }
  std::string Text(Hwnd w, int id) { return GetDlgItemText(w, id); }
  int Rows(Hwnd w, int id) { return int(SendMessage(GetDlgItem(w, id), LB_GETCOUNT, 0, 0)); }

  // Enters one trade as the fast entry box expects it: member, settlement, scrip, quantity and
  // client, parted by blanks. "1002 246 500113 -7 X2" later comes out of the save file as
  // 1002|246|500113|-7|X2|.
  void FastEntry(const std::string& line) {
    SetDlgItemText(Entry(), kChFastEntry, line);
    SetFocus(GetDlgItem(Entry(), kChFastEntry));
    SendMessage(Entry(), WM_COMMAND, kChFastOk, 0);
  }
  // Plays the host's answer to the latest request. The reply lives on this stack frame, which
  // works because SendMessage returns only after the window has handled it; posting it would leave
  // a dangling pointer.
  void AnswerEntry(int16_t status, const char* text, WParam w = kDelivered) {
    protocol::ClearingHouseTradeEntryReply r{};
    r.code = 5001;
    r.status = status;
    // The id follows the number of requests sent so far, so the answer to the fifth request
    // carries 7005, the number expected in the single entry's reply text.
    r.transactionId = 7000 + int32_t(sent.size());
    // At most size - 1 characters are copied into a zeroed structure, so the text stays terminated
    // even when it is cut.
    std::strncpy(r.text, text, sizeof r.text - 1);
    SendMessage(Entry(), kChEntryReplyMessage, w, LParam(&r));
    Pump();
  }
};

using ClearingEntryWindowTest = Fixture;

TEST_F(ClearingEntryWindowTest, TheBatchChainKeepsTheRefusedTradeAndStopsAtATransportFailure) {
  ShowClearingHouseEntryWindow();
  ASSERT_NE(Entry(), Hwnd{0});
  // Makes scrips 500111 to 500114 with quantities 10 to 40 and clients CL1 to CL4.
  for (int i = 1; i <= 4; ++i) FastEntry("1001 245 50011" + std::to_string(i) + " " + std::to_string(i * 10) + " CL" + std::to_string(i));
  ASSERT_EQ(Rows(Entry(), kChList), 4);
  SendMessage(Entry(), WM_COMMAND, kChSelectAll, 0);
  EXPECT_EQ(Text(Entry(), kChBatchReply), "4 Trade(s) selected");
  SendMessage(Entry(), WM_COMMAND, kChBatchSubmit, 0);
  // One request, not four: the next trade goes out only once the previous one has been answered,
  // so each answer below raises the count by one.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Entry(), kChClose)));  // greyed while the batch runs
  AnswerEntry(0, "OK");
  ASSERT_EQ(sent.size(), 2u);
  // A refusal by status does not stop the chain; the third trade is still sent.
  AnswerEntry(1, "Scrip Not In Settlement");
  ASSERT_EQ(sent.size(), 3u);
  AnswerEntry(0, "OK");
  ASSERT_EQ(sent.size(), 4u);
  AnswerEntry(0, "", kFailed);
  // The first and third trades were accepted. The refused second and the failed fourth are not
  // counted, and accepted trades leave the list, which takes it from 4 rows to 2.
  EXPECT_EQ(Text(Entry(), kChBatchReply), "2  Trade(s) submitted");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Entry(), kChClose)));
  ASSERT_EQ(Rows(Entry(), kChList), 2);  // the refused one and the one the failure stopped at
  // A row's item data is its slot in the table, not its row number. The two differ as soon as
  // accepted trades have left the list, so the table must be reached through this value.
  const int refusedSlot = int(SendMessage(GetDlgItem(Entry(), kChList), LB_GETITEMDATA, 0, 0));
  EXPECT_STREQ(ChEntry().table[size_t(refusedSlot)].replyMessage, "Scrip Not In Settlement");
  // The refused trade's row has lost its selection.
  EXPECT_EQ(SendMessage(GetDlgItem(Entry(), kChList), LB_GETSEL, 0, 0), 0);
  EXPECT_STREQ(ChEntry().table[size_t(int(SendMessage(GetDlgItem(Entry(), kChList), LB_GETITEMDATA, 1, 0)))].replyMessage,
               "Operation Failed");

  // The popup shows the refused trade's text while the right button is down.
  ShowWindow(Entry(), SW_SHOW);
  SendMessage(Entry(), WM_COMMAND, kChSelectAll, 0);
  // For LB_SETSEL wParam is the flag and lParam the row, so this deselects row 1 and leaves row 0
  // as the one selected; the caret is then put on the same row.
  SendMessage(GetDlgItem(Entry(), kChList), LB_SETSEL, 0, 1);
  SendMessage(GetDlgItem(Entry(), kChList), LB_SETCARETINDEX, 0, 0);
  SendMessage(GetDlgItem(Entry(), kChList), WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(GetWindowText(ChEntry().popup), "Scrip Not In Settlement");
  SendMessage(GetDlgItem(Entry(), kChList), WM_RBUTTONUP, 0, 0);
  EXPECT_EQ(GetWindowText(ChEntry().popup), "");

  // A single entry's acceptance names the host's transaction id.
  const Hwnd w = Entry();
  SetDlgItemText(w, kChMember, "1001");
  SetDlgItemText(w, kChSettlement, "245");
  SetDlgItemText(w, kChScrip, "500112");
  SetDlgItemText(w, kChQuantity, "-100");
  SetDlgItemText(w, kChClient, "AB12");
  SetFocus(GetDlgItem(w, kChSingleSubmit));
  SendMessage(w, WM_COMMAND, kChSingleSubmit, 0);
  ASSERT_EQ(sent.size(), 5u);
  // The wait text stands until the reply arrives; the answer then replaces it and empties the
  // boxes.
  EXPECT_EQ(Text(w, kChSingleReply), " Please Wait...");
  AnswerEntry(0, "OK");
  EXPECT_EQ(Text(w, kChSingleReply), "Transaction Successful Id is 7005");
  EXPECT_EQ(Text(w, kChMember), "");
}

TEST_F(ClearingEntryWindowTest, AFileLoadsIntoExactlyTheFreeSlotsAndOneLineMoreKeepsNothing) {
  ShowClearingHouseEntryWindow();
  ASSERT_NE(Entry(), Hwnd{0});
  // The process id in the folder name keeps test runs going on at the same time from sharing
  // files.
  const fs::path folder = fs::temp_directory_path() / ("chentry-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // All but three slots taken.
  auto& table = ChEntry().table;
  // Writing i + 3 < size() instead of i < size() - 3 avoids unsigned wrap-around for a small
  // table. The slots are marked without adding rows, so the list's row count shows just what the
  // file brought in.
  for (size_t i = 0; i + 3 < table.size(); ++i) table[i].state = kChSlotListed;
  loadPath = (folder / "three.SDT").string();
  // Three trades among mixed line ends and one blank line, which is skipped. The lower-case a2 is
  // expected back as A2. The temporary stream closes at the end of the statement, so the file is
  // complete before it is loaded.
  std::ofstream(loadPath, std::ios::binary) << "1001|245|500112|100|A1|\r\n\r\n1001|245|500113|-5|a2|\n1001|245|500114|7|A3|\r\n";
  EXPECT_EQ(LoadChBatchFile(), 1);
  EXPECT_EQ(Rows(Entry(), kChList), 3);
  EXPECT_EQ(Text(Entry(), kChBatchReply), "3 Trade(s) loaded from file");
  // With the last three slots free, the second trade of the file lands in slot size - 2: slots are
  // filled in file order.
  EXPECT_STREQ(table[table.size() - 2].clientId, "A2");
  // The answer -1 means that no slot is free.
  EXPECT_EQ(FindFreeChBatchSlot(table, 0), -1);
  Pump();

  // One line more than the free slots: the whole file is dropped.
  for (size_t i = table.size() - 3; i < table.size(); ++i) table[i] = ClearingHouseBatchRecord{};
  // The loop above freed the table slots only; the rows of the first load have to be removed
  // separately, or the count of 0 below would fail.
  SendMessage(GetDlgItem(Entry(), kChList), LB_RESETCONTENT, 0, 0);
  loadPath = (folder / "four.SDT").string();
  std::ofstream(loadPath, std::ios::binary)
      << "1001|245|500112|1|A|\n1001|245|500112|2|B|\n1001|245|500112|3|C|\n1001|245|500112|4|D|\n";
  // The first three lines would have fitted, yet the load answers 0 and leaves neither rows nor
  // occupied slots behind.
  EXPECT_EQ(LoadChBatchFile(), 0);
  EXPECT_EQ(Rows(Entry(), kChList), 0);
  for (size_t i = table.size() - 3; i < table.size(); ++i) EXPECT_EQ(table[i].state, kChSlotFree);
  Pump();

  // Saved and loaded again: the same trades in the same order.
  for (size_t i = 0; i + 3 < table.size(); ++i) table[i] = ClearingHouseBatchRecord{};
  FastEntry("1001 245 500112 100 X1");
  FastEntry("1002 246 500113 -7 X2");
  savePath = (folder / "saved.SDT").string();
  SaveChBatchFile(Entry());
  EXPECT_EQ(Text(Entry(), kChBatchReply), "2 Trade(s) stored in file :  " + savePath);
  std::ifstream in(savePath, std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Saved lines end in a carriage return and line feed, and a negative quantity keeps its sign.
  EXPECT_EQ(text, "1001|245|500112|100|X1|\r\n1002|246|500113|-7|X2|\r\n");
  loadPath = savePath;
  SendMessage(Entry(), WM_COMMAND, kChSelectAll, 0);
  // Loading adds to the list rather than replacing it: two trades entered by hand and two from the
  // file make four rows.
  EXPECT_EQ(LoadChBatchFile(), 1);
  ASSERT_EQ(Rows(Entry(), kChList), 4);
  // Row 3 counts from 0, so it is the second trade read back from the file, the one with quantity
  // -7.
  const int third = int(SendMessage(GetDlgItem(Entry(), kChList), LB_GETITEMDATA, 3, 0));
  EXPECT_EQ(table[size_t(third)].receivedQuantity, -7);
  Pump();
  fs::remove_all(folder);
}

using ChViewWindowTest = Fixture;

// Fills in only the code and the count. The entries stay zero, which is enough here because the
// window's totals depend on how many there are, not on their contents.
std::vector<uint8_t> ViewPage(int32_t n) {
  std::vector<uint8_t> page(1028, 0);
  const int32_t code = 50001;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &n, 4);
  return page;
}

TEST_F(ChViewWindowTest, EndsOfSeventeenAndSixteenAfterPagesOfFourteenAndThree) {
  const Hwnd w = Clearing().createWindow("SDEPCHVIEW");
  ASSERT_NE(w, Hwnd{0});
  // Both passes bring 14 + 3 = 17 trades. The first end message says 17 and agrees; the second
  // says 16, and the window then empties its list instead of showing part of a download.
  for (int32_t total : {17, 16}) {
    SetDlgItemText(w, kChViewSettlement, "");
    SendMessage(w, WM_COMMAND, kChViewData, 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().size(), 16u);
    auto a = ViewPage(14), b = ViewPage(3);
    SendMessage(w, kChViewPageMessage, 0, LParam(a.data()));
    SendMessage(w, kChViewPageMessage, 0, LParam(b.data()));
    protocol::ClearingHouseViewEnd end{50002, total, 0};
    std::vector<uint8_t> e(1028, 0);
    std::memcpy(e.data(), &end, sizeof end);
    SendMessage(w, kChViewEndMessage, 0, LParam(e.data()));
    if (total == 17) {
      EXPECT_EQ(Text(w, kChViewReply), "Download Successful ");
      EXPECT_EQ(Text(w, kChViewCount), "17");
      EXPECT_EQ(Rows(w, kChViewList), 17);
    } else {
      EXPECT_EQ(Text(w, kChViewReply), "Downloaded Records & No Of Records Mismatch ");
      EXPECT_EQ(Rows(w, kChViewList), 0);
    }
    // The download button comes back after success and after a mismatch alike, so another attempt
    // is possible.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kChViewData)));
  }
  SetDlgItemText(w, kChViewSettlement, "2a");
  const size_t before = sent.size();
  SendMessage(w, WM_COMMAND, kChViewData, 0);
  // The bad settlement number is caught before anything is sent.
  EXPECT_EQ(sent.size(), before);
  EXPECT_EQ(Text(w, kChViewReply), "Invalid characters in Setl No. Field");
  // A page announcing more than fourteen trades fails the download.
  SetDlgItemText(w, kChViewSettlement, "245");
  SendMessage(w, WM_COMMAND, kChViewData, 0);
  auto bad = ViewPage(15);
  SendMessage(w, kChViewPageMessage, 0, LParam(bad.data()));
  // The end says 15, the same as the page, so the failure comes from the page's count and not from
  // a difference in totals.
  protocol::ClearingHouseViewEnd end{50002, 15, 0};
  SendMessage(w, kChViewEndMessage, 0, LParam(&end));
  EXPECT_EQ(Text(w, kChViewReply), "UMS could not be processed -Download Failed ");
}

using DematWindowTest = Fixture;

// Builds a fixed-length message with the code at byte 0, the count at byte 4 and the entries from
// byte 12, which leaves room for 1016 bytes of entries; callers must stay within that. Below this
// point the plain name Message means this function and hides the type that Pump uses.
std::vector<uint8_t> Message(int32_t code, int32_t n, const void* entries, size_t size) {
  std::vector<uint8_t> m(1028, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &n, 4);
  // End messages pass a null pointer and size 0, and memcpy must not be given a null pointer.
  if (size) std::memcpy(m.data() + 12, entries, size);
  return m;
}

// Everything but the code and the text stays zero, and the window takes such a reply as an
// acceptance.
protocol::DematBreakupReply Accepted(int32_t code, const char* text = "") {
  protocol::DematBreakupReply r{};
  r.code = code;
  std::strncpy(r.text, text, sizeof r.text - 1);
  return r;
}

TEST_F(DematWindowTest, DownloadNettingFailureChangeSubmitAndRevert) {
  const Hwnd w = Clearing().createWindow("DEMATBRK");
  ASSERT_NE(w, Hwnd{0});
  SendMessage(w, 1165, 0, 0);
  ASSERT_EQ(sent.size(), 1u);
  auto reply = Accepted(1301);
  SendMessage(w, kDematScripReply, kDelivered, LParam(&reply));
  // Net deliveries of 300 and 200, with one detail entry announced for each scrip.
  const protocol::DematBreakupScripEntry scrips[2] = {{500102, 300, 0, 0, 1, {}}, {500103, 200, 0, 0, 1, {}}};
  auto page = Message(1301, 2, scrips, sizeof scrips);
  SendMessage(w, kDematScripPage, 0, LParam(page.data()));
  auto end = Message(1305, 2, nullptr, 0);
  SendMessage(w, kDematScripEnd, 0, LParam(end.data()));
  // The second request, for the details, goes out once the scrips' end message agrees with the two
  // scrips received.
  ASSERT_EQ(sent.size(), 2u);
  reply = Accepted(1302);
  SendMessage(w, kDematDetailReply, kDelivered, LParam(&reply));
  protocol::DematBreakupDetailEntry details[2] = {};
  details[0].scripCode = 500102;
  std::strcpy(details[0].isin, "INE500102A01");
  // Nets to 200 + 200 - 100 = 300, the scrip's net delivery, so this one can be submitted.
  details[0].quantities = {0, 200, 200, 0, 0, 0, 0, 0, 100};
  details[1].scripCode = 500103;
  std::strcpy(details[1].isin, "INE500103A01");
  // Delivers 100 against a net delivery of 200, which makes this scrip fail its netting at the end
  // of the test.
  details[1].quantities = {0, 100, 0, 0, 0, 0, 0, 0, 0};
  page = Message(1302, 2, details, sizeof details);
  SendMessage(w, kDematDetailPage, 0, LParam(page.data()));
  end = Message(1306, 2, nullptr, 0);
  SendMessage(w, kDematDetailEnd, 0, LParam(end.data()));
  ASSERT_EQ(Rows(w, kDematList), 2);

  // The detail window: 250 against a lot of 100 is refused and stores nothing; 300 is stored.
  const Hwnd d = Demat().detail;
  ASSERT_NE(d, Hwnd{0});
  SendMessage(d, kDematOpenScrip, 0, 0);
  EXPECT_EQ(GetWindowText(d), "Demat Details -- SCRIP500102[ NAME : 500102]");
  SendMessage(GetDlgItem(d, kDetailList), LB_SETCURSEL, 0, 0);
  // Selecting a row from code does not by itself notify the parent, so the test sends the
  // notification that a click would cause.
  SendMessage(d, WM_COMMAND, MAKEWPARAM(kDetailList, LBN_SELCHANGE), 0);
  EXPECT_EQ(Text(d, kDetailBoxes[1]), "200");
  SetDlgItemText(d, kDetailBoxes[1], "250");
  SendMessage(d, WM_COMMAND, kDetailChange, 0);
  EXPECT_EQ(Text(d, kDetailReply), "Qty Not Mutiple of Mk Lot in DEPRADelv");
  SetDlgItemText(d, kDetailBoxes[1], "100");
  SetDlgItemText(d, kDetailBoxes[2], "-300");
  SendMessage(d, WM_COMMAND, kDetailChange, 0);
  EXPECT_EQ(Text(d, kDetailReply), "Invalid Qty in CDSDelv");
  // The first box held a valid 100, but the second was refused and the stored value is still 200.
  // The boxes are checked before a value is stored, so a refused change never goes in halfway.
  EXPECT_EQ(Demat().tables.details[0].quantities.deliveryDepra, 200);
  // With 100 still in the other box the entry nets to 100 + 300 - 100 = 300, so the changed
  // break-up still matches the position.
  SetDlgItemText(d, kDetailBoxes[2], "300");
  SendMessage(d, WM_COMMAND, kDetailChange, 0);
  EXPECT_EQ(Text(d, kDetailReply), "Breakup Change Successful");
  EXPECT_EQ(Demat().tables.details[0].state, kDematChanged);
  SendMessage(d, WM_COMMAND, kDetailSubmit, 0);
  ASSERT_EQ(sent.size(), 3u);
  // The request has a fixed length of 28 + 9 * 52 = 496 bytes, even with a single detail entry
  // filled.
  EXPECT_EQ(sent.back().size(), 496u);
  reply = Accepted(1307, "Demat Breakup Accepted");
  // The reply goes to the main demat window, which passes its text on to the detail window.
  SendMessage(w, kDematChangeReply, kDelivered, LParam(&reply));
  EXPECT_EQ(Text(d, kDetailReply), "Demat Breakup Accepted");
  EXPECT_EQ(Demat().tables.details[0].state, kDematAccepted);
  // Revert after the submission gives back the submitted values.
  Demat().tables.details[0].quantities.deliveryDepra = 5;
  SendMessage(d, WM_COMMAND, kDetailRevert, 0);
  // The revert gives 100, the value accepted by the host, and neither the 5 just written nor the
  // 200 first downloaded.
  EXPECT_EQ(Demat().tables.details[0].quantities.deliveryDepra, 100);

  // Both submitted: the second fails its netting and keeps the text.
  SendMessage(w, WM_COMMAND, kDematSelectAll, 0);
  SendMessage(w, WM_COMMAND, kDematSubmit, 0);
  ASSERT_EQ(sent.size(), 4u);
  reply = Accepted(1307, "Demat Breakup Accepted");
  SendMessage(w, kDematChangeReply, kDelivered, LParam(&reply));
  Pump();
  // The first scrip is accepted; the second is then stopped by its own netting check, 100 against
  // 200, and is not counted.
  EXPECT_EQ(Text(w, kDematReply), "1 Scrips submitted");
  EXPECT_STREQ(Demat().tables.scrips[1].message, "Mismatch in net Delivery Position");
}

TEST_F(DematWindowTest, ACountBelowZeroEndsTheDownload) {
  const Hwnd w = Clearing().createWindow("DEMATBRK");
  ASSERT_NE(w, Hwnd{0});
  SendMessage(w, 1165, 0, 0);
  // The scrip announces -1 detail entries. Both pages and both end messages agree in their own
  // counts, so the fault shows only when scrips are linked to details.
  const protocol::DematBreakupScripEntry scrips[1] = {{500102, 300, 0, 0, -1, {}}};
  auto page = Message(1301, 1, scrips, sizeof scrips);
  SendMessage(w, kDematScripPage, 0, LParam(page.data()));
  auto end = Message(1305, 1, nullptr, 0);
  SendMessage(w, kDematScripEnd, 0, LParam(end.data()));
  protocol::DematBreakupDetailEntry detail{};
  detail.scripCode = 500102;
  page = Message(1302, 1, &detail, sizeof detail);
  SendMessage(w, kDematDetailPage, 0, LParam(page.data()));
  end = Message(1306, 1, nullptr, 0);
  SendMessage(w, kDematDetailEnd, 0, LParam(end.data()));
  EXPECT_FALSE(IsWindow(w));  // closed after "Mismatch in NetPos and Detail structures"
  EXPECT_EQ(Demat().window, Hwnd{0});
}

TEST_F(Fixture, Screenshots) {
  // A writable array, because argv takes char* and not a pointer to const; the same text names the
  // screenshot folder.
  char program[] = "workstation_auctions_clearing_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  ShowClearingHouseEntryWindow();
  FastEntry("1001 245 500112 100 X1");
  const Hwnd view = Clearing().createWindow("SDEPCHVIEW");
  ShowWindow(view, SW_SHOW);
  const Hwnd demat = Clearing().createWindow("DEMATBRK");
  ShowWindow(demat, SW_SHOW);
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty KDP_SCREENSHOT_DIR counts as unset and falls back to the build folder.
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  // At least three, for the entry, view and demat windows opened above.
  EXPECT_GE(shots.size(), 3u);
  for (const fs::path& shot : shots) EXPECT_GT(fs::file_size(shot), 2000u);
}

}  // namespace
