// A running program asked for its inspection dump (KDP_INSPECT) writes the
// screenshots of that moment too (KDP_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/inspect.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Reads the child's output until `word` appears or the pipe ends.
bool ReadUntil(int fd, const std::string& word) {
  std::string seen;
  char c;
  // Reads a byte at a time, so nothing after the word is taken from the pipe. An ended pipe and a
  // read error both leave the loop and give false.
  while (read(fd, &c, 1) == 1) {
    seen += c;
    if (seen.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(ScreenshotOnInspection, DumpRequestAlsoWritesTheScreenshots) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path base = fs::temp_directory_path() / ("kdp_inspect_shots_" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::path dumps = base / "dumps";
  fs::path shots = base / "shots";
  // Only the dump folder is made here; the screenshot folder is left for the program to create.
  fs::create_directories(dumps);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // Inherited settings are dropped first, so each name occurs once in the child's environment,
    // with this test's value.
    if (v.rfind("KDP_INSPECT=", 0) == 0 || v.rfind("KDP_SCREENSHOT_DIR=", 0) == 0 || v.rfind("KDP_DISPLAY=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("KDP_DISPLAY=offscreen");
  env.push_back("KDP_INSPECT=" + dumps.string());
  env.push_back("KDP_SCREENSHOT_DIR=" + shots.string());
  std::vector<char*> envp;
  // These pointers reach into the strings of env, which must not change until the child has been
  // spawned.
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = KDP_QT_SAMPLE_PROGRAM;
  std::string seconds = "30";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the write end still open, ReadUntil would wait for ever on a child that died
  // before printing the word.
  close(out[1]);
  ASSERT_TRUE(ReadUntil(out[0], "ready"));
  // The program is up with its dialog: its screen is asked for.
  ASSERT_TRUE(platform::RequestInspection(pid));
  fs::path picture = shots / "qt_sample_dialog_Sample_Order.png";
  // Waits at most 500 times 20 ms, about 10 seconds, and stops as soon as the picture appears.
  for (int i = 0; i < 500 && !fs::exists(picture); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  bool dumped = false;
  for (const auto& entry : fs::directory_iterator(dumps))
    if (entry.path().filename().string().find("." + std::to_string(pid) + ".inspect") != std::string::npos) dumped = true;
  EXPECT_TRUE(dumped);
  EXPECT_TRUE(fs::exists(picture));
  kill(pid, SIGKILL);
  int status = 0;
  // Collects the killed child so that it does not stay behind as a zombie.
  waitpid(pid, &status, 0);
  close(out[0]);
  if (fs::exists(picture)) {
    QImage image(QString::fromStdString(picture.string()));
    EXPECT_FALSE(image.isNull());
  }
  fs::remove_all(base);
}

}  // namespace
