// What may be written into an INI line, for every INI writer of the suite.
//
// A section, key or value that holds a line end would split its line and add
// lines of its own to the file (a host address received with a newline could
// write any key). Such entries are refused, not written.
#pragma once

#include <string>

namespace platform {

// Empty when the entry can be written as "[section]" and "key=value" and read
// back as the same entry; else why not. A null argument is not checked (it is
// not being written).
//   section: no line end, no "]"
//   key: not blank, no line end, no "=", not beginning with ";" or "["
//   value: no line end
std::string IniEntryProblem(const char* section, const char* key, const char* value);

}  // namespace platform
