// What the dormant order windows (Common Order Entry, lending and borrowing)
// do alike around their two owner-drawn scrip lists: the type-ahead of the id
// and code lists (keys gathered for two seconds after the first), the side
// colour of the window's background, and the messages both answer the same
// way (mouse activation, the type-ahead timers, AM_GET_ENTRY_SCRIP).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "ipc/scrip_master_record.h"
#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "platform/window/types.h"
#include "platform/window/window_class.h"
#include "workstation/orders/book/order_table.h"

namespace dormant {

inline constexpr uintptr_t kIdTypeAheadTimer = 806, kCodeTypeAheadTimer = 811;
inline constexpr uint32_t kTypeAheadMs = 2000;

// The keys typed into a window's id and code lists and the lists' own procedures.
struct ScripTypeAhead {
  int idList = 0, codeList = 0;
  std::string idTyped, codeTyped;
  int idSearchFrom = 0;  // the id list's row the search starts at
  platform::WndProc idListProc = nullptr, codeListProc = nullptr;
};

// Fills the two lists with the scrip master's scrips that `listed` keeps (item
// data = scrip master index, master order), the first chosen, and subclasses
// both with `proc`, which hands its messages to ScripListMessage.
void FillScripLists(platform::Hwnd window, ScripTypeAhead& t, bool (*listed)(const ScripMasterRecord&));
void SubclassScripLists(platform::Hwnd window, ScripTypeAhead& t, int idList, int codeList, platform::WndProc proc);
// WM_DRAWITEM of the two lists (the id list by name, the code list by code,
// the selection in blue); false for another control.
bool DrawScripListItem(const platform::DrawItemStruct& item, const ScripTypeAhead& t);
// A subclassed list's message: a printable key goes to `key` (the code list's
// or the id list's) and is eaten; the rest go to the list's own procedure.
platform::LResult ScripListMessage(ScripTypeAhead& t, platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam, void (*key)(platform::Hwnd list, char key, bool codeList));

// A key typed into the id list: the typed text grows by it, upper case (at
// most `max` keys; the first starts the timer and, unless `resume`, each
// search starts at the top); the row of the first listed scrip from there
// whose id begins with the text, -1 when none (the row is kept as the next
// search's start).
int TypeIdKey(platform::Hwnd window, ScripTypeAhead& t, char key, size_t max, bool resume);
// A key typed into the code list (at most seven): the scrip master index of
// the first code beginning with the typed digits (raised by `raiseBy` when
// `raise`) when the code list shows it, -1 otherwise.
int32_t TypeCodeKey(platform::Hwnd window, ScripTypeAhead& t, char key, bool raise, int32_t raiseBy);

// The messages both windows answer alike: true when `message` was one, its
// answer in `result`.
bool ScripEntryMessage(platform::Hwnd window, ScripTypeAhead& t, int32_t currentScrip, uint32_t message,
                       platform::WParam wParam, platform::LParam lParam, intptr_t& result);

// WM_CTLCOLOR*: the entry fields in `own` keep the system's colours; the
// window and its other controls take `colour` and `brush` (none when `brush` is 0).
platform::LResult SideColour(uint32_t message, platform::WParam wParam, platform::LParam lParam,
                             std::span<const int> own, platform::ColorRef colour, platform::HBrush brush);
// A new order of the window's own values (not the order entry window's),
// its client type from the window's list position.
NewOrderResult NewWindowOrder(int32_t scripIndex, int32_t origin, const OrderEntryTexts& texts);

// The window's brushes deleted and emptied.
void DeleteBrushes(std::initializer_list<platform::HBrush*> brushes);

}  // namespace dormant
