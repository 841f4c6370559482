// Accelerator tables: keys that become commands before the focused window
// sees them (`KbdTable1`: F1 -> 1404, Ctrl+F2 -> 9111, ...).
//
// TranslateAccelerator turns a matching key-down into WM_COMMAND (high word 1)
// for the window, or WM_SYSCOMMAND when the command is an item of the window's
// system menu (so Ctrl+Alt+W reaches "Save &Workspace" as the system does).
// The first entry that matches wins.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/message.h"
#include "platform/window/types.h"

namespace platform {

class ResourceId;

inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FNOINVERT = 0x02;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;

struct Accel {
  uint8_t fVirt = FVIRTKEY;
  uint16_t key = 0;  // a virtual key with FVIRTKEY, else a character
  uint16_t cmd = 0;
};

HAccel CreateAcceleratorTable(const Accel* entries, int count);
HAccel CreateAcceleratorTable(const std::vector<Accel>& entries);
HAccel LoadAccelerators(HInstance instance, const ResourceId& name);
bool DestroyAcceleratorTable(HAccel table);
int CopyAcceleratorTable(HAccel table, Accel* out, int count);
// True when the message was a key of the table and was sent as a command.
bool TranslateAccelerator(Hwnd hwnd, HAccel table, const Message* msg);

// The key state the model keeps from the key messages retrieved (and input.h).
int16_t GetKeyState(int virtualKey);
int16_t GetAsyncKeyState(int virtualKey);
// Sets a key's state directly (renderers that learn of modifiers otherwise, tests).
void SetKeyDown(int virtualKey, bool down);

}  // namespace platform
