// The odd-lot grab window DLGODDGRAB ("Grab Odd Lots"): the trader refreshes
// one equity scrip's odd-lot book from the odd-lot market (20010), sees the
// best buy and sell odd lots in two lists and grabs up to 25 selected odd
// lots of one side (20015 Grab Buy sells to those buyers, 20016 Grab Sell
// buys from those sellers). Answers 1645, 1648 and 1649 and the book records
// 1646 and 1647 arrive as window messages from the host link's dispatchers.
//
// An answer that never comes would leave the action buttons disabled for
// good: each refresh and grab arms a wait (KDP_WAIT_ODDLOT_ANSWER_MS, 60 s)
// whose end is handled as the request's transport failure; an answer that
// comes later is only logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/orders/book/order_record.h"
#include "workstation/orders/oddlot/odd_lot_book.h"

// Controls of DLGODDGRAB.
inline constexpr int kGrabScripIdList = 1046;
inline constexpr int kGrabScripCodeList = 1047;
inline constexpr int kGrabScripName = 167;
inline constexpr int kGrabScripGroup = 1599;
inline constexpr int kGrabUpperLimitQty = 459;
inline constexpr int kGrabRefreshButton = 1048;
inline constexpr int kGrabBuyList = 1049;
inline constexpr int kGrabSellList = 1052;
inline constexpr int kGrabBuyHeader = 1050;
inline constexpr int kGrabSellHeader = 1051;
inline constexpr int kGrabSortQuantityRadio = 1063;
inline constexpr int kGrabSortRateRadio = 1064;
inline constexpr int kGrabSortBuyButton = 1065;
inline constexpr int kGrabSortSellButton = 1066;
inline constexpr int kGrabSelectAllBuyButton = 225;
inline constexpr int kGrabSelectAllSellButton = 159;
inline constexpr int kGrabBuyOrdersTotal = 164;
inline constexpr int kGrabSellOrdersTotal = 165;
inline constexpr int kGrabBuyQtyTotal = 1069;
inline constexpr int kGrabSellQtyTotal = 1070;
inline constexpr int kGrabClientId = 1053;
inline constexpr int kGrabRetainClientId = 9115;
inline constexpr int kGrabClientType = 239;
inline constexpr int kGrabRetainClientType = 317;
inline constexpr int kGrabBuyButton = 1067;
inline constexpr int kGrabSellButton = 1068;
inline constexpr int kGrabStatusLine = 1055;

// Window messages of the answers and records.
inline constexpr uint32_t kOddLotRefreshReplyMessage = 1645;
inline constexpr uint32_t kOddLotBookRecordMessage = 1646;
inline constexpr uint32_t kOddLotBookEndMessage = 1647;
inline constexpr uint32_t kOddLotBuyGrabReplyMessage = 1648;
inline constexpr uint32_t kOddLotSellGrabReplyMessage = 1649;

// Timers: the two type-ahead buffers and the answer wait.
inline constexpr uintptr_t kGrabScripIdTypeAheadTimer = 1061;
inline constexpr uintptr_t kGrabScripCodeTypeAheadTimer = 1062;
inline constexpr uintptr_t kGrabAnswerWaitTimer = 1071;

inline constexpr int kMaxOddLotsPerGrab = 25;
// Order log events of a grab.
inline constexpr int kOrderLogGrabSent = 7;
inline constexpr int kOrderLogGrabFailed = 8;

inline constexpr std::string_view kOddLotGrabPosition = "DlgOddGrab";

// What the window reads and charges of the limits, the client lists and the
// order log. The limit checks pass while unset.
struct OddLotGrabHooks {
  // 1 when the grab value (paise) keeps the segment's net value within the limit.
  NamedHook<int(int64_t paise, char side, char segment)> checkNetValueLimit{"OddLotGrabHooks::checkNetValueLimit"};
  // True when the trader holds neither AVM right.
  NamedHook<bool()> lacksAvmRights{"OddLotGrabHooks::lacksAvmRights"};
  // 1 when the value fits the group-wise limit; 0 with the group's name.
  NamedHook<int(int32_t scripCode, double value, char side, std::string& group)> checkGroupLimit{
      "OddLotGrabHooks::checkGroupLimit"};
  NamedHook<void(int32_t scripCode, double value, char side)> updateGroupLimitUsage{
      "OddLotGrabHooks::updateGroupLimitUsage"};
  // The remaining gross buy ('B') or sell ('S') limit in rupees, and its charge.
  NamedHook<double(char side)> remainingGrossLimit{"OddLotGrabHooks::remainingGrossLimit"};
  NamedHook<void(char side, double value)> chargeGrossLimit{"OddLotGrabHooks::chargeGrossLimit"};
  NamedHook<void()> updateLimitCaptions{"OddLotGrabHooks::updateLimitCaptions"};
  // 0 to go on with the complete client id in `complete`; non-zero to stop
  // (after its own box). Unset: the client id is taken as typed.
  NamedHook<int(platform::Hwnd window, std::string_view client, int mode, std::string_view clientType, int control,
                std::string& complete)>
      checkShortClientList{"OddLotGrabHooks::checkShortClientList"};
  NamedHook<void(int event, const OrderRecord& record, int16_t status, std::string_view text)> appendOrderLog{
      "OddLotGrabHooks::appendOrderLog"};
  // Hour and minute of the exchange clock; unset: those of the log-on.
  NamedHook<std::pair<int, int>()> exchangeClock{"OddLotGrabHooks::exchangeClock"};
  // The boxes the window shows; unset: the platform's message box.
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)> showBox;  // empty: the platform's message box
  // The toolbar button 1436: checked while the window shows.
  NamedHook<void(bool checked)> checkToolbarButton{"OddLotGrabHooks::checkToolbarButton"};
};

// The records of the grab in flight, kept for the order log.
struct OddLotGrabTable {
  std::array<OrderRecord, kMaxOddLotsPerGrab> records{};
  int count = 0;
};

enum class OddLotQuery { kNone, kRefresh, kGrabBuy, kGrabSell };

struct OddLotGrabState {
  OddLotGrabHooks hooks;
  platform::Hwnd window = 0;
  std::unique_ptr<OddLotBooks> books;  // null when the initialisation could not make them
  int32_t refreshedScrip = -1;
  int sortKey = kOddLotSortByRate;
  double grabValue = 0;
  int rememberedClientType = 0;
  std::string clientTypeText;
  std::string typedId, typedCode;
  int32_t searchPosition = 0;
  int appliedSelection = -1;
  OddLotQuery inFlight = OddLotQuery::kNone;
  OddLotGrabTable grabTable;
  // Set by tests that refuse the books' allocation.
  bool failBookAllocation = false;
};

OddLotGrabState& OddLotGrab();
void ResetOddLotGrabState();

extern const platform::DialogTemplate DLGODDGRAB;

// Creates the window hidden (owner the main window); 0 after the failure box.
platform::Hwnd CreateOddLotGrabWindow(platform::Hwnd mainWindow);
intptr_t OddLotGrabDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// Steps the window's commands run, for the host link and tests.
void ResetOddLotGrab(platform::Hwnd window);
void SyncOddLotClientType(platform::Hwnd window);
void SendOddLotRefresh(platform::Hwnd window);
void SendOddLotGrab(platform::Hwnd window, char side);
