// The main thread's end of the other-message queue: DispatchOtherUms takes
// one OUQ entry and hands its message to the window that owns its
// transaction code (window message of that window's own number, wParam 0,
// lParam the message), or handles it itself: download counters, arrival
// flags, exchange notices. The entry is free again when it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// 1 when the code is known (the two dropped codes too), 0 for an unknown code
// or when OUQ does not exist. An entry number outside OUQ is refused.
int DispatchOtherUms(int32_t ouqEntry);

// Records the start-of-day download step now running and clears its total.
void SetPersonalDownloadKind(int32_t kind);

// The number of entries a received message holds: its count (i32 at
// `countOffset`, or i16 when `countWidth` is 2) only when the entries it
// announces end inside the message. Nullopt (and a log line) otherwise.
std::optional<size_t> BoundedEntryCount(const uint8_t* message, size_t length, size_t countOffset, int countWidth,
                                        size_t firstEntryOffset, size_t entrySize);
