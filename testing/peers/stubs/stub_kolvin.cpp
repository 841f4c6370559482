// The Kolvin stub: the window "Kolvin32" of class GenWinUdpClass, the version
// answer (it takes the three counts as the real one does and writes them into
// the transcript), and a transcript line for everything else it receives.
#include <string>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "ipc/window_names.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

stubpeers::StubSettings g_settings;

void Log(const std::string& event) { stubpeers::StubLog(event); }

void AnswerVersionCheck() {
  SharedMemory block = SharedMemory::Open(ipc::kKolvinVersionMappingName);
  uint8_t* view = block ? block.Map() : nullptr;
  if (!view || block.Size() < sizeof(ipc::KolvinVerChkBlock)) {
    Log("AM_KOLVINVERCHK no block");
    return;
  }
  const std::string counts = std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 4))) + " " +
                             std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 8))) + " " +
                             std::to_string(static_cast<int32_t>(protocol::LoadLe32(view + 12)));
  protocol::StoreLe32(view, static_cast<uint32_t>(g_settings.kolvinVersion));
  Log("AM_KOLVINVERCHK " + std::to_string(g_settings.kolvinVersion) + " " + counts);
}

bool HandleKolvinMessage(Hwnd, uint32_t message, WParam, LParam) {
  switch (message) {
    case ipc::AM_KOLVINVERCHK:
      AnswerVersionCheck();
      return true;
    case ipc::AM_START_LINK:
      Log("AM_START_LINK");
      return true;
    default:
      return false;
  }
}

}  // namespace

int main() {
  g_settings = stubpeers::ReadStubSettings();
  const stubpeers::StubWindow window{"Kolvin", ipc::kKolvinClass, ipc::kKolvinTitle, WS_OVERLAPPEDWINDOW,
                                     SW_SHOW, true, HandleKolvinMessage};
  return stubpeers::RunStubCompanion(window, g_settings);
}
