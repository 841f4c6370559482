/*
 * Builds rate pages from one command line and queues them until TakePushes hands them over.
 * Command checks the whole line before it queues, so a bad line leaves nothing half sent.
 */
#include "testing/exchange/older/older_var_rate_service.h"

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/scrip_help.h"

namespace testexchange {
namespace {

class OlderVarRateService : public OlderHostService {
 public:
  // No request code is claimed, which is why Answer can stay empty.
  bool Answers(int32_t) const override { return false; }
  void Answer(const OlderHostRequest&, const OlderHostAnswer&) override {}

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, segment;
    in >> verb;
    if (verb != "var") return OlderCommandResult::NotMine;
    int32_t code = 0, var = 0, elm = 0, total = 0;
    std::vector<int32_t> pages;
    bool good = bool(in >> code >> var >> elm >> segment >> total) && segment.size() == 1;
    for (int32_t n = 0; good && in >> n;) {
      // The upper bound keeps the filling loop below within the page's entries. A bad count is
      // still pushed, but good stops the loop and the line is refused.
      good = n >= 0 && n <= int32_t(protocol::kVarRatesPerPage);
      pages.push_back(n);
    }
    // Reading must have stopped at the line's end: "60 5x" stops at the x and is refused.
    if (!good || !in.eof() || pages.empty()) {
      error = "usage: var CODE VAR ELM SEGMENT TOTAL N ... (pages of 0 to 60)";
      return OlderCommandResult::Bad;
    }
    for (const int32_t n : pages) {
      protocol::ScripHelpDownloadRecord page{};
      page.code = protocol::kScripHelpPageCode;
      page.count = n;
      for (int32_t i = 0; i < n; ++i) page.entries[i] = {code, var, elm, segment[0], {}};
      pushes_.emplace_back(protocol::kScripHelpPageCode, Bytes(page));
    }
    // TOTAL is sent as given, not compared with the sum of the pages, so a wrong total can be
    // played.
    pushes_.emplace_back(protocol::kScripHelpEndCode,
                         Bytes(protocol::ScripHelpEnd{protocol::kScripHelpEndCode, total, {}}));
    return OlderCommandResult::Done;
  }

  // Leaves the queue empty, so each message is handed over once.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes_, {}); }

 private:
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderVarRateService() { return std::make_unique<OlderVarRateService>(); }

}  // namespace testexchange
