// The entry form of CLIENTREG: its pages, its lists, reading it for the
// check and showing a registration in it.
#include <algorithm>
#include <cctype>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/registration_lists.h"
#include "workstation/dormant/registration/user_registration_window.h"

using namespace platform;
using protocol::FixedText;

namespace {

// The two typed-state edits are left out of both page tables on purpose. Their visibility depends
// on the chosen state as well as on the page, so a plain show of the whole table would bring them
// up beside an ordinary state. ShowRegistrationPage treats them separately after the tables.
constexpr int kFirstPageControls[] = {2719, kRegKdpRadio, kRegGaqRadio, 2720, 2737, kRegPinCode, 2738, kRegBranchId,
                                      2732, kRegUserId, 2743, kRegProgTrading, 2740, kRegVendorCode, 2713, 2956,
                                      kRegLocationAddress, 2954, kRegLocationCity, 2952, kRegLocationState, 2950,
                                      kRegLocationPin, 2724, kRegNatureOfOffice, 2725, kRegPhone, 2959, 2726,
                                      kRegFirstName, 2727, kRegMiddleName, 2728, kRegLastName, kRegNext};
constexpr int kSecondPageControls[] = {2714, 2957, kRegResidenceAddress, 2955, kRegResidenceCity, 2953,
                                       kRegResidenceState, 2951, kRegResidencePin, 2731, kRegRelation, 2730, kRegMersa,
                                       2729, kRegMapin, 2734, kRegDateOfBirth, 2741, kRegActive, 2733,
                                       kRegConnectivity, 2735, kRegActivationDate, 2736, kRegDeactivationDate,
                                       kRegPrev};
// Exactly one of these two sets is visible at a time: ShowRegistrationPage shows the first for
// single entry and hides the second, and the reverse for the batch view. A control placed in
// neither keeps whatever visibility the dialog gave it.
constexpr int kSingleEntryControls[] = {1753, 1715, kRegStartBranch, 1735, kRegEndBranch, kRegDownload, kRegList,
                                        kRegAdd, kRegChange, kRegDelete, 7002, kRegModDate};
constexpr int kBatchControls[] = {kRegBatchList, kRegLoadFile, kRegSaveBatch, kRegRemove, kRegBatchChange, kRegSubmit};

ComboBox Combo(int id) { return ComboBox(UserRegistrationItem(id)); }
std::string Text(int id) { return GetDlgItemText(UserRegistrationWindow(), id); }

// A negative selection index means nothing is chosen and gives an empty text.
// CheckRegistrationForm relies on that: an empty state is refused, while an empty office, relation
// or connectivity gets a default.
std::string ChosenText(int id) {
  const ComboBox c = Combo(id);
  const int at = c.CurSel();
  return at < 0 ? std::string() : c.Text(at);
}

// Only the entry's side is upper-cased, because the literal is upper case already. The length test
// comes first, so std::equal stays within the five letters.
bool IsOther(std::string_view text) {
  return text.size() == 5 && std::equal(text.begin(), text.end(), "OTHER", [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

// Both conditions are needed: the edit belongs to one page, and there it is wanted only while its
// list stands on "OTHER". A false pageShown hides it whatever is chosen.
void ShowOtherEdit(int listId, int editId, bool pageShown) {
  ShowWindow(UserRegistrationItem(editId), pageShown && IsOther(ChosenText(listId)) ? SW_SHOW : SW_HIDE);
}

// The entry of `list` equal to the stored state, searched from "OTHER" back;
// none (or only "OTHER"): "OTHER" with the text in the edit.
void ShowState(int listId, int editId, std::string_view stored, bool pageShown) {
  const ComboBox c = Combo(listId);
  const int n = c.Count();
  // The last entry is taken as "OTHER" and entry 0 is not tried either, so a list of 5 is searched
  // at 3, 2 and 1. The comparison is exact: a stored state that differs only in case ends up as
  // typed text in the edit.
  for (int i = n - 2; i >= 1; --i) {
    if (c.Text(i) == stored) {
      c.SetCurSel(i);
      // The edit is emptied as well as hidden, so that text from a registration shown earlier does
      // not reappear when the user later picks "OTHER".
      SetDlgItemText(UserRegistrationWindow(), editId, "");
      ShowWindow(UserRegistrationItem(editId), SW_HIDE);
      return;
    }
  }
  c.SetCurSel(n - 1);
  SetDlgItemText(UserRegistrationWindow(), editId, stored);
  // On the page that is not up the edit is filled but stays hidden. ShowRegistrationPage brings it
  // out on the page switch, since it looks at the list's choice again.
  ShowWindow(UserRegistrationItem(editId), pageShown ? SW_SHOW : SW_HIDE);
}

// The first entry of which the stored text is a prefix, ignoring case; none leaves the choice.
void ChoosePrefix(int listId, std::string_view stored) {
  // The stored text may be shorter than the entry, so "auth" finds an entry "AuthPerson", but a
  // stored text longer than an entry does not match it. An empty stored text is a prefix of
  // everything and chooses entry 0.
  const ComboBox c = Combo(listId);
  for (int i = 0; i < c.Count(); ++i) {
    const std::string entry = c.Text(i);
    // The length test must stay first: std::equal walks the stored text's length and would
    // otherwise read past the end of a shorter entry.
    if (stored.size() <= entry.size() &&
        std::equal(stored.begin(), stored.end(), entry.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        })) {
      c.SetCurSel(i);
      return;
    }
  }
}

void SetNumber(int id, long value) { SetDlgItemText(UserRegistrationWindow(), id, std::to_string(value)); }

}  // namespace

void ShowRegistrationPage(bool firstPage, bool singleEntry) {
  UserRegistrationState& s = UserRegistration();
  // The page is remembered because ShowRegistrationInForm and StateListChanged read it later to
  // decide whether a typed-state edit may be visible.
  s.firstPage = firstPage;
  for (int id : kFirstPageControls) ShowWindow(UserRegistrationItem(id), firstPage ? SW_SHOW : SW_HIDE);
  for (int id : kSecondPageControls) ShowWindow(UserRegistrationItem(id), firstPage ? SW_HIDE : SW_SHOW);
  ShowOtherEdit(kRegLocationState, kRegLocationStateOther, firstPage);
  ShowOtherEdit(kRegResidenceState, kRegResidenceStateOther, !firstPage);
  for (int id : kSingleEntryControls) ShowWindow(UserRegistrationItem(id), singleEntry ? SW_SHOW : SW_HIDE);
  for (int id : kBatchControls) ShowWindow(UserRegistrationItem(id), singleEntry ? SW_HIDE : SW_SHOW);
  // The two dates are for display only: ShowRegistrationInForm fills them and
  // ValidateRegistrationForm does not read them back. They are disabled again on each page change.
  EnableWindow(UserRegistrationItem(kRegActivationDate), false);
  EnableWindow(UserRegistrationItem(kRegDeactivationDate), false);
}

void ClearRegistrationForm() {
  const Hwnd w = UserRegistrationWindow();
  if (!w) return;
  CheckRadioButton(w, kRegKdpRadio, kRegGaqRadio, kRegKdpRadio);
  for (int id : {kRegPinCode, kRegBranchId, kRegUserId, kRegVendorCode, kRegLocationAddress, kRegLocationCity,
                 kRegLocationStateOther, kRegLocationPin, kRegPhone, kRegFirstName, kRegMiddleName, kRegLastName,
                 kRegMersa, kRegMapin, kRegDateOfBirth, kRegResidenceAddress, kRegResidenceCity,
                 kRegResidenceStateOther, kRegResidencePin, kRegActivationDate, kRegDeactivationDate, kRegModDate})
    SetDlgItemText(w, id, "");
  // Entry 0 is the resting choice of every list here, the same one FillRegistrationLists sets
  // after filling.
  for (int id : {kRegProgTrading, kRegLocationState, kRegResidenceState, kRegNatureOfOffice, kRegRelation,
                 kRegActive, kRegConnectivity})
    Combo(id).SetCurSel(0);
  ShowWindow(UserRegistrationItem(kRegLocationStateOther), SW_HIDE);
  ShowWindow(UserRegistrationItem(kRegResidenceStateOther), SW_HIDE);
}

// Overwrites the whole form from one registration; both pages are filled, whichever is up. Without
// a stamp the modification date is emptied, so the date of the registration shown before does not
// linger.
void ShowRegistrationInForm(const protocol::UserRegistrationBody& b, const protocol::UserRegistrationStamp* stamp) {
  const Hwnd w = UserRegistrationWindow();
  if (!w) return;
  const UserRegistrationState& s = UserRegistration();
  CheckRadioButton(w, kRegKdpRadio, kRegGaqRadio, b.userType == 0 ? kRegKdpRadio : kRegGaqRadio);
  // The five numbers of the first page are not stored apart: they are taken out of the composed
  // user id, which CheckRegistrationForm builds from the same parts.
  const protocol::RegistrationUserIdParts parts = protocol::SplitRegistrationUserId(b.userId);
  SetNumber(kRegPinCode, parts.pinCode);
  SetNumber(kRegBranchId, parts.kdpGaqId);
  SetNumber(kRegUserId, parts.userId);
  Combo(kRegProgTrading).SetCurSel(parts.programTrading);
  SetNumber(kRegVendorCode, parts.vendorCode);
  SetDlgItemText(w, kRegLocationAddress, FixedText(b.locationAddress));
  SetDlgItemText(w, kRegLocationCity, FixedText(b.locationCity));
  ShowState(kRegLocationState, kRegLocationStateOther, FixedText(b.locationState), s.firstPage);
  SetNumber(kRegLocationPin, long(uint32_t(b.locationPin)));
  ChoosePrefix(kRegNatureOfOffice, FixedText(b.natureOfOffice));
  SetDlgItemText(w, kRegPhone, FixedText(b.phone));
  SetDlgItemText(w, kRegFirstName, FixedText(b.firstName));
  SetDlgItemText(w, kRegMiddleName, FixedText(b.middleName));
  SetDlgItemText(w, kRegLastName, FixedText(b.lastName));
  ChoosePrefix(kRegRelation, FixedText(b.relation));
  SetDlgItemText(w, kRegMersa, FixedText(b.mersaNumber));
  SetDlgItemText(w, kRegMapin, FixedText(b.mapinId));
  SetDlgItemText(w, kRegDateOfBirth, FixedText(b.dateOfBirth));
  SetDlgItemText(w, kRegResidenceAddress, FixedText(b.residenceAddress));
  SetDlgItemText(w, kRegResidenceCity, FixedText(b.residenceCity));
  ShowState(kRegResidenceState, kRegResidenceStateOther, FixedText(b.residenceState), !s.firstPage);
  SetNumber(kRegResidencePin, long(uint32_t(b.residencePin)));
  ChoosePrefix(kRegConnectivity, FixedText(b.connectivity));
  const ComboBox active = Combo(kRegActive);
  // Any code other than 'Y' and 'N' goes to index 2, "Delete". The minimum covers the batch view,
  // where the list holds "Yes" alone: min(2, 1 - 1) chooses entry 0.
  active.SetCurSel(b.active == 'Y' ? 0 : b.active == 'N' ? 1 : std::min(2, active.Count() - 1));
  SetDlgItemText(w, kRegActivationDate, FixedText(b.activationDate));
  SetDlgItemText(w, kRegDeactivationDate, FixedText(b.deactivationDate));
  SetDlgItemText(w, kRegModDate, stamp ? RegistrationStampDate(*stamp) : std::string());
}

// Reads both pages whatever is visible and leaves the judging to CheckRegistrationForm. An empty
// result means there is no window or an entry was refused; in the second case the user has already
// been told, so the caller need not report it again.
std::optional<RegistrationFormValues> ValidateRegistrationForm(RegistrationFormMode mode) {
  UserRegistrationState& s = UserRegistration();
  const Hwnd w = UserRegistrationWindow();
  if (!w) return std::nullopt;
  RegistrationFormEntries e;
  // GAQ needs its own button set and the other one clear; with neither set the form counts as KDP.
  e.gaq = IsDlgButtonChecked(w, kRegGaqRadio) != 0 && IsDlgButtonChecked(w, kRegKdpRadio) == 0;
  e.pinCode = Text(kRegPinCode);
  e.branchId = Text(kRegBranchId);
  e.userId = Text(kRegUserId);
  // No choice comes back negative and is raised to 0 here. The active list below is passed on
  // unclamped, since the check itself reads -1 as active.
  e.programTrading = std::max(0, Combo(kRegProgTrading).CurSel());
  e.vendorCode = Text(kRegVendorCode);
  e.locationAddress = Text(kRegLocationAddress);
  e.locationCity = Text(kRegLocationCity);
  e.locationState = ChosenText(kRegLocationState);
  e.locationStateOther = Text(kRegLocationStateOther);
  e.locationPin = Text(kRegLocationPin);
  e.natureOfOffice = ChosenText(kRegNatureOfOffice);
  e.phone = Text(kRegPhone);
  e.firstName = Text(kRegFirstName);
  e.middleName = Text(kRegMiddleName);
  e.lastName = Text(kRegLastName);
  e.relation = ChosenText(kRegRelation);
  e.mersaNumber = Text(kRegMersa);
  e.mapinId = Text(kRegMapin);
  e.dateOfBirth = Text(kRegDateOfBirth);
  e.residenceAddress = Text(kRegResidenceAddress);
  e.residenceCity = Text(kRegResidenceCity);
  e.residenceState = ChosenText(kRegResidenceState);
  e.residenceStateOther = Text(kRegResidenceStateOther);
  e.residencePin = Text(kRegResidencePin);
  e.activeIndex = Combo(kRegActive).CurSel();
  e.connectivity = ChosenText(kRegConnectivity);
  std::optional<RegistrationUnderChange> underChange;
  // Only a downloaded registration has identity fields that must stay as stored, so its user type
  // and id are fetched for comparison.
  if (mode == RegistrationFormMode::kChangeDownloaded) {
    const ListBox list(UserRegistrationItem(kRegList));
    const int caret = int(SendMessage(list.Handle(), LB_GETCARETINDEX, 0, 0));
    // The row under the caret decides which registration is being changed, and its item data is
    // the index into the store. With an empty list or a caret out of range, the earlier current
    // index is kept.
    if (caret >= 0 && caret < list.Count()) s.current = int(list.ItemData(caret));
    // A negative index is raised to 0 before the conversion, as it would otherwise become a huge
    // size_t. If no record is found, underChange stays empty, the check gets a null pointer and
    // skips the comparisons with the stored id.
    if (const RegisteredUserRecord* r = RegistrationAt(s.store, size_t(std::max(s.current, 0))))
      underChange = RegistrationUnderChange{r->body.userType, r->body.userId};
  }
  const RegistrationFormCheck check =
      CheckRegistrationForm(e, mode, s.services.tradingDate(), underChange ? &*underChange : nullptr);
  if (!check.ok) {
    MessageBeep(0);
    SetRegistrationStatus(check.text);
    SetFocus(UserRegistrationItem(check.focus));
    return std::nullopt;
  }
  return check.values;
}

void FillRegistrationLists(bool singleEntry) {
  for (int id : {kRegLocationState, kRegResidenceState}) {
    const ComboBox c = Combo(id);
    // A list that already has entries is left alone, so calling this again on a mode change keeps
    // the user's choices and adds no duplicates.
    if (c.Count() > 0) continue;
    for (std::string_view state : kRegistrationStates) c.AddString(state);
    c.SetCurSel(0);
  }
  auto fill = [](int id, auto entries) {
    const ComboBox c = Combo(id);
    if (c.Count() > 0) return;
    for (std::string_view entry : entries) c.AddString(entry);
    c.SetCurSel(0);
  };
  fill(kRegNatureOfOffice, kNaturesOfOffice);
  fill(kRegRelation, kRelations);
  fill(kRegConnectivity, kConnectivityModes);
  fill(kRegProgTrading, kProgramTradingValues);
  const ComboBox active = Combo(kRegActive);
  // This list alone is rebuilt on each call, because its entries depend on the mode. The order
  // Yes, No, Delete is fixed: ShowRegistrationInForm and CheckRegistrationForm both work with the
  // indexes 0, 1 and 2.
  active.Reset();
  active.AddString("Yes");
  if (singleEntry) {
    active.AddString("No");
    active.AddString("Delete");
  }
  active.SetCurSel(0);
}

void StateListChanged(int listId) {
  const UserRegistrationState& s = UserRegistration();
  const bool first = listId == kRegLocationState;
  // The comparison is true when the list's own page is up: the location list with the first page,
  // the residence list with the second. Any id other than the location list's is treated as the
  // residence list.
  ShowOtherEdit(listId, first ? kRegLocationStateOther : kRegResidenceStateOther, first == s.firstPage);
}
