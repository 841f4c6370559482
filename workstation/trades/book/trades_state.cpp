/*
 * Owns the single TradesState and connects its default services to the host link. TradesBox and
 * TradesLog go through those services, so replacing a hook redirects the output of the whole
 * subsystem.
 */
#include "workstation/trades/book/trades_state.h"

#include <memory>

#include "workstation/shell/hostlink/host_link_state.h"

TradesServices PlatformTradesServices() {
  TradesServices s;
  s.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return HostLinkBox(text, caption, type, owner);
  };
  s.log = [](std::string_view line) { HostLinkLog(line); };
  s.isAdministrator = [] { return IsAdministrator(HostLink()); };
  s.loggedOn = [] { return HostLink().sessionStarted; };
  s.logonDownloadsDone = [] { return false; };
  s.findWindow = [](std::string_view name) { return ReceiverWindow(name); };
  s.sendMessage = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
    // Looked up at each call, so a function set on the host link later is still used; while none
    // is set the result is 0, or false for a post.
    const auto& send = HostLink().services.sendMessage;
    return send ? send(h, m, w, l) : platform::LResult{0};
  };
  s.postMessage = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
    const auto& post = HostLink().services.postMessage;
    return post ? post(h, m, w, l) : false;
  };
  return s;
}

namespace {
std::unique_ptr<TradesState>& Instance() {
  static std::unique_ptr<TradesState> instance = std::make_unique<TradesState>();
  return instance;
}
}  // namespace

TradesState& Trades() { return *Instance(); }

// Destroys the old state, so references from Trades() and record pointers taken earlier must not
// be used afterwards.
void ResetTrades() { Instance() = std::make_unique<TradesState>(); }

void TradesBox(std::string_view text, std::string_view caption, uint32_t type, platform::Hwnd owner) {
  const auto& show = Trades().services.showBox;
  // With no hook set the box is silently dropped.
  if (show) show(owner, text, caption, type);
}

void TradesLog(std::string_view line) {
  const auto& log = Trades().services.log;
  if (log) log(line);
}
