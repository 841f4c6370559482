// What the report dialogs' procedures share: the output name field shown
// with its label only while "File" is chosen and kept to 12 characters, and
// the ui a run raises its boxes and Reply texts through.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dorvik/framework/report_steps.h"
#include "platform/window/types.h"

namespace dorvik {

void ShowOutputName(platform::Hwnd dialog, int edit, int label, bool show);
// On every change of the field: a text over 12 characters gives way to
// `previous`; a shorter one becomes it.
void KeepOutputNameShort(platform::Hwnd dialog, int edit, std::string& previous);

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
