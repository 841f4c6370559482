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

// A pass on several threads is cut into this many pieces a thread, which the
// threads take in turn as each comes free: a thread that starts late or runs
// slow on a busy machine holds the pass up by a piece, not by its share.
inline constexpr size_t kPiecesPerThread = 4;

// The pieces a pass of `threads` threads (LoadParts) over `bytes` is cut
// into: kPiecesPerThread a thread, each of at least a quarter of
// kLoadBytesPerPart, and never fewer than the threads.
size_t LoadPieces(size_t threads, size_t bytes);

// Runs work(0) .. work(parts - 1) on `threads` threads, the calling thread's
// included (0: a thread for each part): part 0 on the calling thread, and
// each thread takes the next part not yet taken until none is left. Returns
// when all have ended; an exception of any is thrown again on the calling
// thread (the first by part).
void RunLoadParts(size_t parts, const std::function<void(size_t)>& work, size_t threads = 0);

// Runs `mine` on the calling thread and `beside` on another at once where
// `apart` (`beside` after `mine` on the calling thread when the other thread
// has not begun it by then), else `beside` and then `mine` on the calling
// thread; returns when both have ended (an exception as RunLoadParts throws it).
// The two must read nothing the other writes.
void RunBeside(bool apart, const std::function<void()>& beside, const std::function<void()>& mine);
