// The checksum word of the workstation's checksummed binary files (the day's
// order log, the trade backup): the exclusive or of the file's little-endian
// 32-bit words, stored in the file's first word.
//
// The words counted run from offset 4 up to, but not including, the file's
// last whole word; the first word holds the checksum itself and counts as 0
// (it is 0 while the checksum is computed). Bytes after the last whole word
// are not counted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

// The checksum of a file's bytes.
uint32_t XorChecksum(std::span<const uint8_t> bytes);

// Stores the checksum of the open file at its offset 0. 1 when every read,
// seek and write succeeded, else 0. The file is left positioned at its end.
int WriteXorChecksum(FILE* file);
// 1 when the first word of the open file equals the checksum of its bytes,
// else 0 (also for a file shorter than one word or a read error).
int VerifyXorChecksum(FILE* file);
