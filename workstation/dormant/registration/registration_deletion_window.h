// "KDP/GAQ User Registration Deletion" (template DELBOX): a modal box over
// the registration window listing the selected registrations not yet
// deleted; "&Submit" marks the selected ones deleted at the host one after
// another (1162 with the active flag 'D'). While it is open the answers to
// 1162 come here (9025) instead of to the registration window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kDelHeader = 7005, kDelList = 7006, kDelSubmit = 7007, kDelSelectAll = 7009, kDelClose = 7004,
                     kDelStatus = 7008;
inline constexpr uint32_t kDelReplyMessage = 9025, kDelStepMessage = 9026;

extern const platform::DialogTemplate DELBOX;

struct RegistrationDeletionEntry {
  int64_t userId = 0;
  char firstName[22] = {};
  char lastName[22] = {};
  char active = 0;         // at the time of hand-over
  char hostText[41] = {};  // a refused deletion's reason
  uint32_t storeIndex = 0;
};

struct RegistrationDeletionState {
  platform::Hwnd window = 0;
  platform::Hwnd popup = 0;
  std::vector<RegistrationDeletionEntry> entries;
  bool selectAll = false;
  long runTotal = 0;
  int accepted = 0;
  int itemInFlight = -1;    // the list item sent last
  int entryInFlight = -1;   // its entry
  bool awaiting = false;    // a request is outstanding
};
RegistrationDeletionState& RegistrationDeletion();

// "De&lete" of the registration window: the entries of the selected
// registrations not deleted yet, and the box run over `owner`.
void OpenRegistrationDeletion(platform::Hwnd owner);
intptr_t RegistrationDeletionDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
// 1162 for the stored registration, flag 'D'; -1 when not sent.
int SendRegistrationDeletion(uint32_t storeIndex, platform::Hwnd window);
// The stored registration deleted as the host took it.
void MarkRegistrationDeleted(uint32_t storeIndex, const uint8_t* stamp6);
