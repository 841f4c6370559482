// The session's pieces of the real workstation: the system menu's lock
// command enabled once a log-on is accepted, the INI library's question for a
// missing settings file and its box for an empty one, and the password change
// box made through the main window's table of child windows.
#pragma once

#include <filesystem>
#include <string>

#include "common/ini_file.h"
#include "platform/kernel/message.h"

struct FrameParts;
struct SessionHooks;

// Installs all three. Called once from main, before the main window exists.
void WireSession(FrameParts& parts, SessionHooks& hooks);

// The system menu's "&Lock Workstation ..." (1765) of the main window, enabled.
void EnableLockCommand(platform::Hwnd mainWindow);

// The question shown when the INI library cannot open a file.
std::string IniFileMissingText(const std::filesystem::path& workingFolder);
// The workstation's INI hooks: a missing file asks "Narv.ini Error" (Yes makes
// the file anew and reads it again, No gives up with the default text); an
// empty file that was to be rewritten shows "Error in INI file read operation".
IniFileHooks WorkstationIniFileHooks();

// The password change box under the name PASSWORDCHANGE, made by the log-on
// folder's creator; the log-on box opens it through the table, and the main
// window learns the box's mode for message 1224.
void WirePasswordChangeBox(FrameParts& parts);
