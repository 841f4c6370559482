/*
 * Looks up, fills, locks and remembers the client fields of the order entry window, working on its
 * controls and on the state shared through OrderEntryFields(). Typed text is trimmed and cut by
 * OrderEntryClientText, matched by FindShortListClient, then shown or stored by
 * LookupOrderEntryClient. The segment restore functions end in RestoreSegment, which saves the
 * fields of the segment being left before it loads those of the new one. ApplyOwnClientType
 * disables the client box while the type is "OWN" and depends on the type remembered from its
 * previous call.
 */
#include "workstation/orders/fields/client_fields.h"

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

constexpr size_t kClientControlReadMax = 29;
constexpr size_t kClientTypeReadMax = 7;

struct SegmentBoxes {
  int keepClient;
  int keepClientType;
};
// RestoreSegment picks a row by segment number, so the rows must stay in the order of the kSegment
// values, 0 to 3.
constexpr SegmentBoxes kSegmentBoxes[4] = {
    {kOrderEntryKeepEquityClientBox, kOrderEntryKeepEquityClientTypeBox},
    {kOrderEntryKeepDerivativeClientBox, kOrderEntryKeepDerivativeClientTypeBox},
    {kOrderEntryKeepDebtClientBox, kOrderEntryKeepDebtClientTypeBox},
    {kOrderEntryKeepCurrencyClientBox, kOrderEntryKeepCurrencyClientTypeBox},
};

bool Usable(const ShortClientRecord& row) {
  return row.State == kShortClientUsable || row.State == kShortClientActive;
}

std::string ClientTypeText(platform::Hwnd window) {
  return ControlText(window, kOrderEntryClientTypeCombo, kClientTypeReadMax);
}

std::string Cut(std::string_view text, size_t max) { return std::string(text.substr(0, max)); }

}  // namespace

// The row that supplies the client for `text`: a usable row whose short id or
// complete id is the text, or the linked row of a state-7 row that is.
const ShortClientRecord* FindShortListClient(std::string_view text) {
  const ShortClientLists& lists = OrderEntryFields().Clients();
  // Rows are tried in list order and the first match wins, whether on the short or the complete
  // id. The result points into the lists, so it must not be kept beyond them.
  for (const ShortClientRecord& row : lists.shortClients) {
    if (Usable(row)) {
      if (FieldText(row.ShortId) == text || FieldText(row.ClientId) == text) return &row;
    } else if (row.State == kShortClientLinked) {
      const int32_t link = row.Link;
      // A link outside linkedClients is skipped, so the row matches nothing and the index below
      // stays in range.
      if (link < 0 || size_t(link) >= lists.linkedClients.size()) continue;
      const ShortClientRecord& linked = lists.linkedClients[size_t(link)];
      if (FieldText(linked.ShortId) == text || FieldText(linked.ClientId) == text) return &linked;
    }
  }
  return nullptr;
}

int IsClientInShortList(std::string_view clientType, std::string_view clientId) {
  // The first 8 characters must be exactly "OWN": "OWNER", or "OWN" followed by a blank, does not
  // stop here and is searched for.
  if (clientType.substr(0, 8) == std::string_view("OWN")) return 0;
  const ShortClientLists& lists = OrderEntryFields().Clients();
  for (const ShortClientRecord& row : lists.shortClients) {
    if (Usable(row)) {
      if (FieldText(row.ClientId) == clientId) return 1;
    } else if (row.State == kShortClientLinked) {
      const int32_t link = row.Link;
      if (link >= 0 && size_t(link) < lists.linkedClients.size() &&
          FieldText(lists.linkedClients[size_t(link)].ClientId) == clientId)
        return 1;
    }
  }
  return 0;
}

namespace {

void RestoreSegment(platform::Hwnd window, int segment) {
  OrderEntryFieldsState& s = OrderEntryFields();
  s.nameLine.clear();
  const int leaving = s.lastSegmentIndex;
  // The segments share one set of controls, so this save must come before the restore below
  // overwrites them. Restoring the segment already shown saves nothing and puts its last saved
  // values back.
  if (leaving >= 0 && leaving < 4 && leaving != segment) {
    SavedClientFields& saved = s.savedClients[size_t(leaving)];
    // An unticked box leaves the earlier saved texts untouched; ForgetSavedClient is what empties
    // them.
    if (platform::IsDlgButtonChecked(window, kSegmentBoxes[leaving].keepClient)) {
      saved.shortClient = ControlText(window, kOrderEntryClientIdCombo, kOrderClientTextMax);
      saved.clientId = ControlText(window, kOrderEntryClientIdLine, kOrderClientTextMax);
    }
    if (platform::IsDlgButtonChecked(window, kSegmentBoxes[leaving].keepClientType)) {
      saved.clientTypeRow = ComboBox(GetDlgItem(window, kOrderEntryClientTypeCombo)).CurSel();
      if (saved.clientTypeRow < 0) saved.clientTypeRow = 0;
    }
    saved.retentionRow = ComboBox(GetDlgItem(window, kOrderEntryRetentionCombo)).CurSel();
    if (saved.retentionRow < 0) saved.retentionRow = 0;
  }
  // ApplyOwnClientType disables the client box for "OWN", so it is enabled again here. The type
  // must be read before SetCurSel changes it.
  if (ClientTypeText(window) == kOwnClientType) EnableControl(window, kOrderEntryClientIdCombo, true);
  const SavedClientFields& restored = s.savedClients[size_t(segment)];
  ComboBox(GetDlgItem(window, kOrderEntryClientTypeCombo)).SetCurSel(restored.clientTypeRow);
  ComboBox(GetDlgItem(window, kOrderEntryRetentionCombo)).SetCurSel(restored.retentionRow);
  SetControlText(window, kOrderEntryClientIdCombo, restored.shortClient);
  SetControlText(window, kOrderEntryClientIdLine, restored.clientId);
  s.lastSegmentIndex = segment;
  // Runs last, because ApplyOwnClientType reads the type from the box just restored and replaces
  // the restored client text with "OWN".
  if (restored.clientTypeRow == kOwnClientTypeRow) ApplyOwnClientType(window);
}

}  // namespace

std::string ClientNameLine(std::string_view name, std::string_view type) {
  std::string line(name);
  line += ' ';
  line += type;
  return line;
}

std::string OrderEntryClientText(platform::Hwnd window) {
  std::string text = TrimBlanks(ControlText(window, kOrderEntryClientIdCombo, kClientControlReadMax));
  // The cut can end on a blank: ten letters, a blank and two more letters become ten letters and a
  // blank, which the second trim removes.
  return TrimBlanks(Cut(text, kOrderClientTextMax));
}

void FillOrderEntryClient(platform::Hwnd window, std::string_view clientId) {
  const std::string id = Cut(clientId, kOrderClientTextMax);
  const ShortClientLists& lists = OrderEntryFields().Clients();
  for (const ShortClientRecord& row : lists.shortClients) {
    // Linked rows are not considered here; an id found only through one is shown in the client box
    // with the other two fields blank.
    if (!Usable(row) || FieldText(row.ClientId) != id) continue;
    SetControlText(window, kOrderEntryClientIdLine, id);
    SetControlText(window, kOrderEntryClientIdCombo, FieldText(row.ShortId));
    SetControlText(window, kOrderEntryStatusLine, ClientNameLine(FieldText(row.Name), FieldText(row.Type)));
    return;
  }
  SetControlText(window, kOrderEntryClientIdCombo, id);
  SetControlText(window, kOrderEntryClientIdLine, "");
  SetControlText(window, kOrderEntryStatusLine, "");
}

bool LookupOrderEntryClient(platform::Hwnd window, int mode) {
  OrderEntryFieldsState& s = OrderEntryFields();
  SetControlText(window, kOrderEntryStatusLine, "");
  const std::string text = OrderEntryClientText(window);
  const ShortClientRecord* found = nullptr;
  // The control may hold more than the look-up reads: a text that was longer
  // than a client id finds nothing.
  const std::string whole = TrimBlanks(ControlText(window, kOrderEntryClientIdCombo, kClientControlReadMax));
  if (!text.empty() && whole.size() <= kOrderClientTextMax) found = FindShortListClient(text);
  s.clientFound = found != nullptr;
  if (found) {
    if (mode == 0) {
      SetControlText(window, kOrderEntryClientIdLine, FieldText(found->ClientId));
      s.nameLine = ClientNameLine(FieldText(found->Name), FieldText(found->Type));
      SetControlText(window, kOrderEntryStatusLine, s.nameLine);
    } else {
      s.orderClientId = Cut(FieldText(found->ClientId), kOrderClientTextMax);
    }
  }
  // With type "OWN" a client found in the list is treated like one not found: mode 0 blanks the
  // fields and mode 1 stores the text as typed. The result and clientFound still say that the list
  // has it.
  if (found && ClientTypeText(window) != kOwnClientType) return true;
  if (mode == 0) {
    SetControlText(window, kOrderEntryClientIdLine, "");
    SetControlText(window, kOrderEntryStatusLine, "");
    s.nameLine.clear();
  } else {
    s.orderClientId = whole;  // an over-long id is refused by the order checks, not cut here
  }
  return found != nullptr;
}

void ApplyOwnClientType(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const std::string type = ClientTypeText(window);
  if (type == kOwnClientType) {
    EnableControl(window, kOrderEntryClientIdCombo, false);
    SetControlText(window, kOrderEntryClientIdCombo, kOwnClientType);
    SetControlText(window, kOrderEntryClientIdLine, "");
  } else {
    EnableControl(window, kOrderEntryClientIdCombo, true);
    // The box is emptied only if the previous call saw "OWN" in this same segment, since the text
    // is then the one put there above. After a change of segment the box may hold that segment's
    // restored client, which must stay.
    if (s.lastClientTypeSegment == s.SegmentRow && s.lastClientTypeText == kOwnClientType) {
      SetControlText(window, kOrderEntryClientIdCombo, "");
    }
  }
  s.lastClientTypeSegment = s.SegmentRow;
  s.lastClientTypeText = type;
  s.clientTypeText = type;
}

void RestoreEquityOrderClient(platform::Hwnd window) { RestoreSegment(window, kSegmentEquity); }
void RestoreDerivativeOrderClient(platform::Hwnd window) { RestoreSegment(window, kSegmentDerivative); }
void RestoreDebtOrderClient(platform::Hwnd window) { RestoreSegment(window, kSegmentDebt); }
void RestoreCurrencyOrderClient(platform::Hwnd window) { RestoreSegment(window, kSegmentCurrency); }

void RestoreOrderClientOfSegment(platform::Hwnd window, int segment) {
  switch (segment) {
    case kSegmentEquity: RestoreEquityOrderClient(window); break;
    case kSegmentDerivative: RestoreDerivativeOrderClient(window); break;
    case kSegmentDebt: RestoreDebtOrderClient(window); break;
    case kSegmentCurrency: RestoreCurrencyOrderClient(window); break;
    default: break;
  }
}

void ForgetSavedClient(int segment) {
  if (segment < 0 || segment >= 4) return;
  SavedClientFields& saved = OrderEntryFields().savedClients[size_t(segment)];
  // Only the texts go; the saved type and retention rows stay for the next restore.
  saved.shortClient.clear();
  saved.clientId.clear();
}
