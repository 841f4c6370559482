// What the benchmarks of the workstation's order path share: the host link of
// a workstation in this process over real shared objects in a namespace of
// the bench's own (every box answered, nothing logged, Zelm woken by nobody:
// the bench's consumer reads the slots), and a scrip master of one scrip.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/process_channel.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"

namespace benchdesk {

// False when the shared objects could not be made. `name` starts the
// namespace, the process id ends it.
inline bool OpenHostLink(const std::string& name) {
  const std::string ns = name + std::to_string(getpid());
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  platform::ProcessChannel::Instance().Start();
  ResetHostLink();
  HostLinkState& s = HostLink();
  s.services.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  s.services.log = [](std::string_view) {};
  s.services.setDialogText = [](platform::Hwnd, int, std::string_view) {};
  s.services.beep = [] {};
  s.services.postMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return true; };
  s.zelmWindow = 0x1002;
  if (CreateSharedObjects() != 1) return false;
  InitRequestSlots();
  return true;
}

// The scrip master holds `scrip` alone, at index 0.
inline void OneScripMaster(const ScripMasterRecord& scrip) {
  ResetScripMaster();
  ScripMaster().scripMaster.push_back(scrip);
  ScripMaster().scripCodeMap.push_back({scrip.ScripCode, 0});
}

}  // namespace benchdesk
