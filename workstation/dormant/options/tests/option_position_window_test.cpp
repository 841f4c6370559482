// The option position window over two downloaded positions of a call: in the
// exercise view an upload that only changes the quantity of a record already
// selected redraws its row in place (the list keeps the user's selection),
// and the upload's load-errors window takes the focus on a click and hands it
// to the window below on Esc.
#include "workstation/dormant/options/option_position_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/load_file_errors_box.h"

namespace {

using namespace platform;

// The only contract code the stubbed lookup in SetUp resolves; both downloaded positions carry it,
// and another code gives no contract.
constexpr int32_t kWindowCall = 880011;

// Builds the download page as raw bytes, because the window receives a page as a pointer in a
// message parameter. Zeroing first leaves the unused entries empty, and copying one byte less than
// the field keeps each client id terminated.
std::vector<uint8_t> WindowPage() {
  protocol::OptionPositionPage p{};
  p.code = protocol::kOptionPositionCode;
  p.count = 2;
  const char* clients[] = {"CLA", "CLB"};
  for (int i = 0; i < 2; ++i) {
    protocol::OptionPositionEntry& e = p.entries[i];
    std::strncpy(e.clientId, clients[i], sizeof e.clientId - 1);
    e.clientType = 30;
    e.scripCode = kWindowCall;
    e.settlementPrice = 12345;
    // Bought 200, sold and exercised 0: a balance of 200, which is two lots of 100, so the uploads
    // of 100 and 200 below both pass the quantity checks.
    e.buyQuantity = 200;
  }
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

class OptionPositionWindowTest : public ::testing::Test {
 protected:
  // Takes the window through a whole download before each test. The services must be replaced
  // before the window is created, and the page goes between the reply and the end message. The
  // process id in the folder name keeps parallel runs apart.
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) / ("option_window_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    OptionPositionServices& v = OptionPosition().services;
    // Nothing is sent: the zero only reports success, and the test plays the host by sending the
    // replies itself.
    v.sendRequest = [](const void*, int, int, Hwnd) { return 0; };
    v.subTraderId = [] { return uint16_t(3); };
    v.contract = [](int32_t code) -> std::optional<OptionContract> {
      if (code != kWindowCall) return std::nullopt;
      OptionContract c;
      c.kind = 'C';
      c.seriesId = "STKCE500";
      c.marketLot = 100;
      c.strikePrice = 50000;
      c.underlyingCode = 500101;
      c.underlyingName = "STOCK1";
      c.optionStyle = 'A';
      c.expiry = "2026-12-31";
      return c;
    };
    // In session 3 the store takes this price over the page's 12345, so the call with strike 50000
    // is in the money at 52000.
    v.referencePrice = [](int32_t) { return 52000; };
    v.marketSession = [] { return 3; };
    v.tradingDate = [] { return std::string("2026-12-17"); };
    // Answers every box at once so that no test waits for a user; the texts are kept, and the last
    // one explains a failed view check at the end of SetUp.
    v.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return IDOK;
    };
    v.chooseSaveFile = [this](Hwnd, int) { return (folder / "errors.txt").string(); };
    v.chooseLoadFile = [this](Hwnd) { return (folder / "upload.csv").string(); };
    v.toMessageScreen = [](int32_t, const uint8_t*, int) {};
    v.workspaceStepDone = [] {};
    v.mainWindow = [] { return Hwnd(0); };
    v.log = [](const std::string&) {};
    v.destroyed = [] {};
    window = CreateOptionPositionWindow(0);
    ASSERT_NE(window, 0u);
    SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
    // The messages carry pointers to locals. SendMessage returns only after the window has handled
    // them, so the locals live long enough.
    protocol::OptionPositionReply ok{};
    ok.code = protocol::kOptionPositionCode;
    SendMessage(window, kOptionDownloadReply, 1130, reinterpret_cast<LParam>(&ok));
    const std::vector<uint8_t> page = WindowPage();
    SendMessage(window, kOptionDownloadPage, 0, reinterpret_cast<LParam>(page.data()));
    protocol::OptionPositionEnd end{};
    end.code = protocol::kOptionPositionEndCode;
    end.total = 2;
    SendMessage(window, kOptionDownloadEnd, 0, reinterpret_cast<LParam>(&end));
    // The "Option Exercise" tab.
    TabControl(GetDlgItem(window, kOptionTabs)).SetCurSel(1);
    // The notification a user's click on the tab would raise is sent by hand, so that the window
    // switches its view to the newly current tab.
    NmHdr change{GetDlgItem(window, kOptionTabs), uintptr_t(kOptionTabs), TCN_SELCHANGE};
    SendMessage(window, WM_NOTIFY, kOptionTabs, reinterpret_cast<LParam>(&change));
    ASSERT_EQ(OptionPosition().view, OptionView::Exercise) << (boxes.empty() ? "" : boxes.back());
  }
  // Runs even when an assertion in SetUp has failed, hence the check for a window that was never
  // created. The errors box goes first, as a test may leave it open.
  void TearDown() override {
    CloseLoadFileErrorsBox();
    if (window) DestroyWindow(window);
  }

  // Writes the column line plus the given lines, then presses the upload button. The stream is a
  // temporary, so the file is flushed and closed before the click makes the window read it.
  void Upload(const std::string& lines) {
    std::ofstream(folder / "upload.csv") << "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,BalanceQty,ExerciseQty\n"
                                         << lines;
    SendMessage(window, WM_COMMAND, MAKEWPARAM(uint16_t(kOptionUploadButton), BN_CLICKED), 0);
  }
  ListView Selection() const { return ListView(GetDlgItem(window, kOptionSelectionList)); }

  std::filesystem::path folder;
  std::vector<std::string> boxes;
  Hwnd window = 0;
};

TEST_F(OptionPositionWindowTest, ANewQuantityOfASelectedRecordRedrawsItsRowInPlace) {
  Upload("STKCE500,CLA,CLIENT,0,0,0,100\n");
  ASSERT_EQ(Selection().ItemCount(), 1);
  EXPECT_EQ(Selection().SelectedCount(), 1);
  // The row's data is the record's own index, which the store lookup further down uses as its key.
  const LParam record = Selection().ItemData(0);
  // The user clears the row's selection; a second upload only changes its quantity.
  Selection().Select(0, false);
  // A newly listed row arrives selected, as the count of 1 above shows. A count of 0 after this
  // upload therefore proves that the row was kept.
  Upload("STKCE500,CLA,CLIENT,0,0,0,200\n");
  ASSERT_EQ(Selection().ItemCount(), 1);
  EXPECT_EQ(Selection().ItemData(0), record);
  EXPECT_EQ(Selection().SelectedCount(), 0) << "the row was drawn again, not listed afresh";
  EXPECT_EQ(OptionPosition().store.ByOwnIndex(int32_t(record))->exerciseQuantity, 200);
  // A record that was not selected yet joins the list, which is listed afresh.
  Upload("STKCE500,CLB,CLIENT,0,0,0,100\n");
  EXPECT_EQ(Selection().ItemCount(), 2);
}

TEST_F(OptionPositionWindowTest, LoadErrorsWindowTakesTheFocusAndHandsItOnAtEscape) {
  // No downloaded position belongs to CLX, so the line is refused and the errors window has
  // something to show.
  Upload("STKCE500,CLX,CLIENT,0,0,0,100\n");
  const Hwnd errors = LoadFileErrorsBox();
  ASSERT_NE(errors, 0u);
  EXPECT_EQ(GetWindowText(errors), "Option Exercise - Load File Errors");
  SendMessage(errors, WM_MOUSEACTIVATE, WParam(errors), 0);
  EXPECT_TRUE(GetFocus() == errors || IsChild(errors, GetFocus())) << "the focus is in the window";
  // The save button writes the list to the path the stubbed file chooser returns, so the error
  // text can be checked through the file.
  SendMessage(errors, WM_COMMAND, MAKEWPARAM(uint16_t(kOptionErrorsSave), BN_CLICKED), 0);
  std::ifstream saved(folder / "errors.txt");
  const std::string lines((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(lines.find("Invalid Entry for ScripCode/ClientId/Client Type"), std::string::npos) << lines;
  // Esc reaches a dialog as the IDCANCEL command, so sending that command takes the same path as
  // the key.
  SendMessage(errors, WM_COMMAND, MAKEWPARAM(uint16_t(IDCANCEL), BN_CLICKED), 0);
  EXPECT_EQ(LoadFileErrorsBox(), 0u);
  EXPECT_FALSE(IsWindow(errors));
  EXPECT_EQ(GetFocus() == window || IsChild(window, GetFocus()), true) << "the window below has the focus";
}

}  // namespace
