// The platform's profile functions: the private-profile reads and writes of
// INI files that the programs use beside the system's own INI library.
//
// Their rules (as on the platform the system was written for):
// - Lines end with LF or CRLF; files are written with LF.
// - "[name]" opens a section; a line whose first non-blank character is ";"
//   is a comment; "key=value" is a key line. Lines before the first section
//   belong to none.
// - Section and key names compare without regard to ASCII case, with blanks
//   around them ignored; a value loses blanks at both ends, and a value
//   enclosed in a pair of matching quotes ("..." or '...') loses the quotes.
// - A section may stand more than once in a file: reads look through every
//   instance in order; a new key goes into the first instance.
// - A key present with an empty value reads as empty; the default is for a
//   missing key, section or file.
// - Paths are installation paths (see install_path.h). Writes are whole-file
//   atomic rewrites under the file's lock (see atomic_rewrite.h).
//
// Not provided, because no program asks for it: listing section or key names
// (a null section or key to the read), whole-section reads and writes, and the
// user's profile (WIN.INI) forms.
#pragma once

#include <cstdint>

namespace platform {

// Copies the value of `key` in `section` (or `defaultText`, without its
// trailing blanks, when there is none) into `out`, cut to size - 1 characters
// and NUL-terminated. Returns the number of characters copied. A null section
// or key copies nothing and returns 0.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                                 char* out, uint32_t size, const char* path);

// The value as a decimal number: an optional sign and the digits that follow
// (0 when there are none, clamped to the 32-bit range); `defaultValue` when the
// key is missing or its value empty.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* path);

// Sets `key` in `section` to `value`, creating the file, the section and the
// key as needed; a null `value` deletes the key, a null `key` deletes the whole
// section. Returns false (and changes nothing) when the file cannot be written,
// the folder does not exist, or the entry cannot be written as one line (see
// ini_entry.h); the reason goes to the program's diagnostics.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);

}  // namespace platform
