/*
 * Holds the one order entry state in a function-local static, built on first use, with accessors
 * that fall back to the workstation's own tables when no substitute is set. Beside it stand thin
 * wrappers over dialog controls and a map from a control's handle to the window procedure it had
 * before subclassing. KeepOwnProc fills that map; CallOwnProc reads it and drops the entry when
 * the control is destroyed.
 */
#include "workstation/orders/fields/order_entry_fields_state.h"

#include <memory>
#include <unordered_map>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"

namespace {
std::unique_ptr<OrderEntryFieldsState>& Instance() {
  static std::unique_ptr<OrderEntryFieldsState> state = std::make_unique<OrderEntryFieldsState>();
  return state;
}
}  // namespace

ShortClientLists& ShortClients() {
  static ShortClientLists lists;
  return lists;
}

OrderEntryFieldsState& OrderEntryFields() { return *Instance(); }

// The hooks survive the reset, so they are copied out before the assignment destroys the old
// state. References taken earlier from OrderEntryFields() dangle afterwards and must be fetched
// again.
void ResetOrderEntryFieldsState() {
  OrderEntryFieldHooks hooks = Instance()->hooks;
  Instance() = std::make_unique<OrderEntryFieldsState>();
  Instance()->hooks = hooks;
}

ScripMasterState& OrderEntryFieldsState::Master() const { return master ? *master : ScripMaster(); }
ShortClientLists& OrderEntryFieldsState::Clients() const { return clients ? *clients : ShortClients(); }

std::span<TouchlineRecord> OrderEntryFieldsState::Touchlines() const {
  return touchlineRows ? touchlineRows() : MarketDataTables().Touchline();
}

std::span<ScripDetailRecord> OrderEntryFieldsState::ScripDetails() const {
  return scripDetailRows ? scripDetailRows() : MarketDataTables().ScripDetail();
}

std::string ControlText(platform::Hwnd window, int id, size_t maxChars) {
  std::string text = platform::GetDlgItemText(window, id);
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

void SetControlText(platform::Hwnd window, int id, std::string_view text) {
  platform::SetDlgItemText(window, id, text);
}

void ShowControl(platform::Hwnd window, int id, bool show) {
  platform::ShowWindow(platform::GetDlgItem(window, id), show ? platform::SW_SHOW : platform::SW_HIDE);
}

void EnableControl(platform::Hwnd window, int id, bool enable) {
  platform::EnableWindow(platform::GetDlgItem(window, id), enable);
}

std::string TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

const ScripMasterRecord* ScripAt(const ScripMasterState& master, int32_t index) {
  // An index of -1, the initial currentScrip, gives nullptr like one past the end. The pointer
  // returned points into the vector, so it is good only until the vector reallocates.
  if (index < 0 || size_t(index) >= master.scripMaster.size()) return nullptr;
  return &master.scripMaster[size_t(index)];
}

namespace {
std::unordered_map<platform::Hwnd, platform::WndProc>& OwnProcs() {
  static std::unordered_map<platform::Hwnd, platform::WndProc> procs;
  return procs;
}
}  // namespace

void KeepOwnProc(platform::Hwnd control, platform::WndProc proc) { OwnProcs()[control] = proc; }

bool HasOwnProc(platform::Hwnd control) { return OwnProcs().count(control) != 0; }

platform::LResult CallOwnProc(platform::Hwnd control, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) {
  auto own = OwnProcs().find(control);
  if (own == OwnProcs().end()) return platform::DefWindowProc(control, message, wParam, lParam);
  // Copied before the erase invalidates the iterator. Erasing ahead of the call still lets the
  // last message reach the control, and a later control that gets the same handle value can be
  // subclassed afresh.
  const platform::WndProc proc = own->second;
  if (message == platform::WM_NCDESTROY) OwnProcs().erase(own);
  return platform::CallWindowProc(proc, control, message, wParam, lParam);
}
