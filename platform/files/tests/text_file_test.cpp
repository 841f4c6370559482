/*
 * Checks line splitting and whole-file reading, including the reasons given for failure. Folders
 * and missing files must already fail on opening, while a file that opens but cannot be read must
 * fail only in ReadAll.
 */
#include "platform/files/text_file.h"

#include <gtest/gtest.h>

#include "platform/files/tests/temp_folder.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFile, SplitsLinesEndedByLfOrCrLf) {
  EXPECT_EQ(SplitTextLines(""), Lines{});
  // The CR goes with its LF, and the LF at the very end adds no empty third line.
  EXPECT_EQ(SplitTextLines("a\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\r\n\r\n\nlast"), (Lines{"a", "", "", "last"}));
  EXPECT_EQ(SplitTextLines("a\rb\n"), (Lines{"a\rb"}));  // a CR inside a line is the line's
  EXPECT_EQ(SplitTextLines("end\r"), (Lines{"end"}));
}

TEST(TextFile, ReadsWholeFilesAndSaysWhyNot) {
  testfiles::TempFolder folder;
  // The explicit length keeps the NUL and the y after it; a plain C string would end at x.
  folder.Write("a.txt", std::string("x\0y", 3));
  EXPECT_EQ(ReadWholeFile(folder / "a.txt"), std::string("x\0y", 3));
  std::string error;
  EXPECT_FALSE(ReadWholeFile(folder / "none.txt", &error));
  EXPECT_NE(error.find("none.txt"), std::string::npos);
  EXPECT_FALSE(ReadWholeFile(folder.path(), &error));
  EXPECT_NE(error.find("folder"), std::string::npos);
}

TEST(TextFile, TellsAFileThatOpensButCannotBeReadFromOneThatWillNotOpen) {
  testfiles::TempFolder folder;
  folder.Write("a.txt", "abc");
  std::optional<OpenedFile> a = OpenedFile::Open(folder / "a.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ReadAll(), "abc");
  // A second call must not continue at the end of the file, where it would return an empty text.
  EXPECT_EQ(a->ReadAll(), "abc");  // from the start again
  EXPECT_FALSE(OpenedFile::Open(folder / "none.txt"));
  EXPECT_FALSE(OpenedFile::Open(folder.path()));
  // This process's memory opens; its first page is not mapped, so reading it fails.
  std::optional<OpenedFile> memory = OpenedFile::Open("/proc/self/mem");
  ASSERT_TRUE(memory);
  std::string error;
  EXPECT_FALSE(memory->ReadAll(&error));
  EXPECT_NE(error.find("/proc/self/mem"), std::string::npos);
}

}  // namespace
}  // namespace platform
