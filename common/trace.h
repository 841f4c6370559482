// The debug trace: TracePrintf keeps formatted lines in an in-memory ring of
// the program. Nothing shows, saves or reads the ring but tests; it costs a
// copy per line and never fails.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

// Formats a line as printf does, keeps at most its first 200 characters in the
// program's ring and returns 1.
int TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 200 line slots of 201 bytes, the slot to write next and the oldest line. A
// new line goes into the next slot; when the next slot then reaches the
// oldest, the oldest moves on, so the ring keeps the latest lines.
class TraceRing {
 public:
  static constexpr int kSlots = 200;
  static constexpr int kLineLength = 200;

  void Add(const char* line);
  // The lines from the oldest to the latest.
  std::vector<std::string> Lines() const;
  int NextSlot() const;
  int OldestSlot() const;
  void Clear();

 private:
  mutable std::mutex mutex_;  // the programs trace from one thread; tests read from another
  std::array<std::array<char, kLineLength + 1>, kSlots> slots_{};
  int next_ = 0;
  int oldest_ = 0;
};

// The ring TracePrintf writes; a test clears it first.
TraceRing& ProgramTraceRing();
