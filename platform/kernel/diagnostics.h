// The platform layer's own complaints (a full queue, a dropped message from a
// stranger, a thread that would not stop): one line each on standard error,
// prefixed with the program's name. Programs keep their own log files.
#pragma once

namespace platform {

// printf-style; never fails, never blocks for long.
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
