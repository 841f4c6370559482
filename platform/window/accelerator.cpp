/*
 * Keeps accelerator tables in the shared desktop state and turns matching key messages into
 * commands. A table is created from entries or a resource, lives under its handle until destroyed,
 * and is looked up anew for each message. The desktop mutex guards the tables but is released
 * before a command is sent, because the window's handler may call back into this code.
 */
#include "platform/window/accelerator.h"

#include <cctype>

#include "platform/window/detail/desktop.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;

// The null check comes first, so a window without a menu simply has no commands.
bool MenuHasCommand(HMenu menu, uint32_t id) {
  return menu && GetMenuState(menu, id, MF_BYCOMMAND) != kMenuError;
}

}  // namespace

HAccel CreateAcceleratorTable(const Accel* entries, int count) {
  // Handle 0 means failure, so an empty list makes no table at all.
  if (!entries || count <= 0) return 0;
  std::lock_guard lock(D().mutex);
  HAccel h = D().nextAccel++;
  auto& t = D().accels[h];
  for (int i = 0; i < count; ++i) t.entries.push_back({entries[i].fVirt, entries[i].key, entries[i].cmd});
  return h;
}

HAccel CreateAcceleratorTable(const std::vector<Accel>& entries) {
  return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

HAccel LoadAccelerators(HInstance, const ResourceId& name) {
  const auto* entries = FindAcceleratorResource(name);
  return entries ? CreateAcceleratorTable(*entries) : 0;
}

bool DestroyAcceleratorTable(HAccel table) {
  std::lock_guard lock(D().mutex);
  return D().accels.erase(table) > 0;
}

int CopyAcceleratorTable(HAccel table, Accel* out, int count) {
  std::lock_guard lock(D().mutex);
  auto it = D().accels.find(table);
  if (it == D().accels.end()) return 0;
  int n = static_cast<int>(it->second.entries.size());
  // A null buffer asks for the size: a table of 3 entries returns 3, and a buffer for 2 then gets
  // the first 2.
  if (!out) return n;
  int copied = std::min(n, count);
  for (int i = 0; i < copied; ++i) {
    auto& e = it->second.entries[i];
    out[i] = Accel{static_cast<uint8_t>(e[0]), static_cast<uint16_t>(e[1]), static_cast<uint16_t>(e[2])};
  }
  return copied;
}

bool TranslateAccelerator(Hwnd hwnd, HAccel table, const Message* msg) {
  if (!msg || !hwnd) return false;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return false;
  std::vector<std::array<uint32_t, 3>> entries;
  {
    std::lock_guard lock(D().mutex);
    auto it = D().accels.find(table);
    if (it == D().accels.end()) return false;
    // Working on a copy lets the lock go, and a handler may destroy the table during the send.
    entries = it->second.entries;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  // Bit 29 of lParam is the key message's own Alt flag, so Alt counts even if the key state missed
  // it.
  bool alt = GetKeyState(VK_MENU) < 0 || (msg->lParam & (1 << 29)) != 0;
  for (const auto& e : entries) {
    uint32_t virt = e[0], key = e[1], cmd = e[2];
    if (virt & FVIRTKEY) {
      if (!keyDown || static_cast<uint32_t>(msg->wParam) != key) continue;
      // Modifiers must match exactly: an entry for plain F2 does not fire on Ctrl+F2.
      if (((virt & FSHIFT) != 0) != shift || ((virt & FCONTROL) != 0) != control || ((virt & FALT) != 0) != alt)
        continue;
    } else {
      if (!character || static_cast<uint32_t>(msg->wParam) != key) continue;
      // Shift and Control are not compared, as they already shaped the character.
      if (((virt & FALT) != 0) != alt) continue;
    }
    // A command of the system menu arrives as a system command.
    HMenu bar = GetMenu(hwnd);
    bool inBar = MenuHasCommand(bar, cmd);
    HMenu system = 0;
    {
      auto w = detail::Find(hwnd);
      if (w) {
        std::lock_guard lock(D().mutex);
        system = w->systemMenu;
      }
    }
    // The menu bar wins: a command found in both menus, or in neither, goes out as WM_COMMAND.
    if (!inBar && MenuHasCommand(system, cmd)) {
      SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
    } else {
      // Sent first so that the window can update its menu before the command arrives.
      if (bar) SendMessage(hwnd, WM_INITMENU, bar, 0);
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(cmd), 1), 0);
    }
    return true;
  }
  return false;
}

}  // namespace platform
