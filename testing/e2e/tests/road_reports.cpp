/*
 * Runs kdp-report-server as a child process whose standard input is a pipe held here and whose
 * output goes to a file. Start learns the port from a file the server writes and puts the address
 * in the environment, so it must come before kdp is started. SetMode writes a command to the pipe
 * and reads the answer from the output file.
 */
#include "testing/e2e/tests/road_reports.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "testing/e2e/tests/road_run.h"
#include "testing/support/build_paths.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Empty text gives no lines; a last line without its newline still counts as one.
std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

RoadReportServer::~RoadReportServer() { Stop(); }

bool RoadReportServer::Start(const fs::path& folder) {
  folder_ = folder;
  const fs::path program = fs::path(KDP_BUILD_DIR) / "testing/exchange/reports/kdp-report-server";
  const fs::path portFile = folder / "reports.port";
  const fs::path output = folder / "reports.out";
  std::vector<std::string> argv{program.string(), "--address", "127.0.0.1", "--port", "0", "--port-file",
                                portFile.string(), "--journal", (folder / "reports.journal").string()};
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error_ = "no pipe for the report server";
    return false;
  }
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The server keeps just the read end, as descriptor 0. With a write end of its own it would
    // never see the end of its input.
    dup2(pipeFds[0], 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // The descriptor closes itself at execv, while its copies on 1 and 2 stay open for the server.
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(121);
    dup2(fd, 1);
    dup2(fd, 2);
    unsetenv("KDP_TEST_CHILD");
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(122);
  }
  close(pipeFds[0]);
  input_ = pipeFds[1];
  if (pid_ <= 0) {
    error_ = "the report server could not be started";
    return false;
  }
  // "REPORTS <port>" once it listens.
  if (!WaitUntil([&] { return fs::exists(portFile); }, RoadWait())) {
    error_ = "the report server wrote no port: " + ReadText(output);
    return false;
  }
  const std::string line = ReadText(portFile);
  // Digits start after the eight characters of "REPORTS ", so "REPORTS 41235" gives 41235. Another
  // beginning gives 0, which the range check refuses.
  const long port = line.rfind("REPORTS ", 0) == 0 ? std::strtol(line.c_str() + 8, nullptr, 10) : 0;
  if (port <= 0 || port > 65535) {
    error_ = "the report server's port file: " + line;
    return false;
  }
  port_ = static_cast<uint16_t>(port);
  setenv("KDP_REPORT_SERVER", "127.0.0.1", 1);
  setenv("KDP_REPORT_SERVER_PORT", std::to_string(port_).c_str(), 1);
  return true;
}

bool RoadReportServer::SetMode(const std::string& mode) {
  if (input_ < 0) return false;
  const fs::path output = folder_ / "reports.out";
  // Counted before the command is written: with 3 lines there, the answer is complete enough to
  // read once a 4th appears. Counting later could miss a quick answer.
  const size_t before = OutputLines(ReadText(output)).size();
  const std::string line = "mode " + mode + "\n";
  if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  std::vector<std::string> lines;
  if (!WaitUntil([&] { return (lines = OutputLines(ReadText(output))).size() > before; }, RoadWait())) return false;
  return lines.back() == "ok";
}

std::string RoadReportServer::Journal() const { return ReadText(folder_ / "reports.journal"); }

void RoadReportServer::Stop() {
  // Both members go back to -1, so the destructor can call this again after an explicit Stop
  // without touching a closed descriptor or a reaped pid.
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

}  // namespace e2e
