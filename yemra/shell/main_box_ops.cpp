/*
 * Keeps the controls of MAINBOX in step with the counters and lists in YemraState. The updating
 * functions hand a lambda to OnWindowThread, which returns only after the lambda has run, so
 * capturing locals by reference is sound. A counter and the field that shows it change inside the
 * same lambda, so no other window message comes between them. Controls are reached through Box();
 * when it is 0, the control is skipped and the state still changes.
 */
#include "yemra/shell/main_box_ops.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"

using namespace platform;

namespace yemra {
namespace {

Hwnd Box() { return Yemra().mainBox; }

void SetField(int id, std::string_view text) {
  if (Box()) SetDlgItemText(Box(), id, text);
}

bool StartsWithCaseBlind(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

void SetStatusLine(std::string_view text) {
  const std::string copy(text);
  OnWindowThread([&] { SetField(kStatusLine, copy); });
}

std::string StatusLine() {
  std::string text;
  OnWindowThread([&] { text = Box() ? GetDlgItemText(Box(), kStatusLine) : std::string(); });
  return text;
}

void ShowFailedCount() {
  OnWindowThread([] { SetField(kFailedField, std::to_string(Yemra().failedCount)); });
}

void RecordFailedFile(std::string_view name) {
  // LB_ADDSTRING below needs a text that ends in a zero, which a string_view does not promise.
  const std::string copy(name);
  OnWindowThread([&] {
    YemraState& s = Yemra();
    // The listed item must begin with the new name, not the other way round: with "ORDERS.TXT"
    // listed, "orders" counts as listed, but after "ORDERS" the name "ORDERS.TXT" is added.
    const bool listed = std::any_of(s.failedNames.begin(), s.failedNames.end(),
                                    [&](const std::string& item) { return StartsWithCaseBlind(item, copy); });
    if (!listed) {
      s.failedNames.push_back(copy);
      ++s.failedCount;
      if (s.failBox)
        SendDlgItemMessage(s.failBox, kFailedList, LB_ADDSTRING, 0, reinterpret_cast<LParam>(copy.c_str()));
    }
    SetField(kFailedField, std::to_string(s.failedCount));
    // A name that is already listed still uses up one of the remaining files, though the failed
    // count stays. The count stops at 0.
    if (s.filesRemaining > 0) {
      --s.filesRemaining;
      SetField(kRemainingField, std::to_string(s.filesRemaining));
    }
  });
}

void RecordDownloadedFile(std::string_view name, const std::filesystem::path& local) {
  // Opened at its end, so that the position is the length. A file that cannot be opened leaves no
  // record.
  std::ifstream in(local, std::ios::binary | std::ios::ate);
  if (!in) return;
  const int64_t length = static_cast<int64_t>(in.tellg());
  // The record holds 32 bits, so a file of 3,000,000,000 bytes is listed as 2,147,483,647.
  const int32_t size = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
  const std::string copy(name);
  OnWindowThread([&] {
    YemraState& s = Yemra();
    auto it = std::find_if(s.downloaded.begin(), s.downloaded.end(),
                           [&](const DownloadedFileRecord& r) { return r.name == copy; });
    if (it != s.downloaded.end()) {
      it->size = size;
      ++it->times;
      // The row is drawn from the record, so a repaint is enough to show the new size and count.
      if (Box()) InvalidateRect(GetDlgItem(Box(), kDownloadedList), nullptr, true);
      MessageBeep(MB_OK);
      return;
    }
    // Only new names reach this test; a repeat is still counted when the table is full.
    if (s.downloaded.size() >= kMaxDownloadedRecords) {
      SetField(kStatusLine, "Downloaded Files List Full : " + copy + " Not Listed");
      return;
    }
    s.downloaded.push_back({copy, size, 1});
    // The row carries the index of its record, which DrawDownloadedRow reads back, so records may
    // be appended but not removed or reordered while the list shows them.
    if (Box())
      SendDlgItemMessage(Box(), kDownloadedList, LB_ADDSTRING, 0,
                         static_cast<LParam>(s.downloaded.size() - 1));
  });
}

// 100 stays 100, while 130 becomes 99.
int PercentShown(int percent) { return percent > 100 ? 99 : percent; }

void ShowPercent(int percent) {
  OnWindowThread([percent] {
    if (!Box()) return;
    // The bar and the field treat excess differently: 130 puts the bar at 100 and writes 99 into
    // the field.
    SendDlgItemMessage(Box(), kProgressBar, PBM_SETPOS, static_cast<WParam>(std::clamp(percent, 0, 100)), 0);
    const bool show = percent != 0;
    SetField(kPercentField, std::to_string(show ? PercentShown(percent) : 0));
    ShowWindow(GetDlgItem(Box(), kPercentField), show ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(Box(), kPercentLabel), show ? SW_SHOW : SW_HIDE);
  });
}

// The failed count and the failed names are left alone, so they add up over several transfers.
void ResetTransferCounters() {
  OnWindowThread([] {
    YemraState& s = Yemra();
    s.filesRemaining = 0;
    s.totalFiles = 0;
    SetField(kFileField, "");
    SetField(kBytesField, "");
    SetField(kRemainingField, "0");
    SetField(kTotalField, "0");
    if (Box()) SetFocus(GetDlgItem(Box(), kMenuList));
  });
}

void SetTransferCounters(int remaining, int total) {
  OnWindowThread([=] {
    Yemra().filesRemaining = remaining;
    Yemra().totalFiles = total;
    SetField(kRemainingField, std::to_string(remaining));
    SetField(kTotalField, std::to_string(total));
  });
}

void CountDownRemaining() {
  OnWindowThread([] {
    YemraState& s = Yemra();
    --s.filesRemaining;
    SetField(kRemainingField, std::to_string(s.filesRemaining));
  });
}

// Writes the two fields only. The counters in the state keep their values, and the next
// CountDownRemaining shows the stored number again.
void ShowRemainingAndTotal(int shownRemaining, int shownTotal) {
  OnWindowThread([=] {
    SetField(kRemainingField, std::to_string(shownRemaining));
    SetField(kTotalField, std::to_string(shownTotal));
  });
}

void ShowFileName(std::string_view name) {
  const std::string copy(name);
  OnWindowThread([&] { SetField(kFileField, copy); });
}

void ShowBytes(int64_t bytes) {
  OnWindowThread([bytes] { SetField(kBytesField, bytes < 0 ? std::string() : std::to_string(bytes)); });
}

void EnableBack(bool enable) {
  OnWindowThread([enable] {
    if (Box()) EnableWindow(GetDlgItem(Box(), kBackButton), enable);
  });
}

void FocusMenuList() {
  OnWindowThread([] {
    if (Box()) SetFocus(GetDlgItem(Box(), kMenuList));
  });
}

}  // namespace yemra
