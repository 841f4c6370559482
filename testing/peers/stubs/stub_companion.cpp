/*
 * Gives the stub programs a shared frame: settings, a transcript and one window with common
 * message handling. RunStubCompanion keeps pointers to the caller's window description and
 * settings, installs the SIGTERM end, makes the window and runs its loop. StubWindowProc offers
 * each message to the stub's own handler first and deals with the rest itself, logging through
 * StubLog, which appends to the transcript named in the settings. The SIGTERM handler works from
 * buffers prepared beforehand and does not use that path.
 */
#include "testing/peers/stubs/stub_companion.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "ipc/window_names.h"
#include "platform/files/profile.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"

namespace stubpeers {
namespace {

std::string Setting(const char* variable, const char* key, const std::string& file) {
  // A variable that is set but empty still wins over the file, so it can switch off a value the
  // file gives.
  if (const char* value = std::getenv(variable)) return value;
  if (file.empty()) return {};
  char value[1024] = {};
  platform::GetPrivateProfileString(kStubSettingsSection, key, "", value, sizeof value, file.c_str());
  return value;
}

// Accepts only a whole decimal number that fits 32 bits. "16" gives 16; "16a" stops at the letter
// and "3000000000" is above INT32_MAX, so both are reported and give the fallback. An empty text
// gives the fallback without a report.
int32_t VersionSetting(const char* variable, const char* key, const std::string& file, int32_t fallback) {
  const std::string text = Setting(variable, key, file);
  if (text.empty()) return fallback;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for this one.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
    std::fprintf(stderr, "stub: %s \"%s\" is not a number; answering %d\n", key, text.c_str(), fallback);
    return fallback;
  }
  return static_cast<int32_t>(value);
}

// Filled before the handler is installed; the handler only writes it.
char g_terminateLine[256];
size_t g_terminateLineLength = 0;
char g_terminatePath[4096];
int g_terminateExit = 1;

// Runs as a signal handler, possibly in the middle of an allocation or a stdio call, so it keeps
// to open, write, close and _exit, which POSIX allows there. _exit also skips static destructors
// and atexit work.
void OnTerminate(int) {
  if (g_terminatePath[0] != '\0') {
    const int fd = ::open(g_terminatePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ssize_t written = ::write(fd, g_terminateLine, g_terminateLineLength);
      (void)written;
      ::close(fd);
    }
  }
  _exit(g_terminateExit);
}

}  // namespace

StubSettings ReadStubSettings(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path base = folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder);
  const std::filesystem::path path = base / kStubSettingsFile;
  // A missing file becomes an empty name, which makes Setting return empty text and so leaves the
  // defaults standing. The error_code forms keep a file system error from throwing.
  const std::string file = std::filesystem::exists(path, ec) ? path.string() : std::string();
  StubSettings s;
  s.transcript = Setting(kTranscriptVariable, "Transcript", file);
  s.zelmVersion = VersionSetting(kZelmVersionVariable, "ZelmVersion", file, s.zelmVersion);
  s.kolvinVersion = VersionSetting(kKolvinVersionVariable, "KolvinVersion", file, s.kolvinVersion);
  s.zelmConnect = Setting(kZelmConnectVariable, "ZelmConnect", file);
  s.slbAppear = Setting(kSlbAppearVariable, "SlbAppear", file);
  // Only the exact text "1" turns this on; "true" or "yes" leaves it off.
  s.slbHang = Setting(kSlbHangVariable, "SlbHang", file) == "1";
  s.slbPassword = Setting(kSlbPasswordVariable, "SlbPassword", file);
  s.slbNewPassword = Setting(kSlbNewPasswordVariable, "SlbNewPassword", file);
  return s;
}

bool AppendTranscript(const std::string& path, std::string_view program, std::string_view event) {
  if (path.empty()) return false;
  std::string line;
  line.reserve(program.size() + event.size() + 2);
  line.append(program).append(" ").append(event).append("\n");
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "stub %.*s: cannot open the transcript %s: %s\n", int(program.size()), program.data(),
                 path.c_str(), std::strerror(errno));
    return false;
  }
  const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
  // A short write counts as failure and is not continued, since a second write could land after
  // another stub's line.
  return written == static_cast<ssize_t>(line.size());
}

std::string MessageName(uint32_t message) {
  switch (message) {
    case platform::WM_CREATE: return "WM_CREATE";
    case platform::WM_DESTROY: return "WM_DESTROY";
    case platform::WM_CLOSE: return "WM_CLOSE";
    case platform::WM_QUERYENDSESSION: return "WM_QUERYENDSESSION";
    case platform::WM_COMMAND: return "WM_COMMAND";
    case ipc::AM_SEND_REQUEST: return "AM_SEND_REQUEST";
    case ipc::AM_ALT_CONNECT: return "AM_ALT_CONNECT";
    case ipc::AM_CONNECT_REQ: return "AM_CONNECT_REQ";
    case ipc::AM_START_LINK: return "AM_START_LINK";
    case ipc::AM_ZELMVERCHK: return "AM_ZELMVERCHK";
    case ipc::AM_KOLVINVERCHK: return "AM_KOLVINVERCHK";
    // A message not listed shows its decimal number, for example "message 1130".
    default: return "message " + std::to_string(message);
  }
}

// Reads the first four bytes of the slot's message as a little-endian number, without taking the
// request guard and without looking at the slot's status. Slot 3 lies two slot sizes into the
// mapping, plus the offset of the message field.
int32_t RequestCodeInSlot(int64_t slot) {
  if (slot < 1 || slot > ipc::kSlotCount) return -1;
  platform::SharedMemory mapping = platform::SharedMemory::Open(ipc::kRequestMappingName);
  // The size is checked before mapping, so the read below stays inside the block for each slot
  // number let through.
  if (!mapping || mapping.Size() < ipc::kRequestMappingSize) return -1;
  const uint8_t* base = mapping.Map();
  if (!base) return -1;
  const size_t at = size_t(slot - 1) * ipc::kSlotSize + offsetof(ipc::RequestSlot, message);
  return static_cast<int32_t>(protocol::LoadLe32(base + at));
}

void EndOnTerminate(const std::string& transcriptPath, std::string_view program, int exitCode) {
  std::snprintf(g_terminatePath, sizeof g_terminatePath, "%s", transcriptPath.c_str());
  const int n = std::snprintf(g_terminateLine, sizeof g_terminateLine, "%.*s terminated\n", int(program.size()),
                              program.data());
  // snprintf returns the length the full text would have had. A 300-character program name gives
  // 312, but only 255 characters are in the buffer, so the length is capped there; an error gives
  // 0.
  g_terminateLineLength = n > 0 ? std::min(size_t(n), sizeof g_terminateLine - 1) : 0;
  g_terminateExit = exitCode;
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  // Installed last, because the signal may arrive at once and the handler reads all the buffers
  // filled above.
  sigaction(SIGTERM, &action, nullptr);
}

namespace {

// Both point at objects owned by RunStubCompanion's caller, which have to outlive the message
// loop.
const StubWindow* g_window = nullptr;
const StubSettings* g_running = nullptr;
bool g_destroyed = false;

platform::LResult StubWindowProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) {
  using namespace platform;
  // A message the stub's handler takes ends here with result 0, without the common line or action.
  // A handler that takes WM_DESTROY therefore has to post the quit itself, or the loop goes on.
  if (g_window->handle && g_window->handle(hwnd, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_CLOSE:
      if (g_window->refuseCloseWhileWorkstation && FindWindow(ipc::kWorkstationClass, "") != 0) {
        // Returning without DestroyWindow is what keeps the stub running, as the default handling
        // of WM_CLOSE would destroy the window.
        StubLog("WM_CLOSE refused");
      } else {
        StubLog("WM_CLOSE");
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_QUERYENDSESSION:
      StubLog("WM_QUERYENDSESSION");
      return 0;
    case WM_DESTROY:
      // WM_DESTROY can also be sent from outside without the window being destroyed, so it may
      // arrive twice; the flag keeps the line and the quit to the first.
      if (!g_destroyed) {
        g_destroyed = true;
        StubLog("WM_DESTROY");
        PostQuitMessage(0);
      }
      return 0;
    default:
      // Messages below WM_USER get the default handling and leave no line in the transcript.
      if (message >= WM_USER) {
        StubLog(MessageName(message) + " " + StubNumbers(wParam, lParam));
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Does nothing until RunStubCompanion has set both pointers, and drops the result, so a transcript
// that cannot be written does not stop the stub.
void StubLog(std::string_view event) {
  if (g_window && g_running) AppendTranscript(g_running->transcript, g_window->program, event);
}

std::string StubNumbers(platform::WParam wParam, platform::LParam lParam) {
  // The signed casts make a parameter of -1 appear as "-1" rather than as a huge unsigned number.
  return std::to_string(static_cast<intptr_t>(wParam)) + " " + std::to_string(static_cast<intptr_t>(lParam));
}

int RunStubCompanion(const StubWindow& window, const StubSettings& settings, std::string_view startLine) {
  using namespace platform;
  // Set before the window is made, since creating it can already call StubWindowProc, which uses
  // g_window without a null check.
  g_window = &window;
  g_running = &settings;
  StubLog(startLine);
  ProcessChannel::Instance().Start();
  // In place before the window exists, so whoever finds the window and then sends SIGTERM gets the
  // "terminated" line and exit code 1.
  EndOnTerminate(settings.transcript, window.program, 1);
  WndClass wc;
  wc.lpfnWndProc = StubWindowProc;
  wc.hInstance = 1;
  wc.lpszClassName = window.className;
  wc.isPublic = true;
  if (!RegisterClass(wc)) {
    StubLog("no class");
    return 1;
  }
  const Hwnd hwnd = CreateWindowEx(0, window.className, window.title, window.style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 1, nullptr);
  if (hwnd == 0) {
    StubLog("no window");
    return 1;
  }
  ShowWindow(hwnd, window.show);
  StubLog("window");
  // Returns after the quit posted on the first WM_DESTROY, so "end" marks a normal close; the
  // SIGTERM path exits without it.
  const int code = RunMessageLoop();
  StubLog("end");
  return code;
}

}  // namespace stubpeers
