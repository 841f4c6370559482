// What the administrator's pending-order window "ADMINORDDEL" relies on: its
// rows (the orders of the chosen traders, asked for one trader at a time with
// 1311), the step at the end of each trader's download (1520 while the
// personal download kind is 51), the filters by trader, client and scrip,
// the sort, the message of one row, the CSV save of the listed orders, and
// the enabling of its controls. No command of this version opens the window;
// its rows and state live here for whichever does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/types.h"
#include "workstation/admin/deletionlog/admin_deletion_log.h"

inline constexpr int32_t kAdminPendingOrderDownloadKind = 51;
inline constexpr std::string_view kAdminOrderFilterAll = "--ALL--";

// The window's controls.
inline constexpr int kAdminOrderQueryButton = 2969, kAdminOrderSelectAllButton = 2970, kAdminOrderDeleteButton = 2971;
inline constexpr int kAdminOrderList = 2968, kAdminOrderReplyEdit = 2975;
inline constexpr int kAdminOrderTraderFilter = 2981, kAdminOrderClientFilter = 2982, kAdminOrderScripFilter = 2983;
inline constexpr int kAdminOrderFilterButton = 2984;

struct AdminPendingOrderServices {
  // Queues a request (SendHostRequest with the window as status window): its slot, or -1.
  NamedHook<int(const void* request, int length, platform::Hwnd owner)> sendRequest{
      "AdminPendingOrderServices::sendRequest"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "AdminPendingOrderServices::showBox"};
  NamedHook<uint16_t()> subTraderId{"AdminPendingOrderServices::subTraderId"};
  // The dispatcher's personal download kind (51 while a trader's orders come; 0 after).
  NamedHook<void(int32_t kind)> setPersonalDownloadKind{"AdminPendingOrderServices::setPersonalDownloadKind"};
  // The records the dispatcher counted in the trader's 1311 pages.
  NamedHook<int32_t()> receivedCount{"AdminPendingOrderServices::receivedCount"};
  // The save file chosen (Export folder; empty: cancelled).
  NamedHook<std::string(platform::Hwnd owner)> chooseSaveFile{"AdminPendingOrderServices::chooseSaveFile"};
  NamedHook<void(const std::string& line)> log{"AdminPendingOrderServices::log"};
};

struct AdminPendingOrdersState {
  platform::Hwnd window = 0;
  std::vector<AdminPendingOrderRow> rows;
  std::vector<int32_t> listed;  // list position -> row
  std::vector<int32_t> chosenTraders;
  bool allTradersChosen = false;
  size_t nextTrader = 0;
  std::string queryScrip;  // the scrip code typed for the query; empty: every scrip
  bool cancelRequested = false, filterOn = false, filtersReset = false, queryRunning = false;
  bool downloadErrorOpen = false;
  int32_t queriedTrader = 0;
  std::string scripFilter{kAdminOrderFilterAll}, clientFilter{kAdminOrderFilterAll}, traderFilter{kAdminOrderFilterAll};
  AdminPendingOrderServices services;
};
AdminPendingOrdersState& AdminPendingOrders();
void ResetAdminPendingOrders();

// The row's message: the first 39 characters of `text`.
void SetAdminPendingOrderMessage(std::string_view text, size_t row);
// Lists the rows that match every filter that is not "--ALL--" (store order).
void FilterAdminPendingOrders(std::string_view scrip, std::string_view client, std::string_view trader);
// Lists `row` at the end of the list.
void AddAdminPendingOrderRow(size_t row);
// The sort of the list by column 1 to 8 (trader, quantity, revealed quantity,
// scrip code, scrip id, rate, trigger rate, client id); `flag` 0 ascending,
// 1 descending (the client id column the other way round); ties by scrip code.
// `scripId` gives the scrip master's id (false: unknown).
int CompareAdminPendingOrders(const AdminPendingOrderRow& a, const AdminPendingOrderRow& b, int column, int flag,
                              const std::function<bool(int32_t, std::string&)>& scripId = {});
// The listed rows as the CSV the save writes: the header, one line per row in list order.
std::string AdminPendingOrdersCsv(const std::function<bool(int32_t, std::string&)>& scripId);
// The save: a chosen file, the CSV, "Pending Orders Saved in File %s"; false when not written.
bool SaveAdminPendingOrders(const std::function<bool(int32_t, std::string&)>& scripId);
// The message of the one row selected (list positions); nullopt with the box for more than one.
std::optional<std::string> AdminOrderListMessage(const std::vector<int32_t>& selectedPositions);

// One page of the trader's pending orders (1311: the count at +4, 1 to 12,
// entries of 84 bytes from +12) appended to the rows; the rows taken, or -1
// for a page whose count does not fit its length.
int TakeAdminPendingOrderPage(const uint8_t* page, size_t length);
// The next chosen trader's query (1311); false when a cancel was pending, no
// trader is left, or no slot was free.
bool SendAdminPendingOrderQuery();
// The end of a trader's download (1520: the count at +4), while the kind is 51.
void EndAdminPendingOrderDownload(const uint8_t* message, size_t length);
void EnableAdminOrderDeleteControls(bool on);
void ResetAdminOrderDeleteFilters();
