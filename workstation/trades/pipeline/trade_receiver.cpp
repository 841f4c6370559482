/*
 * Gives the trade pipeline a zero-sized popup window whose procedure turns two private messages
 * into calls: one drains the paint queue, the other handles a handed-back confirmation.
 */
#include "workstation/trades/pipeline/trade_receiver.h"

#include "ipc/private_messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/trades/pipeline/trade_painting.h"

namespace {
constexpr const char* kClassName = "KdpTradePaintReceiver";
}

platform::LResult TradePaintReceiverProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam) {
  if (message == ipc::AM_PUQ_READY) {
    DrainPaintQueue();
    return 0;
  }
  // lParam is the confirmation's address and must still be valid when the message is handled; a
  // zero one falls through to the default procedure.
  if (message == ipc::AM_RETRY_PARKED_TRADE && lParam != 0) {
    // The record may lie in a store that the re-parking grows: the handler copies it first.
    HandleRetriedTrade(*reinterpret_cast<const protocol::TradeConfirmMessage*>(lParam), wParam);
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

platform::Hwnd CreateTradePaintReceiver(platform::Hwnd owner) {
  static bool registered = false;
  if (!registered) {
    platform::WndClass wc;
    wc.lpfnWndProc = TradePaintReceiverProc;
    wc.lpszClassName = kClassName;
    // A failed registration leaves the flag false, so the next call tries again.
    registered = platform::RegisterClass(wc) != 0;
  }
  return platform::CreateWindow(kClassName, "TRADEPAINT", platform::WS_POPUP, 0, 0, 0, 0, owner, 0, 0, nullptr);
}
