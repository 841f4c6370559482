/*
 * Keeps a list of client exposures that commands append to and sends the whole list, in pages, to
 * each logged-on request that is not refused. The pages and the end work on different sets, since
 * the end counts the asking member's entries and not the entries sent. A waiting refusal text
 * takes the place of the positive answer, the pages and the end, and is then cleared.
 */
#include "testing/exchange/older/older_client_exposure_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "protocol/capital_info.h"
#include "protocol/client_exposure.h"

namespace testexchange {
namespace {

// Builds both outcomes: status 0 with no text accepts, status 1 with a text refuses. The copy
// stops one byte short of the field, so the zeroed record keeps its terminating null.
std::vector<uint8_t> ExposureAnswer(int16_t status, const std::string& text) {
  protocol::CapitalReply r{};
  r.code = protocol::kClientExposureCode;
  r.status = status;
  std::memcpy(r.errorText, text.data(), std::min(text.size(), sizeof r.errorText - 1));
  return Bytes(r);
}

class OlderClientExposureService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::kClientExposureCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (!refuseText_.empty()) {
      answer.reply(r.key, ExposureAnswer(1, refuseText_), r.code);
      refuseText_.clear();
      return;
    }
    answer.reply(r.key, ExposureAnswer(0, ""), r.code);
    // Counted while the pages are filled: with entries of members 1001, 1001 and 1002, a request
    // from 1001 gets one page of three and an end of 2.
    int32_t mine = 0;
    for (size_t at = 0; at < entries_.size(); at += protocol::kClientExposureEntriesPerPage) {
      protocol::ClientExposureDownloadRecord page{};
      page.code = protocol::kClientExposureCode;
      page.count = int32_t(std::min(entries_.size() - at, protocol::kClientExposureEntriesPerPage));
      for (int32_t i = 0; i < page.count; ++i) {
        page.entries[i] = entries_[at + size_t(i)];
        if (page.entries[i].memberCode == r.memberId) ++mine;
      }
      answer.reply(kZubKeyUnsolicited, Bytes(page), page.code);
    }
    protocol::ClientExposureEnd end{};
    end.code = protocol::kClientExposureEndCode;
    end.count = mine;
    answer.reply(kZubKeyUnsolicited, Bytes(end), end.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "client-exposure-refuse") {
      std::getline(in >> std::ws, refuseText_);
      // An empty refuseText_ means that no refusal is waiting, so a command without a text needs
      // this default to have an effect.
      if (refuseText_.empty()) refuseText_ = "Request Refused";
      return OlderCommandResult::Done;
    }
    if (verb != "client-exposure") return OlderCommandResult::NotMine;
    protocol::ClientExposureEntry e{};
    std::string client, type;
    // Nothing is stored until the whole line has passed. The client code must be shorter than its
    // field, which leaves a null after it in the zeroed entry. A client given twice becomes two
    // entries.
    if (!(in >> e.memberCode >> client >> type >> e.exposure) || e.memberCode <= 0 || client.empty() ||
        client.size() >= sizeof e.clientId || type.size() != 1 || std::string("INOT").find(type[0]) == std::string::npos) {
      error = "usage: client-exposure MEMBER CLIENT I|N|O|T EXPOSURE";
      return OlderCommandResult::Bad;
    }
    std::memcpy(e.clientId, client.data(), client.size());
    e.clientType = type[0];
    entries_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  std::vector<protocol::ClientExposureEntry> entries_;
  std::string refuseText_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderClientExposureService() {
  return std::make_unique<OlderClientExposureService>();
}

}  // namespace testexchange
