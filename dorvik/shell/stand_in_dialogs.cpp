// The report dialogs not built in this version: each a dialog of its own
// template name and caption that reads "Not available in this version" and
// names itself in the log when it opens.
#include <deque>
#include <string>

#include "dorvik/shell/dorvik_shell.h"
#include "dorvik/shell/stand_in_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {
namespace {

constexpr int kStandInLabel = 1001;

// The first call builds a template for every table row, built reports included, so that the
// table's row number also indexes this list. The index is not checked, so row must be below
// kReportCount.
const DialogTemplate& StandInTemplate(size_t row) {
  static std::deque<DialogTemplate> templates;
  static bool made = false;
  if (!made) {
    for (const ReportRow& r : ReportTable()) {
      templates.emplace_back(r.templateName, r.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             DlgRect{40, 40, 200, 60}, DialogFont{},
                             std::vector<DialogItem>{dlg::CText(kStandInText, kStandInLabel, {10, 20, 180, 12})});
    }
    made = true;
  }
  return templates[row];
}

int CommandOf(Hwnd dialog) {
  const std::string name = DialogTemplateName(dialog);
  for (const ReportRow& r : ReportTable())
    if (name == r.templateName) return r.command;
  return 0;
}

intptr_t StandInProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      DorvikLog("not built in this version: " + DialogTemplateName(dialog));
      return 1;
    case WM_CLOSE:
      // Closing does not destroy the dialog here. The owner gets this report's own command, the
      // one that toggles it, so opening and closing go through the same place.
      SendMessage(GetWindow(dialog, GW_OWNER), WM_COMMAND, static_cast<WParam>(CommandOf(dialog)), 0);
      return 1;
    case WM_COMMAND:
      // The cancel command takes the same way out as WM_CLOSE; other commands are left unhandled.
      if (LOWORD(wParam) == IDCANCEL) {
        SendMessage(GetWindow(dialog, GW_OWNER), WM_COMMAND, static_cast<WParam>(CommandOf(dialog)), 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

Hwnd CreateStandInDialog(size_t row, Hwnd owner) {
  return CreateDialog(StandInTemplate(row), owner, StandInProc);
}

// The names come in table order.
std::vector<std::string> StandInTemplates() {
  std::vector<std::string> names;
  for (size_t i = 0; i < ReportTable().size(); ++i)
    if (!IsBuiltReport(i)) names.emplace_back(ReportTable()[i].templateName);
  return names;
}

}  // namespace dorvik
