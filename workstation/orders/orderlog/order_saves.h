// The saves of the pending and returned order books into text files: the
// pending list's "Sa&ve" (and its automatic save at log-off), and the
// returned list's three forms (its own pipe save, the readable CSV report and
// the CSV in the batch upload layout, which the batch window loads again).
//
// Each save takes the list's rows in their displayed order as order indexes
// (-1 for a row whose item data the list could not give) and reads every
// value from the order table and the scrip master. A row whose client id or
// scrip id holds the file's separator (',' or '|') or a line end is left out
// and named in the owner's status line: the batch loader would read shifted
// columns. A file is written aside and renamed into place, and "Saved" is
// said only after every write and the close succeeded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/exchange_clock.h"
#include "common/named_hook.h"
#include "platform/kernel/message.h"

// Controls of the pending orders window that a save disables.
inline constexpr int kSavePendingSaveButton = 1890;
inline constexpr int kSavePendingChangeButton = 188;
inline constexpr int kSavePendingSelectAllButton = 1004;
inline constexpr int kSavePendingDeleteButton = 189;
inline constexpr int kSavePendingList = 2999;
inline constexpr int kSavePendingToolbarButton = 1407;
// The returned orders window's status line and its "S&ave Ret Orders" item.
inline constexpr int kSaveStatusLine = 77;
inline constexpr uint32_t kSaveReturnedMenuItem = 1887;
// ChooseSaveFile kinds: the returned orders file and a CSV file.
inline constexpr int kReturnedOrdersSaveKind = 26;
inline constexpr int kReturnedCsvSaveKind = 30;
// ChooseSaveFile's mode that starts in the installation's "User" folder.
inline constexpr int kSaveInUserFolder = 2;

// What the saves need of the windows and the shell; the defaults are the
// platform's boxes and dialogs.
struct OrderSavesServices {
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"OrderSavesServices::showBox"};
  // The pending save dialog (filter 10, command 1890); none when cancelled
  // or refused (the dialog's error has been shown).
  NamedHook<std::optional<std::string>(platform::Hwnd owner)> choosePendingFile{"OrderSavesServices::choosePendingFile"};
  // ChooseSaveFile (kind, "User" folder); empty when cancelled.
  NamedHook<std::string(platform::Hwnd owner, int kind)> chooseSaveFile{"OrderSavesServices::chooseSaveFile"};
  // The owner's status line (control 77).
  NamedHook<void(platform::Hwnd owner, std::string_view text)> status{"OrderSavesServices::status"};
  // Rows of the pending list (2999), in list order.
  NamedHook<std::vector<int32_t>(platform::Hwnd pendingWindow)> pendingRows{"OrderSavesServices::pendingRows"};
  // The main toolbar's pending orders button (1407).
  NamedHook<void(bool enable)> enablePendingToolbarButton{"OrderSavesServices::enablePendingToolbarButton"};
  NamedHook<std::filesystem::path()> installFolder{"OrderSavesServices::installFolder"};
  NamedHook<ExchangeDateTime()> now{"OrderSavesServices::now"};
  // The program's log: the automatic save's outcome, which shows no box.
  NamedHook<void(std::string_view line)> log{"OrderSavesServices::log"};
};
OrderSavesServices PlatformOrderSavesServices();

struct OrderSavesState {
  OrderSavesServices services = PlatformOrderSavesServices();
  platform::Hwnd pendingWindow = 0;
  bool saveDialogOpen = false;  // while the pending save dialog is up
  std::string lastSavedFile;    // the file the last save wrote
};
OrderSavesState& OrderSaves();
void ResetOrderSaves();

// Mode 0 asks for the file (a ".csv" name saves CSV, any other the pipe
// text); mode 1, the log-off's, writes "User/retord_<d><m><yyyy>-<h>_<m>_<s>.csv"
// without asking.
void SavePendingOrders(platform::Hwnd pendingWindow, int mode);
// The same over given rows (what SavePendingOrders reads from the list).
void SavePendingOrderRows(platform::Hwnd pendingWindow, std::span<const int32_t> rows, int mode);
// "Sa&ve", "&Change", "S&elect All" and "&Delete" of the pending window.
void EnablePendingSaveControls(int enable);

// "S&ave Ret Orders" (currency 0) and "Save &Currency Ret Orders" (1).
void SaveReturnedOrders(platform::Hwnd returnedWindow, std::span<const int32_t> rows, int currencyFlag);

// The reason text of a returned order (GetReturnReasonText).
using ReturnReasonTextFunction = std::function<std::string(int32_t reason, int32_t detail)>;
// The CSV report: currency 0 all but currency contracts, 1 only those. 1
// written, 0 cancelled or not written.
int SaveReturnedOrdersCsv(platform::Hwnd returnedWindow, std::span<const int32_t> rows, int currencyFlag,
                          const ReturnReasonTextFunction& reasonText);
// The batch upload CSV of every row. 1 written, 0 cancelled or not written.
int SaveReturnedOrdersBatchCsv(platform::Hwnd returnedWindow, std::span<const int32_t> rows);
