// "   Deliveries Details View" in the real workstation: made by command 2221,
// its query through the host link, toolbar button 2221, the save dialog.
#include <filesystem>
#include <string>

#include "platform/files/install_path.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "protocol/transaction_codes.h"
#include "workstation/admin/deliveries/deliveries_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_admin_trades.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

constexpr int kSaveFilter = 1;

// The save dialog (command 436, filter 1) starting in the installation's Export folder.
std::string ChooseDeliveriesFile(platform::Hwnd owner) {
  // Without its filter the dialog is not opened, and the caller gets an empty name, just as after
  // a cancel.
  if (!LoadFileFilter(kSaveFilter)) return {};
  FileDialogBlock block;
  FillOpenFileName(kSaveFileCommand, block);
  // The owner and the start folder are set after FillOpenFileName so that they replace what it put
  // there; with no owner given, its own choice stands.
  if (owner) block.ofn.hwndOwner = owner;
  // The dialog block holds only a pointer to this text, so the string needs a name and must live
  // until the dialog closes; a temporary would be gone by then.
  const std::string folder = platform::ResolveInstallPath("Export").path.string();
  block.ofn.lpstrInitialDir = folder.c_str();
  if (!platform::GetSaveFileName(&block.ofn)) {
    // A cancel also lands here. The extended error is zero in that case and nonzero for a real
    // failure, which lets the handler tell them apart.
    ShowFileDialogError(platform::CommDlgExtendedError());
    return {};
  }
  return ChosenFileName(block);
}

}  // namespace

void WireDeliveries() {
  DeliveriesServices& v = Deliveries().services;
  v.sendRequest = [](const void* request, int length, platform::Hwnd owner) {
    // Each query of this window goes out under the same record code.
    return SendHostRequest(request, length, protocol::code::kClearingHouseViewDownloadRecord, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.toolbarButton = [](bool check, bool enable) {
    CheckToolbarButton(kDeliveriesToolbarButton, check);
    EnableToolbarButton(kDeliveriesToolbarButton, enable);
  };
  v.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.chooseSaveFile = ChooseDeliveriesFile;
  v.toMessageScreen = [](uint32_t number, const uint8_t* message, size_t length) {
    // A null reply is dropped before its length is used.
    if (message) ForwardReplyToMessageScreen(int32_t(number), message, int(length));
  };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  SetChildWindowCreator("ADMINDELV", CreateDeliveriesViewWindow);
}
