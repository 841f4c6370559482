/*
 * Turns limits requests into calls on the shared trader store and packs the results into
 * little-endian replies of fixed layout. Answer refuses a session that is not logged on, looks the
 * asking trader up and then branches on the request code; the download goes on to Download, whose
 * pages LimitsDownloadPage builds. The log-on, category and rights queries read the same store
 * that the run-time commands change, so both sides work on one set of traders. The service keeps
 * no state beyond its pointer to that store.
 */
#include "testing/exchange/older/older_trader_limits_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr size_t kLimitsPageEntries = 18;
constexpr size_t kLimitsEntrySize = 52;
// A 12-byte head and 18 entries of 52 bytes make 948 bytes, sent in full even when the last page
// is partly filled.
constexpr size_t kLimitsPageSize = 12 + kLimitsPageEntries * kLimitsEntrySize;

// Copies at most width - 1 bytes and writes no terminator itself: the buffer must be zeroed
// beforehand and must hold at + width bytes.
void PutTerminated(std::vector<uint8_t>& m, size_t at, const std::string& text, size_t width) {
  std::memcpy(m.data() + at, text.data(), std::min(text.size(), width - 1));
}

// Reads a fixed-width field up to its first zero byte, the field's end or the message's end,
// whichever comes first. A field starting past the end gives an empty string, so a short message
// is not overread.
std::string Text(std::span<const uint8_t> m, size_t at, size_t width) {
  if (at >= m.size()) return {};
  const size_t n = std::min(width, m.size() - at);
  const char* p = reinterpret_cast<const char*>(m.data() + at);
  return std::string(p, strnlen(p, n));
}

// The code is at 0, the 16-bit status at 4 and the text at 12 to the end; text longer than 39
// characters is cut to leave the closing zero.
std::vector<uint8_t> StatusText(int32_t code, int16_t status, const std::string& text) {
  std::vector<uint8_t> m(52, 0);
  protocol::StoreLe32(m.data(), uint32_t(code));
  protocol::StoreLe16(m.data() + 4, uint16_t(status));
  PutTerminated(m, 12, text, 40);
  return m;
}

class OlderTraderLimitsService : public OlderHostService {
 public:
  explicit OlderTraderLimitsService(std::shared_ptr<TraderStore> store) : store_(std::move(store)) {}

  // Keep these codes in step with the cases in Answer: one listed here without a case there would
  // reach the default and get no reply.
  bool Answers(int32_t code) const override {
    return code == 22003 || code == 22009 || code == 22010 || code == 22011 || code == 1135;
  }

  std::optional<int16_t> LogonStatus(int32_t member, int32_t trader, const std::string& password) override {
    switch (store_->CheckLogon(member, trader, password)) {
      case LogonCheck::kAccepted: return int16_t(0);
      case LogonCheck::kExpired: return int16_t(218);
      case LogonCheck::kSuspended: return kLogonSuspended;
      // An outcome without a case above, whatever its cause, is told to the trader as 16.
      default: return int16_t(16);
    }
  }

  std::optional<int16_t> UserCategory(int32_t member, int32_t trader) override {
    const std::optional<StoredTrader> t = store_->Find(member, trader);
    return t ? std::optional<int16_t>(t->userCategory) : std::nullopt;
  }

  std::optional<uint32_t> Rights(int32_t member, int32_t trader) override {
    const std::optional<StoredTrader> t = store_->Find(member, trader);
    return t ? std::optional<uint32_t>(t->rights) : std::nullopt;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    // Looked up anew for each request instead of being kept from the log-on; a trader the store
    // does not find counts as no administrator.
    const std::optional<StoredTrader> self = store_->Find(r.memberId, r.traderId);
    const bool administrator = self && self->administrator;
    switch (r.code) {
      case 22009: {
        // The password is compared only for an administrator. Others get the refused status, and
        // with it the same text as a wrong password.
        const int16_t status =
            administrator ? store_->CheckLimitsPassword(r.memberId, r.traderId, Text(r.message, 4, 16)) : kLimitsRefused;
        const char* text = status == kLimitsAccepted ? "Limits Password Accepted"
                           : status == kLimitsExpired ? "Limits Password Expired"
                                                      : "Invalid Limits Password";
        answer.reply(r.key, StatusText(22009, status, text), 22009);
        return;
      }
      // Both codes share one path and differ only in the code echoed back. The two passwords are
      // 11-byte fields side by side, at 4 and at 15.
      case 22010:
      case 22011: {
        std::string error;
        const bool changed = administrator && store_->ChangeLimitsPassword(r.memberId, r.traderId, Text(r.message, 4, 11),
                                                                           Text(r.message, 15, 11), error);
        std::vector<uint8_t> m(50, 0);
        protocol::StoreLe32(m.data(), uint32_t(r.code));
        protocol::StoreLe16(m.data() + 4, uint16_t(changed ? 0 : 16));
        // The text starts at 6, right after the 16-bit status, so StatusText with its text at 12
        // does not fit this reply.
        PutTerminated(m, 6, changed ? "Limits Password Changed" : administrator ? error : "Not an administrator", 40);
        answer.reply(r.key, std::move(m), r.code);
        return;
      }
      case 22003: Download(r, answer, administrator); return;
      case 1135: {
        std::string error;
        const int32_t target = int32_t(protocol::LoadLe32(r.message.data() + 4));
        const bool reset = r.message.size() >= 19 &&
                           store_->ResetPassword(r.memberId, r.traderId, target, Text(r.message, 8, 11), error);
        std::vector<uint8_t> m(52, 0);
        protocol::StoreLe32(m.data(), 1135);
        // The status fills 32 bits here, which puts the text at 8.
        protocol::StoreLe32(m.data() + 4, reset ? 0u : 16u);
        PutTerminated(m, 8, reset ? "NARV Password Reset" : error, 40);
        answer.reply(r.key, std::move(m), 1135);
        return;
      }
      default: return;
    }
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    long number = 0;
    if (verb == "limits-password") {
      std::string text;
      // Ten characters and a zero fill the 11-byte password fields of the change request. The
      // tests run left to right, so the store is not called for a line that fails to parse.
      if (!(in >> number >> text) || text.size() > 10 || !store_->SetLimitsPassword(int32_t(number), text)) {
        error = "usage: limits-password ADMINISTRATOR TEXT (at most 10 characters)";
        return OlderCommandResult::Bad;
      }
      return OlderCommandResult::Done;
    }
    if (verb == "expire-limits-password") {
      if (!(in >> number) || !store_->ExpireLimitsPassword(int32_t(number))) {
        error = "usage: expire-limits-password ADMINISTRATOR";
        return OlderCommandResult::Bad;
      }
      return OlderCommandResult::Done;
    }
    if (verb == "traders") {
      if (!(in >> number) || number < 0 || number > 100000) {
        error = "usage: traders N (0 to 100000)";
        return OlderCommandResult::Bad;
      }
      store_->AddTraders(1001, int(number));
      return OlderCommandResult::Done;
    }
    // Skews the total in the download's end message while the pages stay as they are, to play a
    // host whose count disagrees with what it sent.
    if (verb == "limits-count-off") {
      if (!(in >> number) || number < -1000 || number > 1000) {
        error = "usage: limits-count-off N (-1000 to 1000)";
        return OlderCommandResult::Bad;
      }
      store_->SetLimitsCountOffset(int(number));
      return OlderCommandResult::Done;
    }
    return OlderCommandResult::NotMine;
  }

 private:
  // Sends the answer under the request's key, then the pages and the end as unsolicited messages,
  // in that order. Without traders the end follows the answer directly.
  void Download(const OlderHostRequest& r, const OlderHostAnswer& answer, bool administrator) {
    if (!administrator) {
      answer.reply(r.key, StatusText(22003, 16, "Limits download allowed to administrators only"), 22003);
      return;
    }
    answer.reply(r.key, StatusText(22003, 0, "Limits Download Started"), 22003);
    // One list serves both the pages and the total, so the two agree unless an offset is set.
    const std::vector<StoredTrader> traders = store_->TradersOf(r.memberId);
    // With 40 traders, first takes 0, 18 and 36, giving pages of 18, 18 and 4.
    for (size_t first = 0; first < traders.size(); first += kLimitsPageEntries)
      answer.reply(kZubKeyUnsolicited, LimitsDownloadPage(traders, first), 22003);
    std::vector<uint8_t> end(12, 0);
    protocol::StoreLe32(end.data(), 22004);
    // The sum is signed so that the offset may be negative: 40 traders and an offset of -1 are
    // reported as 39.
    protocol::StoreLe32(end.data() + 4, uint32_t(int32_t(traders.size()) + store_->LimitsCountOffset()));
    answer.reply(kZubKeyUnsolicited, std::move(end), 22004);
  }

  std::shared_ptr<TraderStore> store_;
};

}  // namespace

std::vector<uint8_t> LimitsDownloadPage(const std::vector<StoredTrader>& traders, size_t first) {
  std::vector<uint8_t> page(kLimitsPageSize, 0);
  // The count is 0 when first lies at or past the end, which also keeps the subtraction from
  // wrapping round.
  const size_t n = first < traders.size() ? std::min(kLimitsPageEntries, traders.size() - first) : 0;
  protocol::StoreLe32(page.data(), 22003);
  protocol::StoreLe32(page.data() + 4, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    const StoredTrader& t = traders[first + i];
    uint8_t* e = page.data() + 12 + i * kLimitsEntrySize;
    protocol::StoreLe32(e, uint32_t(t.trader));
    // At most 11 bytes go into the 12 before the next field's offset, so the zeroed page ends the
    // alias.
    std::memcpy(e + 4, t.alias.data(), std::min<size_t>(t.alias.size(), 11));
    protocol::StoreLe32(e + 16, t.rights);
    const int32_t limits[7] = {t.grossBuy,  t.grossSell,      t.netValue,        t.netBuyQty,
                               t.netSellQty, t.singleOrderQty, t.singleOrderValue};
    // Seven 4-byte limits from 24 end exactly at the entry's 52 bytes; another limit needs a
    // larger kLimitsEntrySize.
    for (int k = 0; k < 7; ++k) protocol::StoreLe32(e + 24 + 4 * k, uint32_t(limits[k]));
  }
  return page;
}

std::unique_ptr<OlderHostService> MakeOlderTraderLimitsService(std::shared_ptr<TraderStore> store) {
  return std::make_unique<OlderTraderLimitsService>(std::move(store));
}

}  // namespace testexchange
