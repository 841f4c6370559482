#include "gaqd/windows/gaqd_app.h"

#include <cstdio>
#include <filesystem>

#include "gaqd/app/load_definitions.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/windows/drop_pause.h"
#include "platform/files/profile.h"
#include "platform/net/async_select.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

namespace {

MyApp* g_app = nullptr;

void LabelTimerProc(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  if (g_app) g_app->RefreshTraderIdLabel();
}

// One shot: the NARVPlus links' paced sends that are due now.
void SendQueueTimerProc(platform::Hwnd, uint32_t, uintptr_t id, uint32_t) {
  platform::KillTimer(0, id);
  if (!g_app) return;
  if (auto* links = dynamic_cast<NarvPlusHostLinks*>(g_app->gateway().hosts.get())) links->Queue().RunDue();
}

// The three start-up lines of the text log, each with its moment.
enum class StartLine { kOpening, kOpened, kRunning };
std::string TimeLine(StartLine which, const LogTimeTexts& t) {
  char line[96];
  switch (which) {
    case StartLine::kOpening:
      std::snprintf(line, sizeof line, "Opening Port - %d:%d:%d:%d\n", t.hour, t.minute, t.second, t.millisecond);
      break;
    case StartLine::kOpened:
      std::snprintf(line, sizeof line, "Port Opened - %d:%d:%d:%d\n", t.hour, t.minute, t.second, t.millisecond);
      break;
    case StartLine::kRunning:
      std::snprintf(line, sizeof line, "GAQ UP and RUNNING - %d:%d:%d:%d\n", t.hour, t.minute, t.second,
                    t.millisecond);
      break;
  }
  return line;
}

// readRegistry: the optimized-mode value, from PROFILE/registry.ini.
bool OptimizedModeSet() {
  char value[32] = {};
  platform::GetPrivateProfileString("SOFTWARE\\GAQ", "OptimizedMode", "", value, sizeof value,
                                    ".\\PROFILE\\registry.ini");
  return std::string(value) == "1";
}

}  // namespace

std::string GatewayTitle() {
  char title[96];
  std::snprintf(title, sizeof title, "RORADE Ver %d.%02d [MemberId :- %s]", kGatewayVersionMajor,
                kGatewayVersionMinor, "KDP");
  return title;
}

MyApp::MyApp() : gateway_(std::make_unique<Gateway>()) {
  g_app = this;
  gateway_->showBox = [this](const std::string& caption, const std::string& text) {
    platform::MessageBox(mainWindow_, text, caption, platform::MB_OK | platform::MB_ICONERROR);
  };
}

MyApp::~MyApp() {
  if (g_app == this) g_app = nullptr;
}

MyApp* MyApp::Current() { return g_app; }

MyApp::Start MyApp::InitInstance() {
  Gateway& g = *gateway_;
  RegisterGaqdResources();
  g.GatewayMode = kGatewayModeLocal;
  const LoadOutcome loaded = LoadMessageDefinitions(g);
  if (loaded == LoadOutcome::kEndProcess) return Start::kEndProcess;
  if (loaded != LoadOutcome::kLoaded) return Start::kEnd;
  if (!g.logs.OpenFileHandles(g.contractTimes)) return Start::kEnd;
  // The host links: the NARVPlus hosts of the site's host lists, the older
  // host and the auction host of the site file.
  auto narvPlus = std::make_unique<NarvPlusHostLinks>();
  narvPlus->Queue().arm = [](std::chrono::milliseconds after) {
    platform::SetTimer(0, 0, static_cast<uint32_t>(after.count()), SendQueueTimerProc);
  };
  g.hosts = std::move(narvPlus);
  for (const std::string& warning : g.settings.warnings) g.logs.Text(warning);

  g.narvBroadcastCount = 0;
  g.narvPlusBroadcastCount = 0;
  // The port goes into the site file before any window of the gateway exists:
  // the workstation reads it once it sees the gateway.
  const LogTimeTexts opening = g.logs.Times();
  g.StartListener();
  const LogTimeTexts opened = g.logs.Times();

  g.startLabelTimer = [this] {
    if (labelTimer_ == 0) labelTimer_ = platform::SetTimer(0, 0, 5000, LabelTimerProc);
    return labelTimer_;
  };
  g.dashboardChanged = [this] { SyncEventList(); };
  g.dropPause = TimedDropPause();

  if (!CreateMainWindow()) return Start::kEnd;
  // From now on the notices go to the main window, also while a box is up.
  g.socketWindow = mainWindow_;
  if (g.listener.handle != platform::INVALID_SOCKET) {
    platform::AsyncSelect(g.listener.handle, mainWindow_, g.socketMessage, platform::kAllSocketEvents);
  }
  dashboard_ = CreateDashboard(*this, mainWindow_);
  if (!dashboard_) return Start::kEnd;
  platform::ShowWindow(dashboard_, platform::SW_SHOWMINIMIZED);
  platform::SetWindowText(dashboard_, GatewayTitle());

  ConfigParamRecord config = g.logs.ConfigParam();
  SetConfigOptimizedMode(config, OptimizedModeSet());
  g.logs.SetConfigParam(config);
  if (!g.logs.WriteConfigParam()) g.logs.Text("Could not write Config Param into ILog file\n");
  // In this mode the start-up state is always "0": the settings file is not read.
  g.ApplyGatewayState("0");
  platform::SetDlgItemText(dashboard_, 1024, g.modeText);
  // Broadcast dump files of days gone are removed at every start.
  CleanupDumpFiles(std::filesystem::current_path(), g.logs.Now());

  g.logs.Text(TimeLine(StartLine::kOpening, opening));
  g.logs.Text(TimeLine(StartLine::kOpened, opened));
  g.logs.Text(TimeLine(StartLine::kRunning, g.logs.Times()));
  return Start::kRun;
}

bool MyApp::CreateMainWindow() {
  mainWindow_ = CreateGaqdMainWindow(*this);
  return mainWindow_ != 0;
}

int MyApp::ExitInstance() {
  gateway_->ExitInstance();
  if (labelTimer_) platform::KillTimer(0, labelTimer_);
  labelTimer_ = 0;
  return 0;
}

bool MyApp::PreTranslateMessage(platform::Message& msg) {
  if (msg.hwnd == 0 && msg.message == gateway_->socketMessage) {
    gateway_->OnSocketNotice(static_cast<platform::Socket>(msg.wParam), platform::SelectEvent(msg.lParam),
                             platform::SelectError(msg.lParam));
    return true;
  }
  if (dashboard_ && platform::IsWindow(dashboard_) &&
      (msg.hwnd == dashboard_ || platform::IsChild(dashboard_, msg.hwnd))) {
    // Enter and Escape never close the dashboard.
    if (msg.message == platform::WM_KEYDOWN &&
        (msg.wParam == platform::VK_RETURN || msg.wParam == platform::VK_ESCAPE)) {
      return true;
    }
    return platform::IsDialogMessage(dashboard_, &msg);
  }
  return false;
}
