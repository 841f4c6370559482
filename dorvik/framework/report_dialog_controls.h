// What the report dialogs' procedures share: the output name field shown
// with its label only while "File" is chosen and kept to 12 characters, and
// the ui a run raises its boxes and Reply texts through.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "dorvik/framework/report_steps.h"
#include "platform/window/types.h"

namespace dorvik {

void ShowOutputName(platform::Hwnd dialog, int edit, int label, bool show);
// On every change of the field: a text over 12 characters gives way to
// `previous`; a shorter one becomes it.
void KeepOutputNameShort(platform::Hwnd dialog, int edit, std::string& previous);

// A control of `dialog` by id: enabled, shown, checked or not, checked; a
// list's chosen text (empty while nothing is chosen).
void Enable(platform::Hwnd dialog, int id, bool on);
void Show(platform::Hwnd dialog, int id, bool on);
void Check(platform::Hwnd dialog, int id, bool on);
bool IsChecked(platform::Hwnd dialog, int id);
std::string ChosenText(platform::Hwnd dialog, int list);

// The choice of the first checked radio button among `choices` (id, value),
// `otherwise` when none is checked.
template <class Choice>
Choice CheckedChoice(platform::Hwnd dialog, std::initializer_list<std::pair<int, Choice>> choices, Choice otherwise) {
  for (const auto& [id, choice] : choices)
    if (IsChecked(dialog, id)) return choice;
  return otherwise;
}

// The answer every report dialog gives to a click (it rises to the top), to
// its close box and to Escape (both ask the main window to close it through
// the dialog's toolbar `command`). True when `message` was one of them, with
// the procedure's result in `*result`.
bool CommonReportDialogMessage(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, int command,
                               intptr_t* result);

// A button of a report dialog (or a radio choice) and what its click does.
struct ReportDialogButton {
  int id;
  void (*action)(platform::Hwnd dialog);
};

// A report dialog's whole procedure: the common answers above, then `open`
// on WM_INITDIALOG (it sets the focus), `close` on WM_DESTROY (none when
// nullptr), and a button's action on its WM_COMMAND (answered 1); anything
// else is answered 0.
intptr_t AnswerReportDialog(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, int command,
                            void (*open)(platform::Hwnd dialog), void (*close)(platform::Hwnd dialog),
                            std::initializer_list<ReportDialogButton> buttons);

// Boxes owned by the dialog when the run says so (else by nobody), Reply
// texts in field `reply`, and `busy` to switch the dialog's controls.
class DialogReportUi : public ReportUi {
 public:
  DialogReportUi(platform::Hwnd dialog, int reply, std::function<void(bool)> busy)
      : dialog_(dialog), reply_(reply), busy_(std::move(busy)) {}
  int Box(std::string_view text, std::string_view caption, uint32_t flags, bool owned) override;
  void Reply(std::string_view text) override;
  void Busy(bool busy) override { busy_(busy); }

 private:
  platform::Hwnd dialog_;
  int reply_;
  std::function<void(bool)> busy_;
};

}  // namespace dorvik
