// "Batch Confirmation" (template BAT6A7A): the custodian confirms or
// rejects many downloaded 6A7A records at once from a confirmation file.
// "&Load File" checks each line against the authorisation window's store
// (the refused ones in "6a7a - Load File Errors"), "&Submit File" sends the
// selected records one after another (each outcome as 1945), "S&ave B6a7a"
// writes the records still listed. Opened by the authorisation window's
// "&Batch Load"; closed with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/limits/admin/load_file_errors_box.h"

inline constexpr int kBatchConfirmList = 2731, kBatchConfirmHeader = 2730;
inline constexpr int kBatchConfirmLoad = 2732, kBatchConfirmSubmit = 2733, kBatchConfirmReply = 77;
inline constexpr int kBatchConfirmSaveCommand = 1217;
inline constexpr int kBatchConfirmSlots = 2000;

extern const platform::DialogTemplate BAT6A7A;
// The LOADFILEDLG form of the 6A7A loads ("6a7a - Load File Errors"; the
// broker's batch tab gives it its own caption).
extern const LoadFileErrorsForm kBatchConfirmErrorsForm;

struct BatchConfirmState {
  platform::Hwnd window = 0;
  platform::Hwnd popup = 0;  // the reply text of one record, while the right button is down
  std::vector<CustodialBatchRecord> table;  // 2000 slots
  int current = -1;   // slot of the record in flight
  int selectedAtStart = 0;
  int bankCount = 0, pmsCount = 0;
  platform::Hwnd loadErrors = 0;
};
BatchConfirmState& BatchConfirm();

// Allocates and clears the table and creates the window hidden; 0 after its box.
platform::Hwnd OpenBatchConfirmWindow(platform::Hwnd mainWindow);
intptr_t BatchConfirmDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
void EnableBatchButtons(int flag);
// The current record's reply text (39 characters at most).
void SetBatchStatusText(std::string_view text);
// Reads the file into the table: true when it loaded (its bad lines in the load-error window).
bool LoadBatchConfirmFile(const std::string& path);
// "&Submit File".
void SubmitBatchFile();
// The records still listed, in list order, to the file; the lines written.
int WriteRejectedBatchRecords(std::FILE* file);
