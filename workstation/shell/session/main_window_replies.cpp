/*
 * Routes the host link's and the host's messages that reach the main window to the session's
 * handlers or to hooks of other subsystems. A message is claimed by returning true, even when its
 * handler is skipped, and false passes it back to the main window's own code. Depending on the
 * message, lParam is read as a pointer to the body or as a plain number.
 */
#include "workstation/shell/session/main_window_replies.h"

#include "ipc/private_messages.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/host_notices.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/session_state.h"

namespace {

const uint8_t* Body(platform::LParam lParam) { return reinterpret_cast<const uint8_t*>(lParam); }

}  // namespace

bool HandleMainWindowHostMessage(platform::Hwnd mainWindow, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam, platform::LResult& result) {
  SessionState& s = Session();
  // Runs before the switch, so the first message of any kind records the window, and a later call
  // with another handle does not replace it. After ResetSession the next message fills it in
  // again.
  if (!s.mainWindow) s.mainWindow = mainWindow;
  const uint8_t* body = Body(lParam);
  // The log-on reply is the one case that gives another result; the rest answer 0.
  result = 0;
  switch (message) {
    case ipc::AM_CONNECTION_STATUS:
      HandleConnectionStatus(static_cast<int32_t>(wParam), static_cast<intptr_t>(lParam));
      return true;
    case ipc::kMainLogonReply:
      result = HandleLogonReply(wParam, body);
      return true;
    case ipc::kMainPersonalDownloadOver:
      StartSessionPersonalDownloadOver();
      return true;
    case ipc::kMainLastLogonDownloadAnswered:
      StartSessionLastDownloadAnswered();
      return true;
    case ipc::kMainSessionStartCategory5:
      StartSessionCategory5();
      return true;
    case ipc::kMainGeneralDownloadsOver:
      GeneralDownloadsOver();
      return true;
    case 2076: HandleHawalaReply(wParam, body); return true;
    case 2077: HandleHawalaPage(body); return true;
    case 2078: HandleHawalaEnd(body); return true;
    case 2060: HandleNewsReply(wParam, body); return true;
    case 2061: HandleNewsPage(body); return true;
    case 2062: HandleNewsEnd(body); return true;
    // Both numbers share one handler, which is given the message so that it can tell them apart.
    case 2043:
    case 2044: HandleIndexDownloadEnd(message, wParam, body); return true;
    case 2079: HandleMemberReactivationPage(body); return true;
    case 2080: HandleMemberReactivationEnd(body); return true;
    case 2110: HandleCollateralReply(wParam, body); return true;
    case 2108:
      // Without a body nothing is stored, but the wait below may still be armed.
      if (body) CallHook(s.hooks.storeCollateralPdRecords, "StoreCollateralPdRecords", body);
      // Once the session has started, or for a category other than 15, the records are stored
      // without arming a wait, so no halt text is set for them.
      if (s.userCategory == 15 && !HostLink().sessionStarted) {
        ArmChainWait("Collateral Personal Download Failed\nHalting KDP", "!Host Error!");
      }
      return true;
    case ipc::kMainCollateralEnd: HandleCollateralEnd(body); return true;
    // A notice without a body is claimed and dropped here, so the hook gets a non-null body. On
    // the admin terminal the notice is also claimed, which keeps it from going on to the main
    // window's own code.
    case 1664: case 1665: case 1669: case 1671: case 1672:
      if (!body) return true;
      // The limits notices are the limits subsystem's; none is handled on the admin terminal.
      if (!IsSessionAdminTerminal()) CallHook(s.hooks.limitsNotice, "limits notice", message, body);
      return true;
    case 2278: case 2279: case 1828: case 1829: case 1830: case 1826: case 1827: case 1624: case 2004:
      // Unlike the limits notices, these are passed on without a body check: a zero lParam reaches
      // the hook as a null body.
      CallHook(s.hooks.auctionMessage, "auction message", message, wParam, body);
      return true;
    case 2115: case 2174:
      CallHook(s.hooks.tickerMessage, "ticker message", message, body);
      return true;
    case 2276:
      // The index block of the PCAS session travels in wParam, as 1146's does.
      CallHook(s.hooks.tickerMessage, "ticker message", message, reinterpret_cast<const uint8_t*>(wParam));
      return true;
    // The handler takes lParam itself, not the body pointer made from it.
    case 1824: HandleScripMasterRedownload(lParam); return true;
    case 2073: HandleSeriesProductCopy(body); return true;
    default:
      return false;
  }
}
