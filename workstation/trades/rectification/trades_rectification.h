// The trades window's selection panel and rectification group: "S&elect"
// (1752) and "&DeSelect All" (1755) over the trades list 2998, "&Rectify"
// (1749, a new client id) and "Cl&ient Type Rectify" (401, a new client type)
// that send one code 1847 request per selected equity trade, the next one
// from the reply (2055 and 2112), "&Batch Upload" (8032), and
// RectMessageList, the host's refusal text of each trade.
//
// The trades window hands its messages to TradesRectificationMessage first;
// the window's creation and destruction call OpenTradesRectification and
// CloseTradesRectification.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/trade_rectification.h"

inline constexpr int kRectSelect = 1752;
inline constexpr int kRectDeselectAll = 1755;
inline constexpr int kRectClientIdCommand = 1749;
inline constexpr int kRectClientTypeCommand = 401;
inline constexpr int kRectBatchUpload = 8032;
inline constexpr uint32_t kRectClientIdReply = 2055;
inline constexpr uint32_t kRectClientTypeReply = 2112;

#pragma pack(push, 1)
struct RectMessageEntry {
  int32_t tradeIndex;
  char message[40];  // at most 39 characters
};
#pragma pack(pop)
static_assert(sizeof(RectMessageEntry) == 44);

struct RectificationFlow {
  std::vector<int> rows;        // selected list rows, in list order
  std::vector<int32_t> trades;  // their trade indexes
  int position = 0;
  bool waiting = false;
};

struct TradesRectificationState {
  RectificationFlow clientIdFlow;
  RectificationFlow clientTypeFlow;
  int selectionCount = 0;
  int submitted = 0;
  std::string newClientId;
  int chosenType = 0;  // row of ClientTypeTable
  // RectMessageList: allocated for 10 records, grown by 10.
  std::vector<RectMessageEntry> messages;
  int32_t messageCount = 0;
  int32_t messageLastIndex = -1;
  size_t messageLimit = size_t(1) << 20;  // a growth past it fails (tests lower it)

  // What the flows reach outside the trades folder.
  NamedHook<int(platform::Hwnd dialog, std::string_view id, std::string& resolved)> checkShortClient{
      "TradesRectificationHooks::checkShortClient"};
  NamedHook<void(platform::Hwnd mainWindow)> openBatchWindow{"TradesRectificationHooks::openBatchWindow"};
  NamedHook<void(int32_t tradeIndex)> repaintTrade{"TradesRectificationState::repaintTrade"};
  NamedHook<void(int32_t tradeIndex)> refreshPositions{"TradesRectificationState::refreshPositions"};
  NamedHook<void(int32_t tradeIndex, int16_t event, std::string_view text)> appendOrderLog{"TradesRectificationState::appendOrderLog"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"TradesRectificationState::showBox"};
  NamedHook<void()> beep{"TradesRectificationState::beep"};
};
TradesRectificationState& TradesRectification();
void ResetTradesRectification();

// The trades window's messages: the result when the message was one of these, else nullopt.
std::optional<intptr_t> TradesRectificationMessage(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                                   platform::LParam lParam);
void OpenTradesRectification();
void CloseTradesRectification();

int AllocRectMessageList(std::string_view label);
int ExpandRectMessageList();
// The host's last refusal text of a trade ("" when none).
std::string TradeRectificationMessage(int32_t tradeIndex);

void EnableRectificationControls(platform::Hwnd dialog, bool enable);
void UpdateRectifyClientIdField(platform::Hwnd dialog);
void SelectTrades(platform::Hwnd dialog);
void DeselectAllTrades(platform::Hwnd dialog);
int SelectAssociatedTrades(platform::Hwnd dialog, int32_t tradeIndex, int32_t count);
