// The index trend window "VRX MORVAL" (class Morval_Class): the day's course
// of the flagship index as bars or a line around the reference value, with
// "S&ave Index" (1222) and the "Mode" popup (Bar 1543, Continuous 1544) in
// its system menu.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/window/canvas.h"
#include "workstation/market/trend/index_trend.h"

inline constexpr const char* kIndexTrendClass = "Morval_Class";
inline constexpr const char* kIndexTrendCaption = "VRX MORVAL";
inline constexpr uint32_t kSaveIndexCommand = 1222;
inline constexpr uint32_t kBarModeCommand = 1543;
inline constexpr uint32_t kContinuousModeCommand = 1544;

struct IndexTrendWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd owner = 0;
  int scroll = 0;           // 0-100
  bool continuous = false;  // Bar is the default
  int32_t scale = 50;
};

IndexTrendWindowState& IndexTrendWindow();

bool RegisterIndexTrendClass();
// Creates "VRX MORVAL" (visible, at 100, 90, 500 x 330, owned by the main window).
void CreateIndexTrendWindow();
platform::Hwnd IndexTrendWindowHandle();
platform::LResult IndexTrendWndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
// The chart of the points on a canvas of the given client size (frame, axis, grid, points).
void DrawIndexTrend(platform::Canvas& canvas, int width, int height, const IndexTrendState& trend,
                    const IndexTrendWindowState& window);
