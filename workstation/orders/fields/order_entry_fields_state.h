// What the order entry window's field routines keep for the window's life:
// the segment and field set shown, the current scrip, the saved client fields
// of each segment, the derivative series range and strike list, the currency
// underlying positions and the type-ahead texts. One window, one state,
// reached through OrderEntryFields(); a test makes a fresh one with
// ResetOrderEntryFieldsState().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "ipc/market_tables.h"
#include "platform/kernel/message.h"
#include "platform/window/window_class.h"
#include "workstation/market/market_boxes.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/traded_position.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/short_client_list.h"


// The trader limit values the common order entry checks read.
struct CommonOrderLimitValues {
  int quantityWarningOn = 0;  // 1 on
  int32_t quantityWarningLimit = 0;
  int valueWarningOn = 0;  // 1 on
  int32_t valueWarningLimit = 0;
  char grossBuyCheck = 'N';  // 'Y' on
  double grossBuyLeft = 0;
  char grossSellCheck = 'N';
  double grossSellLeft = 0;
  char avmBuyAllowed = 'Y';  // 'N' not allowed
  char avmSellAllowed = 'Y';
};

// Pieces of other subsystems the field routines call. Unset: that piece is
// not built in this version and the step is skipped (or passes).
struct OrderEntryFieldHooks {
  // The market session code (5 = post-closing).
  NamedHook<int32_t()> marketSession{"OrderEntryFieldHooks::marketSession"};
  // The trader's "Market Protection" setting text.
  NamedHook<std::string()> marketProtectionText{"OrderEntryFieldHooks::marketProtectionText"};
  // The remaining buy and sell limits in the order windows' captions.
  NamedHook<void()> updateLimitCaptions{"OrderEntryFieldHooks::updateLimitCaptions"};
  // The two margin percentages (2748, 2749) of an equity scrip, or of a
  // derivative scrip search row, target 'O'.
  NamedHook<void(int32_t index, char target)> showScripMarginPercent{"OrderEntryFieldHooks::showScripMarginPercent"};
  NamedHook<void(int32_t searchRow, char target)> showDerivativeMarginPercent{
      "OrderEntryFieldHooks::showDerivativeMarginPercent"};
  // The scrip help window.
  NamedHook<void(int32_t index)> showScripInHelp{"OrderEntryFieldHooks::showScripInHelp"};
  NamedHook<void(int32_t index)> selectScripInHelp{"OrderEntryFieldHooks::selectScripInHelp"};
  // The scrip's traded totals (its NetPositionEntry row).
  NamedHook<TradedPosition(int32_t index)> netPosition{"OrderEntryFieldHooks::netPosition"};
  // The square-off quantity check of the window, cleared by the type-ahead.
  NamedHook<void()> clearSquareOffCheck{"OrderEntryFieldHooks::clearSquareOffCheck"};

  // The common order entry's limit checks.
  NamedHook<CommonOrderLimitValues()> traderLimits{"OrderEntryFieldHooks::traderLimits"};
  NamedHook<int(platform::Hwnd dialog, int statusId, int32_t code, int32_t qty, char side)> checkAvailableScripQty{
      "OrderEntryFieldHooks::checkAvailableScripQty"};
  NamedHook<int(int32_t code, double value, char side, std::string& group)> checkGroupLimit{
      "OrderEntryFieldHooks::checkGroupLimit"};
  NamedHook<int(double valueHundredths, char side, char segment)> checkNetValueLimit{
      "OrderEntryFieldHooks::checkNetValueLimit"};
  NamedHook<void(platform::Hwnd dialog)> resetCommonOrderEntryFields{
      "OrderEntryFieldHooks::resetCommonOrderEntryFields"};
};

// The client fields of one segment, kept while the window shows another.
struct SavedClientFields {
  std::string shortClient;  // at most 11 characters
  std::string clientId;     // at most 11 characters
  int clientTypeRow = 0;
  int retentionRow = 0;
};

// One strike of the current underlying and expiry.
struct StrikeListEntry {
  int32_t strike = 0;  // hundredths
  int32_t scripCode = 0;
};

// A row of the currency underlying position map.
struct CurrencyPositionEntry {
  int32_t position = -1;
  int32_t row = -1;
};

// The order entry values the common order entry fills (the order being built).
struct CommonOrderValues {
  std::string rateText, totalQtyText, revealedQtyText;
  std::string clientId;
  std::string contractsText;
  int clientTypeRow = 0;
  int retentionRow = 0;
  std::string sideText;  // "", "BUY", "SELL"
  int entrySource = 0;   // 100: the client type code comes from the table by side
  double orderValue = 0;  // rupees, kept after the value checks
  bool warningShown = false;
};

struct OrderEntryFieldsState {
  OrderEntryFieldHooks hooks;
  ScripMasterState* master = nullptr;  // the workstation's scrip master unless a test sets one
  MessageBoxFunction showBox = ShowPlatformMessageBox;
  ShortClientLists* clients = nullptr;  // the workstation's short client lists unless a test sets one
  // The touchline and scrip detail rows; the workstation's tables when unset.
  DefaultingHook<std::span<TouchlineRecord>()> touchlineRows;  // empty: the market data tables' touchlines
  DefaultingHook<std::span<ScripDetailRecord>()> scripDetailRows;  // empty: the market data tables' scrip details

  // ---- Segment and field set ----
  int SegmentRow = kSegmentEquity;        // combo 8010
  int lastSegmentIndex = kSegmentEquity;  // the segment whose client fields are shown
  int DervInstrumentRow = 0;              // combo 9148 row
  int previousInstrumentType = 0;
  int CurrencyKindRow = 0;  // combo 9451 row
  char fieldSetLetter = 'E';
  OrderEntryComboPair currentPair = kOrderEntryScripComboPairs[0];
  int keepClientBox = kOrderEntryKeepEquityClientBox;
  int keepClientTypeBox = kOrderEntryKeepEquityClientTypeBox;

  // ---- Current scrip ----
  int32_t currentScrip = -1;      // CurrentScrip
  int32_t currentScripCopy = -1;  // the copy the broadcast intake reads
  int32_t currentScripCode = 0;   // the code last shown
  int32_t shownScripCodeBefore = 0;  // the code shown before the current one
  int32_t assetScripCode = -1;    // whose last traded price the intake keeps in 8020
  int32_t referenceCode = -1, referencePrice = -1;  // the last "Asset Value" shown
  bool referenceShown = false;
  char bestRatesMark = '0';
  bool submitQuestionOpen = false;  // a scrip re-selection then fills no rate

  // ---- Client fields ----
  std::array<SavedClientFields, 4> savedClients;
  std::string lastClientTypeText;
  int lastClientTypeSegment = -1;
  std::string orderClientId;   // the order's client id (at most 11 characters)
  std::string clientTypeText;  // the order entry's client type
  bool clientFound = false;
  std::string nameLine;

  // ---- Type-ahead ----
  std::string scripIdTyped;    // up to 39 characters
  std::string scripCodeTyped;  // up to 7
  std::string underlyingTyped; // up to 39

  // ---- Derivative series ----
  // First and last rows of the underlying's future series or, for options,
  // of its run in the option expiry date table.
  int32_t seriesFirst = -1, seriesLast = -1;
  std::vector<StrikeListEntry> strikeList;
  size_t strikeListCapacity = 0;  // entries allocated; 0 without a list
  bool strikeListAllocated = false;
  int32_t lastUnderlyingPosition = -1;
  int32_t underlyingScripCode = -1;
  char underlyingListKind = 0;  // the kind the underlying lists were last filled for

  // ---- Currency ----
  std::vector<CurrencyPositionEntry> currencyPositionMap;
  int32_t currencyUnderlyingPosition = -1;
  int32_t currencyUnderlyingRow = -1;
  bool reselectingSameItem = false;  // the window re-selects the item it shows

  // ---- Common order entry ----
  CommonOrderValues common;

  ScripMasterState& Master() const;
  ShortClientLists& Clients() const;
  std::span<TouchlineRecord> Touchlines() const;
  std::span<ScripDetailRecord> ScripDetails() const;
};

OrderEntryFieldsState& OrderEntryFields();
void ResetOrderEntryFieldsState();

// The combos' own procedures behind the field routines' subclasses.
void KeepOwnProc(platform::Hwnd control, platform::WndProc proc);
bool HasOwnProc(platform::Hwnd control);
// Calls the control's own procedure (forgotten at WM_NCDESTROY).
platform::LResult CallOwnProc(platform::Hwnd control, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

// Small helpers every routine of the folder uses.
std::string ControlText(platform::Hwnd window, int id, size_t maxChars);
void SetControlText(platform::Hwnd window, int id, std::string_view text);
void ShowControl(platform::Hwnd window, int id, bool show);
void EnableControl(platform::Hwnd window, int id, bool enable);
std::string TrimBlanks(std::string_view text);
// The scrip master record at an index, or nullptr outside the master.
const ScripMasterRecord* ScripAt(const ScripMasterState& master, int32_t index);
// A text field of a record up to its NUL (or its width), trailing blanks kept.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}
// Copies `text` into a fixed field, cut to fit and always terminated.
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = '\0';
}
