/*
 * Resolves a client code to the id an order is sent with, and refuses or questions the order when
 * the code is not listed. One shared state object holds the callbacks, the cached index and the
 * results. A check cuts and trims the code and looks it up, rebuilding the index first if the
 * lists have changed, then weighs the settings, the account type and the mode. ResolvedClientId is
 * left untouched when the answer is kShortClientStop, so a caller must not read it then.
 */
#include "workstation/limits/shortclients/short_client_check.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/message_box.h"
#include "workstation/orders/fields/short_client_list.h"

namespace {

constexpr size_t kClientCodeLength = 11;
constexpr std::string_view kOwnAccountType = "OWN";

// Built on first use. A reset replaces the whole object, so a reference kept from before the reset
// no longer points to a live state.
std::unique_ptr<ShortClientCheckState>& StatePointer() {
  static std::unique_ptr<ShortClientCheckState> state = std::make_unique<ShortClientCheckState>();
  return state;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A fixed field up to its NUL (or its whole width).
std::string_view Field(const char* field, size_t width) { return {field, strnlen(field, width)}; }

// The row matching the code: states 3 and 6 by their own ids, state 7 by the
// ids of its row in the update table, which holds the values still in force
// (the complete id an order carries until the change is applied). An order
// looks up one id: the index holds, for each id, the row a scan of the list
// in its order would find first.
const ShortClientRecord* FindShortClient(const ShortClientLists* lists, std::string_view code) {
  if (!lists || code.empty()) return nullptr;
  ShortClientCheckState::Index& index = ShortClientCheck().index;
  // The index stores pointers into both vectors, so a moved or resized vector must force a
  // rebuild. A value edited in place changes neither address nor size and is noticed only through
  // a raised version.
  if (index.lists != lists || index.version != lists->version || index.rows != lists->shortClients.data() ||
      index.rowCount != lists->shortClients.size() || index.linked != lists->linkedClients.data() ||
      index.linkedCount != lists->linkedClients.size()) {
    index.byId.clear();
    // emplace leaves an existing key alone, which is what makes the earliest row win when two rows
    // share an id.
    auto add = [&](const ShortClientRecord& ids, const ShortClientRecord* found) {
      for (std::string_view id : {Field(ids.ShortId, sizeof ids.ShortId), Field(ids.ClientId, sizeof ids.ClientId)})
        if (!id.empty()) index.byId.emplace(std::string(id), found);
    };
    for (const ShortClientRecord& row : lists->shortClients) {
      if (row.State == kShortClientActive || row.State == kShortClientUsable) {
        add(row, &row);
      } else if (row.State == kShortClientLinked && row.Link >= 0 && size_t(row.Link) < lists->linkedClients.size()) {
        // The linked row itself is stored, so the resolved id comes from the update table. A row
        // whose Link is outside that table cannot be found at all.
        const ShortClientRecord& linked = lists->linkedClients[size_t(row.Link)];
        add(linked, &linked);
      }
    }
    index.lists = lists;
    index.version = lists->version;
    index.rows = lists->shortClients.data();
    index.rowCount = lists->shortClients.size();
    index.linked = lists->linkedClients.data();
    index.linkedCount = lists->linkedClients.size();
  }
  const auto it = index.byId.find(code);
  return it == index.byId.end() ? nullptr : it->second;
}

}  // namespace

ShortClientCheckState& ShortClientCheck() { return *StatePointer(); }
void ResetShortClientCheck() { StatePointer() = std::make_unique<ShortClientCheckState>(); }

int CheckShortClientList(platform::Hwnd dialog, std::string_view clientCode, int16_t mode,
                         std::string_view clientType, int statusControl) {
  ShortClientCheckState& s = ShortClientCheck();
  // The cut comes before the trim, so leading blanks use up part of the 11 characters.
  // "AB1CLIENT000" is looked up as "AB1CLIENT00".
  const std::string code(Trimmed(clientCode.substr(0, kClientCodeLength)));
  s.ShortClientFound = 0;
  const ShortClientRecord* row = FindShortClient(s.lists.Available() ? s.lists() : nullptr, code);
  if (row) {
    if (dialog) platform::SetDlgItemText(dialog, statusControl, "");
    s.ShortClientFound = 1;
  }
  const std::string_view type = Trimmed(clientType);
  const bool notAllowed = s.notAllowedChosen();
  const bool warning = s.warningChosen();
  if ((!warning && !notAllowed) || type == kOwnAccountType || row) {
    s.ResolvedClientId = row ? std::string(Field(row->ClientId, sizeof row->ClientId)) : code;
    // The own account type wins even over a listed code, while ShortClientFound still tells
    // whether the code was listed.
    if (type == kOwnAccountType) s.ResolvedClientId = std::string(kOwnAccountType);
    return kShortClientGoOn;
  }
  char text[200];
  if (notAllowed) {
    if (mode != kShortClientBatchMode && mode != kShortClientFileMode) {
      std::snprintf(text, sizeof text,
                    "Client Code: \"%s\" is not present in Short Client List.\nPlease Add Client ID through Client "
                    "Profiling.",
                    code.c_str());
      s.showBox(dialog, text, "ERROR", platform::MB_OK | platform::MB_ICONSTOP);
      if (dialog) platform::SetFocus(dialog);
    }
    return kShortClientStop;
  }
  if (mode == kShortClientBatchMode) {
    s.ResolvedClientId = code;
    return kShortClientNotListed;
  }
  std::snprintf(text, sizeof text, "Client Code: \"%s\" is not present in Short Client List.\nDo you wish to continue?",
                code.c_str());
  // No is the default button, and any answer other than Yes stops the order.
  if (s.showBox(dialog, text, "WARNING", platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
      platform::IDYES) {
    s.ResolvedClientId = code;
    return kShortClientGoOn;
  }
  if (dialog) platform::SetFocus(dialog);
  return kShortClientStop;
}
