/*
 * Keeps option positions in memory, lists them per trader and lets exercises change them. Command
 * seeds positions and arms scripted failures. Answer sends a position request to Download, which
 * replies, pages the trader's entries and closes with a count; it handles an exercise itself by
 * updating the stored entry that later downloads copy. The scripted failures are one-shot: each is
 * cleared by the request that meets it.
 */
#include "testing/exchange/older/older_option_positions_service.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "protocol/option_positions.h"

namespace testexchange {
namespace {

// The trader id is kept beside the entry to select positions; Download sends the entry alone.
struct Position {
  int32_t traderId = 0;
  protocol::OptionPositionEntry entry{};
};

// Cuts the text to leave the last byte of the zeroed field as a terminator.
std::vector<uint8_t> OptionAnswer(int32_t code, int16_t status, const std::string& text) {
  protocol::OptionPositionReply r{};
  r.code = code;
  r.status = status;
  std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text - 1));
  return Bytes(r);
}

std::string ClientOf(const protocol::OptionPositionEntry& e) {
  return std::string(e.clientId, strnlen(e.clientId, sizeof e.clientId));
}

class OlderOptionPositionsService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::kOptionPositionCode || code == protocol::kOptionExerciseCode;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.code == protocol::kOptionPositionCode) {
      Download(r, answer);
      return;
    }
    if (r.message.size() < sizeof(protocol::OptionExerciseRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::OptionExerciseRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const std::string client(q.clientId, strnlen(q.clientId, sizeof q.clientId));
    // Looked up by client alone, before trader, scrip or quantity are considered, so it refuses
    // the client's next exercise whatever it asks for. The entry is erased after the reply because
    // the reply reads its text.
    if (const auto it = refusals_.find(client); it != refusals_.end()) {
      answer.reply(r.key, OptionAnswer(r.code, 1, it->second), r.code);
      refusals_.erase(it);
      return;
    }
    // Only the first position matching trader, client and scrip is tried. Seeding the same three
    // again adds a second entry to downloads, but exercises still go to the first.
    for (Position& p : positions_) {
      protocol::OptionPositionEntry& e = p.entry;
      if (p.traderId != r.traderId || ClientOf(e) != client || e.scripCode != q.scripCode) continue;
      // Summed in 64 bits so that large quantities cannot overflow before the range check.
      const int64_t open = int64_t(e.buyQuantity) - e.sellQuantity;
      const int64_t exercised = int64_t(e.exercisedQuantity) + q.quantity;
      // A negative quantity withdraws. With 100 bought, 40 sold and 10 exercised, 60 are open: a
      // request for 50 is accepted and 51 refused, while -10 is accepted and -11 refused. Breaking
      // out gives the same status 2 as finding no position.
      if (q.quantity == 0 || exercised < 0 || exercised > open) break;
      e.exercisedQuantity = int32_t(exercised);
      answer.reply(r.key, OptionAnswer(r.code, 0, q.quantity > 0 ? "Exercise Accepted" : "Withdraw Accepted"), r.code);
      return;
    }
    answer.reply(r.key, OptionAnswer(r.code, 2, "Invalid Exercise Quantity"), r.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "option-positions-short") {
      shortNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "option-positions-refuse") {
      std::getline(in >> std::ws, refuseText_);
      // An empty refuseText_ means that no refusal is pending, so a text left empty must be
      // replaced for the command to have an effect.
      if (refuseText_.empty()) refuseText_ = "Download Refused";
      return OlderCommandResult::Done;
    }
    if (verb == "option-exercise-refuse") {
      std::string client, text;
      in >> client;
      std::getline(in >> std::ws, text);
      if (client.empty() || text.empty()) {
        error = "usage: option-exercise-refuse CLIENT TEXT";
        return OlderCommandResult::Bad;
      }
      refusals_[client] = text;
      return OlderCommandResult::Done;
    }
    if (verb != "option-position") return OlderCommandResult::NotMine;
    Position p;
    std::string client;
    protocol::OptionPositionEntry& e = p.entry;
    e.clientType = 30;
    // The client must be shorter than its field, because it is copied below without a terminator
    // and relies on the zeroed byte after it.
    if (!(in >> p.traderId >> client >> e.scripCode >> e.buyQuantity >> e.sellQuantity >> e.exercisedQuantity >>
          e.settlementPrice) ||
        p.traderId <= 0 || client.empty() || client.size() >= sizeof e.clientId || e.scripCode <= 0 ||
        e.buyQuantity < 0 || e.sellQuantity < 0 || e.exercisedQuantity < 0) {
      error = "usage: option-position TRADER CLIENT SCRIP BUY SELL EXERCISED PRICE [TYPE]";
      return OlderCommandResult::Bad;
    }
    // Read into a local, since a failed extraction can write 0 and would lose the default type.
    int32_t type = 0;
    if (in >> type) e.clientType = type;
    std::memcpy(e.clientId, client.data(), client.size());
    positions_.push_back(p);
    return OlderCommandResult::Done;
  }

 private:
  void Download(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    // A refused download gets the reply alone, with no pages or end, and leaves a pending short
    // count for the next one.
    if (!refuseText_.empty()) {
      answer.reply(r.key, OptionAnswer(r.code, 1, refuseText_), r.code);
      refuseText_.clear();
      return;
    }
    answer.reply(r.key, OptionAnswer(r.code, 0, ""), r.code);
    std::vector<protocol::OptionPositionEntry> mine;
    for (const Position& p : positions_)
      if (p.traderId == r.traderId) mine.push_back(p.entry);
    SendEntryPages(answer, protocol::kOptionPositionCode, mine, protocol::kOptionPositionEntriesPerPage,
                   protocol::kOptionPositionEntriesAt, sizeof(protocol::OptionPositionPage));
    protocol::OptionPositionEnd end{};
    end.code = protocol::kOptionPositionEndCode;
    end.total = int32_t(mine.size()) + (shortNext_ ? 1 : 0);
    shortNext_ = false;
    answer.reply(kZubKeyUnsolicited, Bytes(end), end.code);
  }

  std::vector<Position> positions_;
  std::map<std::string, std::string> refusals_;
  std::string refuseText_;
  bool shortNext_ = false;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderOptionPositionsService() {
  return std::make_unique<OlderOptionPositionsService>();
}

}  // namespace testexchange
