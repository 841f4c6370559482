// The program's frame: start-up, the version answer, the close rules and
// shut-down.
#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "zelm/zelm.h"
#include "zelm/zelm_texts.h"

namespace zelm {

// Only the three waits go through ConfiguredWait, each passing its own initial value as second
// argument; the remaining settings keep their member defaults.
ZelmSettings ZelmSettings::FromEnvironment() {
  ZelmSettings s;
  s.keepAliveInterval = platform::ConfiguredWait("ZELM_KEEPALIVE", s.keepAliveInterval);
  s.umsRetryStep = platform::ConfiguredWait("ZELM_UMS_RETRY", s.umsRetryStep);
  s.sendFinishLimit = platform::ConfiguredWait("ZELM_SEND_FINISH", s.sendFinishLimit);
  return s;
}

namespace {

// The lambda holds env by reference, so the environment must outlive the logs that keep this
// callback.
LogBox LogBoxOf(ZelmEnvironment& env) {
  return [&env](std::string_view text, std::string_view caption) {
    env.MessageBox(0, text, caption, platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_SYSTEMMODAL);
  };
}

}  // namespace

// logs_ reads settings_, not the moved-from parameter, so settings_ must be declared before logs_
// in the class: members initialise in declaration order.
Zelm::Zelm(ZelmEnvironment& env, ZelmSettings settings)
    : env_(env), settings_(std::move(settings)), logs_(settings_.logBase, static_cast<const LogClock&>(settings_.logClock), LogBoxOf(env)) {}

// After OnDestroy this calls Release a second time, so Release must tolerate objects already let
// go.
Zelm::~Zelm() {
  if (link_.socket) link_.socket->Close();
  shared_.Release();
}

// The window handle is stored first because the box, PostSelf and the attach below all use it.
void Zelm::OnCreate(Hwnd own) {
  shell_.ownWindow = own;
  StartRastel();
  logs_.MarkClosed();
  FindKdpWindow();
  // Posting only queues the message, so the log opening and the attach below still follow when no
  // workstation was found.
  if (shell_.workstationWindow == 0) PostSelf(platform::WM_DESTROY, 0, 0);
  logs_.OpenErrorLog();
  AttachSharedMemory(shared_, env_, logs_, shell_.ownWindow);
}

void Zelm::FindKdpWindow() {
  shell_.workstationWindow = env_.FindWorkstationWindow();
  if (shell_.workstationWindow == 0) {
    env_.MessageBox(shell_.ownWindow, kKdpNotActiveText, kKdpNotActiveCaption,
                    platform::MB_OK | platform::MB_ICONSTOP);
  }
}

// Widening through intptr_t keeps the sign: a state of -1 sets every bit of wParam and casts back
// to -1.
void Zelm::PostStatus(int32_t state, int32_t code) {
  env_.PostMessage(shell_.workstationWindow, ipc::AM_CONNECTION_STATUS, static_cast<WParam>(static_cast<intptr_t>(state)),
                   static_cast<LParam>(code));
}

void Zelm::PostSelf(uint32_t message, WParam wParam, LParam lParam) {
  env_.PostMessage(shell_.ownWindow, message, wParam, lParam);
}

void Zelm::OnVersionCheck() {
  platform::SharedMemory block = platform::SharedMemory::Open(ipc::kZelmVersionMappingName);
  if (!block) {
    env_.MessageBox(0, kVersionOpenFailedText, kVersionOpenFailedCaption, platform::MB_OK);
    return;
  }
  uint8_t* view = block.Map();
  // The size test keeps the copy below inside the mapping; both failures share one box.
  if (!view || block.Size() < sizeof(ipc::ZelmVerChkBlock)) {
    env_.MessageBox(0, kVersionMapFailedText, kVersionMapFailedCaption, platform::MB_OK);
    return;
  }
  const ipc::ZelmVerChkBlock answer{kZelmVersion};
  std::memcpy(view, &answer, sizeof answer);
  block.Close();
}

// Looks the window up afresh instead of using the stored handle, so a workstation that has ended
// since start-up no longer blocks closing.
void Zelm::OnClose() {
  if (env_.FindWorkstationWindow() != 0) {
    logs_.BothStandard(kStillActiveText);
    env_.MessageBox(shell_.ownWindow, kStillActiveText, kStillActiveCaption,
                    platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  PostSelf(platform::WM_DESTROY, 0, 0);
}

int Zelm::OnQueryEndSession() {
  logs_.BothStandard(kEndSessionLogText);
  env_.MessageBox(shell_.ownWindow, kEndSessionBoxText, kStillActiveCaption,
                  platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // Zero in answer to WM_QUERYENDSESSION refuses the end of the Windows session; no lookup is made
  // first.
  return 0;
}

void Zelm::OnDestroy() {
  // Both flags are set before CloseLink, so code it reaches already sees the shutdown.
  shell_.destroying = true;
  shell_.closingFlag = 1;
  CloseLink();
  env_.KillTimer(shell_.ownWindow, IDT_KEEPALIVE);
  shared_.Release();
  logs_.CloseWithLogOff();
  env_.PostQuitMessage(0);
}

}  // namespace zelm
