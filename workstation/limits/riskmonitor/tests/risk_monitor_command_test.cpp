// The main window's command 9307: the hidden details window first, the
// refusal without downloaded limits, then the window built and shown.
#include <gtest/gtest.h>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/limits/riskmonitor/custom_settings.h"
#include "workstation/limits/riskmonitor/risk_monitor_command.h"
#include "workstation/limits/riskmonitor/risk_monitor_window.h"
#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace platform;
using namespace risktest;

namespace {

// Runs the main window's risk monitor command with its services replaced by fixture members. The
// command needs two passes: the first creates the details window, leaves it hidden and sets the
// wait flag, and the second finds that window and opens the monitor. SetUp only lists a trader and
// never calls Build, so the command has to build the tables itself. Refused calls are judged by
// the box text and the number of waits ended.
class RiskMonitorCommandTest : public RiskTest {
 protected:
  void SetUp() override {
    RiskTest::SetUp();
    ResetRiskMonitorWindow();
    ResetRiskMonitorCommand();
    RiskMonitorCommandServices& c = RiskMonitorCommand();
    c.detailsWindow = [this] { return details_; };
    c.createDetailsWindow = [this](Hwnd) {
      // A refusal leaves details_ at 0, and returning that 0 is how the command learns that
      // creation failed.
      if (!refuseDetails_)
        details_ = CreateDialog(CUSTOMSETTINGS, 0, [](Hwnd, uint32_t message, WParam wParam, LParam) -> intptr_t {
          if (message == ipc::AM_SHOW_HIDE) lastShowParameter() = wParam;
          return 0;
        });
      return details_;
    };
    c.limitsDownloaded = [this] { return downloaded_; };
    c.setWaitFlag = [this](bool w) { waiting_ = w; };
    c.endWait = [this] { ++waitsEnded_; };
    c.showBox = [this](Hwnd, const char* text, const char* caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + text);
      return 1;
    };
    RiskMonitorWindow().services.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    Trader(101, "NORTH", "G1");
  }
  void TearDown() override {
    // The windows go first, because their handles are read from the state that the resets below
    // clear.
    if (Hwnd w = RiskMonitorWindow().window; w && IsWindow(w)) DestroyWindow(w);
    if (Hwnd s = CustomSettingsWindow(); s && IsWindow(s)) DestroyWindow(s);
    if (details_ && IsWindow(details_)) DestroyWindow(details_);
    ResetRiskMonitorCommand();
    ResetRiskMonitorWindow();
    RiskTest::TearDown();
  }
  // The dialog procedure captures nothing and cannot reach the fixture, so it records the
  // parameter in a static. The value outlives a single test.
  static WParam& lastShowParameter() {
    static WParam value = 0;
    return value;
  }
  Hwnd details_ = 0;
  bool refuseDetails_ = false;
  bool waiting_ = false;
  int waitsEnded_ = 0;
};

TEST_F(RiskMonitorCommandTest, FirstTheHiddenDownloadThenTheWindow) {
  RunRiskMonitorCommand(0);
  ASSERT_NE(details_, 0u);
  EXPECT_EQ(lastShowParameter(), 4u);
  EXPECT_FALSE(IsWindowVisible(details_));
  EXPECT_TRUE(waiting_);
  EXPECT_EQ(RiskMonitorWindow().window, 0u);
  RunRiskMonitorCommand(0);  // the details window hands the command back
  const Hwnd monitor = RiskMonitorWindow().window;
  ASSERT_NE(monitor, 0u);
  EXPECT_TRUE(IsWindowVisible(monitor));
  EXPECT_EQ(GetWindowText(monitor), "Risk Monitoring Window - Trader View - All / All");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RiskMonitorCommandTest, RefusalsEndTheWait) {
  refuseDetails_ = true;
  RunRiskMonitorCommand(0);
  EXPECT_EQ(boxes_.back(), "NARV ERROR: Failed To Create Trade Limit Details Box ");
  EXPECT_FALSE(waiting_);
  refuseDetails_ = false;
  // This call succeeds in creating the details window, so the next one gets past that step and
  // reaches the check for downloaded limits.
  RunRiskMonitorCommand(0);
  downloaded_ = false;
  RunRiskMonitorCommand(0);
  EXPECT_EQ(boxes_.back(), "! RM Query Error !: Please download Trades and Traders Limit.");
  // One end of wait for each of the two refusals; the call between them leaves its wait running.
  EXPECT_EQ(waitsEnded_, 2);
  EXPECT_EQ(RiskMonitorWindow().window, 0u);
}

}  // namespace
