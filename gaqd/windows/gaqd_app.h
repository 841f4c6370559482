// MyApp: the gateway's application. It brings the gateway up in the system's
// order (definitions, logs, the listener with its port in the site file, then
// the hidden main window and the dashboard), runs the one-second and
// five-second timers on the window thread and closes every slot and log at
// exit.
#pragma once

#include <memory>
#include <string>

#include "gaqd/app/gateway.h"
#include "gaqd/app/latency_test.h"
#include "platform/kernel/message.h"
#include "platform/window/types.h"

inline constexpr const char* kGaqdMainWindowClass = "GaqdWndClass";
inline constexpr int kDashboardTimerId = 9999;

// The title of the main window and the dashboard: "RORADE Ver 68.00 [MemberId :- KDP]".
std::string GatewayTitle();

class MyApp {
 public:
  MyApp();
  ~MyApp();
  MyApp(const MyApp&) = delete;
  MyApp& operator=(const MyApp&) = delete;

  enum class Start { kRun, kEnd, kEndProcess };
  // Everything after the start word check (which main does first).
  Start InitInstance();
  int ExitInstance();

  // For the message loop: dialog keys of the dashboard, socket notices that
  // arrived before the main window existed.
  bool PreTranslateMessage(platform::Message& msg);

  Gateway& gateway() { return *gateway_; }
  platform::Hwnd MainWindow() const { return mainWindow_; }
  platform::Hwnd Dashboard() const { return dashboard_; }
  platform::Hwnd TraderIdLabel() const { return traderIdLabel_; }

  // The application object of this process (tests make their own, one at a time).
  static MyApp* Current();

  // Dashboard work the window procedures call.
  void SyncEventList();
  void RefreshDashboard();
  void RefreshTraderIdLabel();
  void OnMenuCommand(int command);
  void CloseFromDashboard();
  void UpdateMenu(platform::HMenu menu);
  // Command 40010: opens the latency window, or closes it when it is visible.
  void ToggleLatencyWindow();
  void CloseLatencyWindow();
  platform::Hwnd LatencyWindow() const { return latencyWindow_; }

  platform::Hwnd mainWindow_ = 0;
  platform::Hwnd dashboard_ = 0;
  platform::Hwnd traderIdLabel_ = 0;
  uintptr_t labelTimer_ = 0;
  size_t shownEvents_ = 0;
  platform::Hwnd latencyWindow_ = 0;
  LatencyStore latencyStore_;
  LatencyProbe latencyProbe_;
  bool latencyTested_ = false;

 private:
  bool CreateMainWindow();
  std::unique_ptr<Gateway> gateway_;
};

// The windows (main_window.cpp, dashboard_window.cpp, config_settings_dialog.cpp).
platform::Hwnd CreateGaqdMainWindow(MyApp& app);
platform::Hwnd CreateDashboard(MyApp& app, platform::Hwnd owner);
// D_ConfigSettings: the gaq.ini settings dialog, modal.
void ShowConfigSettings(platform::Hwnd owner);
void RegisterGaqdResources();
