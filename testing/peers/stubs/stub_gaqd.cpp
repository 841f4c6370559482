// The Gaqd stub: run from the installation folder with the start word as the
// real gateway is, it makes the gateway's hidden window (class and title as
// the real one), so the workstation's clean-up of a stale gateway finds it,
// and writes a transcript line for what it receives and for its end (the
// workstation closes it or ends its process).
#include <string>

#include "protocol/start_word.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "testing/peers/stubs/stub_companion.h"

int main(int argc, char** argv) {
  using namespace platform;
  const stubpeers::StubSettings settings = stubpeers::ReadStubSettings();
  const stubpeers::StubWindow window{"Gaqd", stubpeers::kGaqdClass, stubpeers::kGaqdTitle, WS_OVERLAPPEDWINDOW,
                                     SW_HIDE, false, nullptr};
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!CommandLineBeginsWithStartWord(commandLine, GatewayStartWord())) {
    stubpeers::AppendTranscript(settings.transcript, window.program, "refused \"" + commandLine + "\"");
    return 1;
  }
  return stubpeers::RunStubCompanion(window, settings, "start " + commandLine);
}
