// The large master files are read in parts on a few threads: how many parts a
// file of some size is read in, and running the parts.
#pragma once

#include <cstddef>
#include <functional>

// A part on a thread of its own pays off only past this many bytes of the file.
inline constexpr size_t kLoadBytesPerPart = size_t(256) << 10;
// At most this many parts, the calling thread's included.
inline constexpr size_t kMaxLoadParts = 16;

// The parts a file of `bytes` is read in: 1 (the calling thread alone) for a
// small file or a machine of one core, else up to kMaxLoadParts and the
// machine's cores. `forced` > 0 sets the count whatever the size and the machine.
size_t LoadParts(size_t bytes, int forced);

// Runs work(0) .. work(parts - 1), work(0) on the calling thread and each of
// the others on a thread of its own, and returns when all have ended; an
// exception of any is thrown again on the calling thread (the first by part).
void RunLoadParts(size_t parts, const std::function<void(size_t)>& work);

// Runs `beside` on a thread of its own and `mine` on the calling thread at
// once where `apart`, else `beside` and then `mine` on the calling thread;
// returns when both have ended (an exception as RunLoadParts throws it).
// The two must read nothing the other writes.
void RunBeside(bool apart, const std::function<void()>& beside, const std::function<void()>& mine);
