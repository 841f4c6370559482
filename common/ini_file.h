// The system's own INI file library, used by kdp, Zelm, Kolvin and yemra.
//
// Every call opens the file by path (an installation path, see
// platform/files/install_path.h), does its work and closes it; nothing is kept
// between calls. Rewrites replace the file whole and atomically under its lock
// file (platform/files/atomic_rewrite.h), because several programs write the
// site file while others read it.
//
// The file as these functions read it:
// - Lines end with LF or CRLF. White space is blank, tab, newline, vertical
//   tab, form feed and carriage return.
// - A line beginning with ";" is a comment; empty lines are skipped. A ";"
//   after the "=" of a key line belongs to the value, as does any further "=".
// - "[name]" (white space allowed around the line and inside the brackets)
//   opens a section. Section names and keys compare without regard to case.
// - A key belongs to the section whose header stands last before it: the
//   search for a key ends at the next header of another section. A section may
//   stand more than once; its later instances are looked at in turn.
// - A key line is the text up to the first "=" (the key) and everything after
//   it (the value), both trimmed.
// Lines and files of any length are read and rewritten whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/named_hook.h"

// Puts the value of `key` in `section` into `out`, or `defaultText` when the
// section, the key or a non-empty value is missing; either is cut to size - 1
// characters and NUL-terminated. A key whose value is empty is looked for again
// under a later header of the same section. Returns `size`, or 0 when the file
// cannot be opened and the program's file-missing question (IniFileHooks)
// declined to create it; the default text is then in `out`.
int32_t ReadIniValue(const char* section, const char* key, const char* defaultText, char* out,
                     int32_t size, const char* path);

// Sets the key line of `section` in a file of one-key sections (the window
// position file: "[name]" then "key=value", one pair per window): the key's
// line in the section is replaced, or the key line is put right after the
// header (filling a blank line there), or the pair is appended when the
// section is missing. An empty file receives the pair. Every other line is
// kept. Returns 1 when the file was rewritten, 0 when it does not exist or
// cannot be written (nothing changes then).
int32_t WriteIniValue(const char* section, const char* key, const char* value, const char* path);

// Sets `key` in `section` of a general INI file, keeping every other line:
// the first key line of that key in that section gets the new value; a key the
// section lacks is added after the section's last key line; a section the file
// lacks is appended with its header. Lines are rewritten as the system writes
// them: leading white space dropped, headers as "[name]", key lines as
// "key=value". Returns 1 when the file was rewritten, 0 when it does not exist,
// is empty (the program's empty-file report runs, see IniFileHooks) or cannot
// be written.
int32_t UpdateIniValue(const char* section, const char* key, const char* value, const char* path);

// The first character of the value of `key` in any section, where the key is
// the untrimmed text before the first "=" compared with regard to case; '2'
// when the file is missing or empty, the key is absent or its value is empty.
char ReadIniKeyChar(const char* path, const char* key);

// `text` without white space at its end / at its start; a null text gives "".
std::string TrimRight(const char* text);
std::string TrimLeft(const char* text);

// What a program does when the library meets a missing or empty file. Only the
// workstation asks its user: it installs a fileMissing that shows its question
// and runs the configuration settings dialog. The programs that show message
// boxes install emptyFile to show "Error in INI file read operation".
struct IniFileHooks {
  // ReadIniValue could not open `path`. True: try to open it again (and ask
  // again if it is still missing); false: give up, result 0. Unset: no
  // question, the default text and the size are the result.
  NamedHook<bool(const char* path)> fileMissing{"IniFileHooks::fileMissing"};
  // UpdateIniValue found `path` empty (the file stays as it is). Unset: a line
  // in the program's diagnostics.
  NamedHook<void(const char* path)> emptyFile{"IniFileHooks::emptyFile"};
};

// Installs the hooks for the whole program and returns the ones they replace;
// a test restores the old ones (or installs {}) when it ends.
IniFileHooks SetIniFileHooks(IniFileHooks hooks);
