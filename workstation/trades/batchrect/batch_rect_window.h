// The batch rectification window (template BATCHRECT, caption "Batch
// upload"): "Load &File" reads a rectification file into its list (the lines
// it cannot use go to the load-errors window LOADTRDFILE, "Trades - Load File
// Errors"), "&Submit" sends one rectification request per selected row, one
// after the other; each host answer is kept in the trade rectification log,
// and an accepted one changes the trade's client id and type in the book.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "protocol/trade_rectification.h"
#include "workstation/admin/rectification_lines.h"
#include "workstation/trades/batchrect/batch_rect_load.h"

inline constexpr int kBatchLoadFile = 8034;
inline constexpr int kBatchSubmit = 8035;
inline constexpr int kBatchSelectAll = 8037;
inline constexpr int kBatchRemove = 8038;
inline constexpr int kBatchRemoveAll = 8039;
inline constexpr int kBatchList = 8040;
inline constexpr int kBatchStatus = 8041;
inline constexpr int kLoadErrorsList = 8045;
inline constexpr int kLoadErrorsTotal = 8046;
inline constexpr int kLoadErrorsCount = 8047;
inline constexpr int kLoadErrorsOk = 8048;
inline constexpr uint32_t kBatchRectReply = 2137;
inline constexpr std::string_view kBatchRectPositionName = "BatchRect";

extern const platform::DialogTemplate BatchRectTemplate;
extern const platform::DialogTemplate LoadTradeFileTemplate;

struct BatchRectWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  platform::Hwnd messageLine = 0;
  platform::Hwnd errorsWindow = 0;
  platform::Hwnd mainWindow = 0;
  int32_t selectedFigure = 0;
  int32_t accepted = 0;
  bool submitting = false;
  // The parser's and the checks' view of the session and the scrip master.
  RectificationContext context;
  // What the window reaches outside itself; the program's own unless a test sets them.
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"BatchRectWindowState::showBox"};
  NamedHook<void(uint32_t type)> beep{"BatchRectWindowState::beep"};
  NamedHook<std::optional<std::string>(platform::Hwnd owner)> chooseFile{"BatchRectWindowState::chooseFile"};
  NamedHook<void(int32_t tradeIndex)> refreshPositions{"BatchRectWindowState::refreshPositions"};  // for a trade whose scrip is known
  // The window is gone (the administrator's panel gives its buttons back); may stay empty.
  std::function<void()> closed;
  // The administrator's trades in place of the trade book's: set by the
  // admin trade view's panel when it opens the window, cleared by the trades
  // window's. A line's trade (its store index, -1 none) and an accepted
  // answer applied to it.
  BatchTradeFinder findAdminTrade;
  std::function<void(int32_t index, const TradeLogEntry& entry)> applyToAdminTrade;
};
BatchRectWindowState& BatchRectWindow();
void ResetBatchRectWindow();

// "&Batch Upload" of the trades window: creates the window and its store when
// missing (the store failing ends the command), then shows it on top.
platform::Hwnd OpenBatchRectWindow(platform::Hwnd mainWindow);
intptr_t BatchRectDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t LoadTradeFileDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

int LoadRectificationFile();
void AddBatchRectEntry(int32_t entryIndex);
void EnableBatchRectControls(bool enable);
void SubmitBatchRectification();
// Message 2137: wParam 1130 a reply, 1174 the request failed.
void HandleBatchRectReply(platform::WParam wParam, const protocol::TradeRectificationReply* reply);
