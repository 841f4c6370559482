// The outside order program stub ("Qorn"): the public window of class
// QornKdpClass the workstation looks for at start-up and before it hands a
// derivative order over. Every 200 ms it reads the day files
// "QornOr*" of the order folder (KDP_QORN_ORDER_FOLDER, else "Export/Order"
// of the working folder) from where it stopped, and answers each new line
// with AM_COE_DERIV_RESULT carried as WM_COPYDATA to the workstation's main
// window: the record (i32 2070, i32 0, the text "Qorn Order Accepted <n> : <line>").
// Transcript lines: "line <file> <text>", "answered <n>", "AM_QORN_LOGOFF".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/window/cross_process.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "testing/peers/stubs/stub_companion.h"

namespace {

using namespace platform;

constexpr uintptr_t kReadTimer = 1;
std::map<std::filesystem::path, std::uintmax_t> g_readUpTo;  // bytes of each day file already answered
int g_answered = 0;

std::filesystem::path OrderFolder() {
  if (const char* folder = std::getenv("KDP_QORN_ORDER_FOLDER"); folder && *folder) return folder;
  std::error_code ec;
  return std::filesystem::current_path(ec) / "Export" / "Order";
}

void Answer(const std::string& line) {
  const Hwnd workstation = FindWindow(ipc::kWorkstationClass, "");
  ++g_answered;
  const std::string text = "Qorn Order Accepted " + std::to_string(g_answered) + " :" + line;
  std::vector<uint8_t> record(8 + text.size() + 1, 0);
  const int32_t code = int32_t(ipc::AM_COE_DERIV_RESULT);
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 8, text.data(), text.size());
  CopyDataStruct copy{ipc::AM_COE_DERIV_RESULT, uint32_t(record.size()), record.data()};
  LResult result = 0;
  const bool sent = workstation != 0 &&
                    SendMessageTimeout(workstation, WM_COPYDATA, 0, reinterpret_cast<LParam>(&copy), 0, 5000, &result);
  stubpeers::StubLog("answered " + std::to_string(g_answered) + (sent && result ? "" : " unheard"));
}

// The new whole lines of every day file.
void ReadDayFiles() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(OrderFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("QornOr", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::uintmax_t& done = g_readUpTo[entry.path()];
    in.seekg(std::streamoff(done));
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line without its line feed yet: read it next time
      done += line.size() + 1;
      stubpeers::StubLog("line " + name + " " + line);
      Answer(line);
    }
  }
}

bool HandleQornMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(hwnd, kReadTimer, 200, nullptr);
      return false;
    case WM_TIMER:
      if (wParam == kReadTimer) ReadDayFiles();
      return true;
    case ipc::AM_QORN_LOGOFF:
      stubpeers::StubLog("AM_QORN_LOGOFF");
      return true;
    default:
      return false;
  }
}

}  // namespace

int main() {
  static const stubpeers::StubSettings settings = stubpeers::ReadStubSettings();
  static const stubpeers::StubWindow window{"Qorn", ipc::kOutsideOrderProgramClass, "Qorn", WS_OVERLAPPEDWINDOW,
                                            SW_SHOWMINNOACTIVE, false, HandleQornMessage};
  return stubpeers::RunStubCompanion(window, settings);
}
