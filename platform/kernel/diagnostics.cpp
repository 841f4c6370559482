/*
 * Formats one line, prefixed with the program's short name and process id, in a fixed stack buffer
 * and passes it to standard error in a single write.
 */
#include "platform/kernel/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern char* program_invocation_short_name;

namespace platform {

void Diagnostic(const char* format, ...) {
  char line[1024];
  int used = std::snprintf(line, sizeof line, "%s[%d]: ", program_invocation_short_name, getpid());
  if (used < 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + used, sizeof line - static_cast<size_t>(used), format, args);
  va_end(args);
  size_t len = std::strlen(line);
  // The newline may replace the terminator, since write goes by length.
  if (len + 1 < sizeof line) line[len++] = '\n';
  ssize_t ignored = write(STDERR_FILENO, line, len);
  (void)ignored;
}

}  // namespace platform
