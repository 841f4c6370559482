/*
 * Answers two requests that set a trader's limits, one per scrip and one per group. Both pass the
 * common log-on and limit-set checks first, then a handler reads its fields at fixed offsets,
 * checks them and hands them to a callback of the context. The service stores no limits itself;
 * every outcome, good or bad, goes back as a status and a text.
 */
#include "testing/exchange/older/older_scrip_limits_service.h"

#include <cstring>

#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr int32_t kScripSetCode = 22006;
// Trader at +8, scrip at +12, buy at +16, sell at +20 and the one-byte action at +24, which makes
// 25 bytes.
constexpr size_t kScripSetLength = 25;
constexpr int32_t kGroupSetCode = 22013;
// Trader at +8, group name at +12, then 8-byte buy and sell values at +16 and +24, which makes 32
// bytes.
constexpr size_t kGroupSetLength = 32;
constexpr size_t kGroupWidth = 4;

class OlderScripLimitsService : public OlderHostService {
 public:
  explicit OlderScripLimitsService(LimitSetContext context) : c_(std::move(context)) {}

  bool Answers(int32_t code) const override { return code == kScripSetCode || code == kGroupSetCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (RefusedBeforeLogOn(r, answer)) return;
    const size_t length = r.code == kScripSetCode ? kScripSetLength : kGroupSetLength;
    // Read before the length has been checked, because the check takes the trader as an argument;
    // a message too short to hold it gives 0.
    const int32_t trader = r.message.size() >= 12 ? int32_t(protocol::LoadLe32(r.message.data() + 8)) : 0;
    // A set names one trader: 0 is none.
    std::optional<LimitSetRefusal> refusal = CheckLimitSet(c_, r, length, trader);
    if (!refusal && trader == 0) refusal = LimitSetRefusal{kLimitSetInvalid, "Invalid Trader Id"};
    // Runs only if nothing was refused before. The handlers read without bounds checks, so they
    // depend on the length check above. Success also comes back as a LimitSetRefusal, with status
    // 0.
    if (!refusal) refusal = r.code == kScripSetCode ? SetScrip(r, trader) : SetGroup(r, trader);
    answer.reply(r.key, LimitSetReply(r.code, refusal->status, refusal->text), r.code);
  }

 private:
  LimitSetRefusal SetScrip(const OlderHostRequest& r, int32_t trader) {
    const int32_t scrip = int32_t(protocol::LoadLe32(r.message.data() + 12));
    const int32_t buy = int32_t(protocol::LoadLe32(r.message.data() + 16));
    const int32_t sell = int32_t(protocol::LoadLe32(r.message.data() + 20));
    const char action = char(r.message[24]);
    if (scrip <= 0) return {kLimitSetInvalid, "Invalid Scrip Code"};
    if (action != 'A' && action != 'U' && action != 'D') return {kLimitSetInvalid, "Invalid Action"};
    // -1 is the lowest quantity accepted. A deletion skips this check, so its quantities may hold
    // anything.
    if (action != 'D' && (buy < -1 || sell < -1)) return {kLimitSetInvalid, "Invalid Limit Quantity"};
    // Without a callback the set is acknowledged and nothing is kept.
    if (!c_.online.scripLimit) return {0, action == 'D' ? "Scripwise Limit Deleted" : "Scripwise Limit Set"};
    if (!c_.online.scripLimit(r.memberId, trader, scrip, buy, sell, action == 'D'))
      return {kLimitSetInvalid, "Scripwise Limit not set for this Scrip"};
    return {0, action == 'D' ? "Scripwise Limit Deleted" : "Scripwise Limit Set"};
  }

  LimitSetRefusal SetGroup(const OlderHostRequest& r, int32_t trader) {
    const char* name = reinterpret_cast<const char*>(r.message.data() + 12);
    // The name need not end in a zero byte, so the search stops at the field's width. A result of
    // 4 means no terminator was found and is refused below, which leaves names of one to three
    // characters.
    const size_t size = strnlen(name, kGroupWidth);
    const int64_t buy = int64_t(protocol::LoadLe64(r.message.data() + 16));
    const int64_t sell = int64_t(protocol::LoadLe64(r.message.data() + 24));
    if (size == 0 || size == kGroupWidth) return {kLimitSetInvalid, "Invalid Group Name"};
    if (buy < -1 || sell < -1) return {kLimitSetInvalid, "Invalid Limit Value"};
    if (c_.online.groupLimit) c_.online.groupLimit(r.memberId, trader, std::string(name, size), buy, sell);
    return {0, "Groupwise Limit Set"};
  }

  LimitSetContext c_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderScripLimitsService(LimitSetContext context) {
  return std::make_unique<OlderScripLimitsService>(std::move(context));
}

}  // namespace testexchange
