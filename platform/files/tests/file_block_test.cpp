#include "platform/files/file_block.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/files/tests/temp_folder.h"

namespace platform {
namespace {

// A file of every byte value over and over, larger than a page.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 % 251);
  return bytes;
}

// The ranges cut as the master loader cuts them, each on a thread of its own.
FileBlock::PieceRunner InPieces(size_t pieces) {
  return [pieces](size_t size, const std::function<void(size_t, size_t)>& read) {
    std::vector<std::thread> threads;
    for (size_t k = 0; k < pieces; ++k) threads.emplace_back(read, size * k / pieces, size * (k + 1) / pieces);
    for (std::thread& t : threads) t.join();
  };
}

TEST(FileBlock, ReadsTheWholeFileAtOnceOrInPieces) {
  testfiles::TempFolder folder;
  for (size_t size : {size_t(0), size_t(1), size_t(4096 * 3 + 17)}) {
    const std::string bytes = Pattern(size);
    folder.Write("f.bin", bytes);
    for (size_t pieces : {size_t(0), size_t(1), size_t(3), size_t(8)}) {
      FileBlock block;
      ASSERT_TRUE(block.Read(folder / "f.bin", pieces ? InPieces(pieces) : FileBlock::PieceRunner{})) << size;
      EXPECT_EQ(std::string_view(block), bytes) << size << " bytes in " << pieces << " pieces";
    }
  }
}

TEST(FileBlock, AFileNotThereAFolderOrARangeNotReadLeavesTheBlockEmpty) {
  testfiles::TempFolder folder;
  folder.Write("f.bin", Pattern(1000));
  FileBlock block;
  ASSERT_TRUE(block.Read(folder / "f.bin"));
  EXPECT_FALSE(block.Read(folder / "none.bin"));
  EXPECT_TRUE(block.empty());
  EXPECT_FALSE(block.Read(folder.path()));
  // A runner that reads past the end, or leaves a range unread, gives no block.
  auto pastTheEnd = [](size_t size, const std::function<void(size_t, size_t)>& read) { read(0, size + 1); };
  EXPECT_FALSE(block.Read(folder / "f.bin", pastTheEnd));
  auto firstHalf = [](size_t size, const std::function<void(size_t, size_t)>& read) { read(0, size / 2); };
  EXPECT_FALSE(block.Read(folder / "f.bin", firstHalf));
  EXPECT_TRUE(block.empty());
}

}  // namespace
}  // namespace platform
