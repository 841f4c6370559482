// The user registration window (CLIENTREG) in place of its stand-in: its
// requests through the host link, the toolbar's button 1739, its ".CTP" and
// ".urg" dialogs, and the mark by which 1162's answers reach the deletion box.
#include <string>

#include "platform/window/common_dialogs.h"
#include "workstation/dormant/registration/user_registration_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

constexpr int kUserFolder = 2;
constexpr int kRegisteredUsersKind = 24;
// "Client Files(*.CTP)|*.CTP|".
constexpr int kBatchFileFilter = 17;

// The ".CTP" dialog (433 load, 436 save with the overwrite prompt and "CTP"), from the User folder.
std::string RunBatchFileDialog(platform::Hwnd owner, int command) {
  return ChooseUserFolderFile(owner, command, kBatchFileFilter);
}

}  // namespace

void WireDormantUserRegistration() {
  RegistrationServices& v = UserRegistration().services;
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.tradingDate = [] { return Session().isoDate; };
  v.toMessageScreen = [](uint32_t number, const void* message, size_t length) {
    if (message) ForwardReplyToMessageScreen(int32_t(number), message, int(length));
  };
  v.toolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kRegToolbarButton, pressed);
    EnableToolbarButton(kRegToolbarButton, enabled);
  };
  v.chooseBatchFile = [](platform::Hwnd owner) { return RunBatchFileDialog(owner, kLoadFileCommand); };
  v.chooseBatchSaveFile = [](platform::Hwnd owner) { return RunBatchFileDialog(owner, kSaveFileCommand); };
  v.chooseUsersFile = [](platform::Hwnd owner) {
    std::string path;
    ChooseSaveFile(owner, kRegisteredUsersKind, path, kUserFolder);
    return path;
  };
  v.deletionWindow = [](platform::Hwnd box) {
    HostLink().marks.registrationDeletion = box != 0;
    RegisterReceiver(kRegistrationDeletionReceiver, box);
  };
  v.destroyed = [] { ForgetChildWindow("CLIENTREG"); };
  // Opened by command 1739 (Shift+F4), so no "More &Windows" item.
  AddDormantWindow({{"CLIENTREG", "KDP/GAQ User Registration", "CreateUserRegistrationWindow"},
                    [](platform::Hwnd mainWindow) { return CreateUserRegistrationWindow(mainWindow); },
                    ""});
}
