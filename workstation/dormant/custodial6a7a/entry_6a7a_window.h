// "6A / 7A Entry" (template ENTRY6A7A): a broker's trader reports 6A/7A
// custodial confirmation records and follows them. Tab 0 ("Submitted 6A7A
// records / Single entry") lists the window's store, downloaded when it opens
// (21501, pages 1654, end 1653) and kept up by the custodians' updates (1666),
// takes one record typed on the fast-entry line (21504, reply 1650) and
// changes one (21505, reply 1651); tab 1 ("6A7A batch entry") loads ".UID"
// files into the batch table and submits the selection (replies 2045). Its
// companion DLG6A7AVIEW shows the records a custodian made non-updatable.
// Both save their lists as `SixASevenAFile` (*.UPD, *.NUP).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/dormant/custodial6a7a/sixaseven_rows.h"
#include "workstation/dormant/custodial6a7a/sixaseven_services.h"
#include "workstation/dormant/custodial6a7a/sixaseven_store.h"

// Controls of ENTRY6A7A.
inline constexpr int kEntryTabs = 2636, kEntryHeader = 1079, kEntryList = 255, kEntryFastLabel = 2637;
inline constexpr int kEntryEntryLabel = 2638, kEntryFastLine = 1056, kEntrySubmit = 2316, kEntryWeekly = 1095;
inline constexpr int kEntryFGroup = 1094, kEntryLoadBatch = 1005, kEntrySelectAll = 2639, kEntryRemove = 1003;
inline constexpr int kEntryCustodian = 1074, kEntryBuySell = 1071, kEntryQuantity = 428, kEntryScripId = 1057;
inline constexpr int kEntryValue = 2746, kEntryDate = 1072, kEntryDelivery = 254, kEntrySettNo = 1090;
inline constexpr int kEntrySettDate = 1091, kEntryClient = 1073, kEntryContractNo = 256, kEntryBlockDeal = 2745;
inline constexpr int kEntryComment = 4444, kEntrySortCustodian = 1077, kEntrySortClient = 1033;
inline constexpr int kEntrySortScrip = 1075, kEntryReply = 909, kEntryShowView = 1076, kEntryChange = 1078;
inline constexpr int kEntrySave = 501;
// The batch tab's message pop-up, a child the window makes itself.
inline constexpr int kEntryMessagePopup = 2748;
// Controls of DLG6A7AVIEW.
inline constexpr int kViewHeader = 258, kViewList = 39, kViewSortBank = 257, kViewSortClient = 259;
inline constexpr int kViewSortScrip = 260, kViewSave = 261, kViewClose = 75;
// ChooseSaveFile kinds.
inline constexpr int kUpdSaveKind = 2, kNupSaveKind = 3;

extern const platform::DialogTemplate ENTRY6A7A;
extern const platform::DialogTemplate DLG6A7AVIEW;

struct Entry6A7AWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd view = 0;
  int averageWidth = 8;
  SixASevenAData store;  // SixASevenAData
  long announcedTotal = 0;
  bool downloading = false;
  uint32_t lastRequestWord = 0;  // low 16 bits: the record index the reply must echo
  // The new record of tab 0 waits here for its reply, outside the store.
  std::optional<SixASevenARecord> waiting;
  std::optional<size_t> changing;  // the store index of a change waiting for its reply
  SixASevenARecord changeCopy{};
  // The batch tab's load and run.
  bool fileDialogOpen = false;
  bool runInProgress = false;
  long runSelected = 0;
  int bankSubmitted = 0, pmsSubmitted = 0;
  int currentBatch = -1, currentPosition = -1;
  char runLetter = 'D';
  platform::Hwnd messagePopup = 0;
};

Entry6A7AWindowState& Entry6A7AWindow();
void ResetEntry6A7AWindow();

// The window's dialog (0 while it is not up), one of its controls, its list,
// and a control's text set while the window is up.
platform::Hwnd Entry6A7ADialog();
platform::Hwnd Entry6A7AItem(int id);
platform::Hwnd Entry6A7AList();
void SetEntry6A7AText(int id, std::string_view text);

// A printf text of at most 199 characters.
template <class... A>
std::string Format6A7A(const char* format, A... args) {
  char text[200];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Creates ENTRY6A7A and DLG6A7AVIEW hidden, owned by `mainWindow`; 1, or 0
// when the font's text metrics cannot be read.
int Create6A7AEntryWindow(platform::Hwnd mainWindow);
intptr_t Entry6A7ADlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t View6A7ADlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The sort modes, kept for the whole run.
SixASevenSort& Entry6A7ASortMode();
SixASevenSort& View6A7ASortMode();

// The scrip lookup of the services as the rows and parsers take it.
Scrip6A7ALookup SixASevenScripLookup();

// For the batch tab (entry_6a7a_batch.cpp) and the view (nonupdatable_view.cpp).
bool Entry6A7AFirstTab();
void Entry6A7AStatus(std::string_view text);
void Beep6A7A(int times);
void Clear6A7AEntryFields();
void Add6A7AListItem(size_t storeIndex);
void Repaint6A7AListItem(size_t storeIndex);
void FillView6A7AList();
// Writes the list's records as `SixASevenAFile` after asking for the name; the result text.
void Save6A7AList(platform::Hwnd owner, platform::Hwnd list, int kind, bool entryWindow);
void Enable6A7AEntryControls(bool enable);
void Enable6A7ACloseItem(platform::Hwnd window, bool enable);

// Tab 1 (entry_6a7a_batch.cpp).
void FillBatch6A7AList();
void LoadBatch6A7AFile();
void ToggleBatch6A7ASelection();
void RemoveBatch6A7ARecords();
void ChangeBatch6A7ARecord();
void StartBatch6A7ARun(char letter, bool submit);
void TakeBatch6A7AReply(platform::WParam wParam, const uint8_t* reply, size_t length);
void ShowBatch6A7ASelection();
void ShowBatch6A7AMessage(bool show);
void ShowBatch6A7ARecord(int batchIndex);

// The change checks shared by both tabs: the edits read into `record`
// (quantity, value, date, custodian, side, delivery, client, contract
// number, settlement number, block deal); the failure's text and the control
// to focus, or an empty text.
struct Change6A7ACheck {
  std::string error;
  int focus = 0;
};
Change6A7ACheck Read6A7AChangeFields(platform::Hwnd window, bool batch, int32_t scripCode, SixASevenARecord& record);
