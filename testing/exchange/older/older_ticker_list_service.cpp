/*
 * Turns a "tickers" command into a ready-made list message and queues it until TakePushes collects
 * it. It answers no request codes, so its Answer has nothing to do. Command checks the words and
 * TickerListMessage lays out the bytes; the latter can also be called without the service.
 */
#include "testing/exchange/older/older_ticker_list_service.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr int32_t kIndexFutureList = 1226, kMiniIndexFutureList = 1227;
// Both the most codes a command may give and the fixed number of slots in a message.
constexpr size_t kListCodes = 50;

class OlderTickerListService : public OlderHostService {
 public:
  bool Answers(int32_t) const override { return false; }
  void Answer(const OlderHostRequest&, const OlderHostAnswer&) override {}

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, which;
    in >> verb;
    if (verb != "tickers") return OlderCommandResult::NotMine;
    in >> which;
    std::vector<int32_t> codes;
    bool numbers = true;
    for (std::string word; in >> word;) {
      char* end = nullptr;
      const long code = std::strtol(word.c_str(), &end, 10);
      // Once false it stays false. The tests reject a word without digits, one with a tail such as
      // "12x", and a value outside 1 to INT32_MAX.
      numbers = numbers && end != word.c_str() && *end == '\0' && code > 0 && code <= INT32_MAX;
      codes.push_back(int32_t(numbers ? code : 0));
    }
    // No codes at all is accepted and queues a list with count 0.
    if ((which != "index" && which != "mini") || !numbers || codes.size() > kListCodes) {
      error = "usage: tickers index|mini CODE ... (at most 50)";
      return OlderCommandResult::Bad;
    }
    const bool mini = which == "mini";
    pushes_.emplace_back(mini ? kMiniIndexFutureList : kIndexFutureList, TickerListMessage(mini, codes));
    return OlderCommandResult::Done;
  }

  // Hands over the queue and leaves it empty, so each push is taken once.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes_, {}); }

 private:
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
};

}  // namespace

// The length does not depend on the count: 8 + 4 * 50 = 208 bytes, or 12 + 4 * 50 = 212 for the
// mini list. Unused slots stay zero and codes past the fiftieth are dropped. In the mini list the
// third code lands at 12 + 4 * 2 = 20.
std::vector<uint8_t> TickerListMessage(bool mini, std::span<const int32_t> codes) {
  const size_t first = mini ? 12 : 8;
  std::vector<uint8_t> message(first + 4 * kListCodes, 0);
  const size_t count = std::min(codes.size(), kListCodes);
  protocol::StoreLe32(message.data(), uint32_t(mini ? kMiniIndexFutureList : kIndexFutureList));
  protocol::StoreLe16(message.data() + 4, uint16_t(count));
  for (size_t i = 0; i < count; ++i) protocol::StoreLe32(message.data() + first + 4 * i, uint32_t(codes[i]));
  return message;
}

std::unique_ptr<OlderHostService> MakeOlderTickerListService() { return std::make_unique<OlderTickerListService>(); }

}  // namespace testexchange
