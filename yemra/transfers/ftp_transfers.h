// The transfers of yemra, on the current FTP connection and from the
// download thread: a plain get, a block-wise get with progress, the size
// probe feeding the progress, the expansion of a fetched file to its place,
// and folder creation. They report through MAINBOX (shell/main_box_ops.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace yemra {

inline constexpr int kBinaryTransfer = 0;
inline constexpr int kTextTransfer = 1;

// Upper case in place, as the fetches leave the caller's name.
void ToUpperInPlace(std::string& name);

// `FtpFetchFile`: one get, replacing the local file. A failure records the
// display name in FAILBOX. A type other than 0 or 1 moves nothing and succeeds.
bool FtpFetchFile(int type, std::string& remote, const std::filesystem::path& local, std::string_view display);

// `FtpFetchWithProgress`: blocks of 1024 (binary) or 512 (text) bytes, the
// percentage and the byte count shown as they come.
bool FtpFetchWithProgress(int type, std::string& remote, const std::filesystem::path& local,
                          std::string_view display);

// `GetRemoteFileSize`: the host's size, or 1 with the size-not-given mark.
int64_t GetRemoteFileSize(const std::string& remote);

// The block loop shared with the list runners: opens `remote`, creates
// `local`, copies in `blockSize` blocks, showing percent and bytes against
// `size` (the mark holds the first block back). Outcomes for the callers.
enum class BlockCopy { kDone, kRemoteFailed, kLocalFailed, kWriteFailed, kStopped };
BlockCopy CopyRemoteInBlocks(int type, const std::string& remote, const std::filesystem::path& local,
                             size_t blockSize, int64_t size);

// `ExpandFile`: LZ-expands or copies `source` to `destination` through the
// one verifier (platform/signature/verified_placement.h): a program (by the
// installation's names or its expanded header) is placed only when its
// signature, fetched as `remote` + ".SIG" (the source's name when `remote` is
// empty), holds for the very bytes placed; one that fails stays in
// `NewrelsFolder`, the old file is kept and the name goes into FAILBOX, as
// for a corrupt stream or a failed write. True when the file is in place.
bool ExpandFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                std::string_view remote = {});

// `CreateFolder`: true when the folder exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

}  // namespace yemra
