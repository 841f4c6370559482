/*
 * Formats trace lines into a fixed buffer and stores them in a ring of slots that overwrites its
 * oldest lines. TracePrintf passes its line to Add, and Lines walks from oldest_ up to next_. The
 * ring's methods lock per call, so the results of two calls may not match if another thread adds a
 * line between them.
 */
#include "common/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int TracePrintf(const char* format, ...) {
  char line[TraceRing::kLineLength + 1];
  va_list args;
  va_start(args, format);
  line[0] = '\0';
  const int written = format ? std::vsnprintf(line, sizeof line, format, args) : 0;
  va_end(args);
  // A failed format is stored as an empty line, as a null format is.
  if (written < 0) line[0] = '\0';
  ProgramTraceRing().Add(line);
  return 1;
}

void TraceRing::Add(const char* line) {
  std::lock_guard lock(mutex_);
  std::array<char, kLineLength + 1>& slot = slots_[static_cast<size_t>(next_)];
  std::strncpy(slot.data(), line ? line : "", kLineLength);
  slot[kLineLength] = '\0';
  next_ = (next_ + 1) % kSlots;
  // Equal indexes mean an empty ring, so a full ring gives up its oldest line here and holds at
  // most 199.
  if (next_ == oldest_) oldest_ = (oldest_ + 1) % kSlots;
}

std::vector<std::string> TraceRing::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  for (int i = oldest_; i != next_; i = (i + 1) % kSlots) lines.emplace_back(slots_[static_cast<size_t>(i)].data());
  return lines;
}

int TraceRing::NextSlot() const {
  std::lock_guard lock(mutex_);
  return next_;
}

int TraceRing::OldestSlot() const {
  std::lock_guard lock(mutex_);
  return oldest_;
}

void TraceRing::Clear() {
  std::lock_guard lock(mutex_);
  slots_ = {};
  next_ = 0;
  oldest_ = 0;
}

TraceRing& ProgramTraceRing() {
  static TraceRing ring;
  return ring;
}
