/*
 * Sends a list of contract codes with made-up open interest figures, in fixed-size pages followed
 * by an end message with the total. SendDownload does this for both triggers: AfterLogon calls it
 * directly, while Answer first sends a keyed reply to the query. The figures depend only on a
 * contract's place in the list, so each download repeats the same values. Only the offset set by
 * Command changes, and the next download's end uses it up.
 */
#include "testing/exchange/older/older_open_interest_service.h"

#include <algorithm>
#include <sstream>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr int32_t kQueryCode = 1149, kEndCode = 1150;
// The sizes must agree: a 12-byte page head and 25 entries of 32 bytes make 812.
constexpr size_t kOpenInterestPageSize = 812, kOpenInterestPageEntries = 25, kOpenInterestEntrySize = 32, kOpenInterestReplySize = 50;

class OlderOpenInterestService : public OlderHostService {
 public:
  explicit OlderOpenInterestService(std::vector<int32_t> codes) : codes_(std::move(codes)) {}

  bool Answers(int32_t code) const override { return code == kQueryCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    std::vector<uint8_t> reply(kOpenInterestReplySize, 0);
    protocol::StoreLe32(reply.data(), uint32_t(kQueryCode));
    answer.reply(r.key, std::move(reply), kQueryCode);
    SendDownload(answer);
  }

  void AfterLogon(const OlderHostAnswer& answer) override { SendDownload(answer); }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb >> what;
    if (verb != "openinterest") return OlderCommandResult::NotMine;
    int n = 0;
    // The offset may be negative, to make the end claim fewer contracts than were sent.
    if (what != "total-off" || !(in >> n) || n < -1000 || n > 1000) {
      error = "usage: openinterest total-off N";
      return OlderCommandResult::Bad;
    }
    totalOff_ = n;
    return OlderCommandResult::Done;
  }

 private:
  void SendDownload(const OlderHostAnswer& answer) {
    // Sixty codes go as pages of 25, 25 and 10. A short page keeps its full 812 bytes, with the
    // unused entries left zero and the count at offset 4 telling how many to read. An empty list
    // sends only the end.
    for (size_t first = 0; first < codes_.size(); first += kOpenInterestPageEntries) {
      std::vector<uint8_t> page(kOpenInterestPageSize, 0);
      const size_t count = std::min(kOpenInterestPageEntries, codes_.size() - first);
      protocol::StoreLe32(page.data(), uint32_t(kQueryCode));
      protocol::StoreLe32(page.data() + 4, uint32_t(count));
      for (size_t i = 0; i < count; ++i) {
        uint8_t* e = page.data() + 12 + kOpenInterestEntrySize * i;
        // Numbered across pages, not within one: the first entry of the second page has first 25
        // and i 0, so it holds 26000.
        const int32_t openInterest = int32_t(1000 * (first + i + 1));
        protocol::StoreLe32(e, uint32_t(codes_[first + i]));
        protocol::StoreLe32(e + 4, uint32_t(openInterest));
        // Widened before multiplying, since the ninth contract's 9000 x 250000 = 2250000000
        // already exceeds a signed 32-bit value.
        protocol::StoreLe64(e + 8, uint64_t(int64_t{openInterest} * 250'000));
        protocol::StoreLe32(e + 16, uint32_t(openInterest / 10));
      }
      answer.reply(kZubKeyUnsolicited, std::move(page), kQueryCode);
    }
    std::vector<uint8_t> end(12, 0);
    protocol::StoreLe32(end.data(), uint32_t(kEndCode));
    protocol::StoreLe32(end.data() + 4, uint32_t(int32_t(codes_.size()) + totalOff_));
    // Cleared by whichever download comes first, be it after a log-on or for a query.
    totalOff_ = 0;
    answer.reply(kZubKeyUnsolicited, std::move(end), kEndCode);
  }

  std::vector<int32_t> codes_;
  int32_t totalOff_ = 0;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderOpenInterestService(std::vector<int32_t> contractCodes) {
  return std::make_unique<OlderOpenInterestService>(std::move(contractCodes));
}

}  // namespace testexchange
