/*
 * Answers a trader's request for news headlines in a fixed order: a status reply with the
 * request's key, pages of headlines under key 0, then an end notice with the total. A nonzero
 * status stops the exchange after the reply. Command sets the two numbers Answer works from: the
 * headline count, which stays until changed, and the refusal status, which one request uses up.
 */
#include "testing/exchange/older/older_news_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "protocol/main_window_messages.h"
#include "protocol/transaction_codes.h"

namespace testexchange {
namespace {

constexpr int kMaxHeadlines = 200;
constexpr int kPageHeadlines = int(sizeof(protocol::NewsHeadlinePage::entries) / sizeof(protocol::NewsHeadlineEntry));

// Leaves value untouched on failure. The empty check is needed because strtol reads an empty word
// as 0 and stops at its terminator, so a bare "logon-news" would otherwise pass as zero headlines.
bool Number(const std::string& word, int lowest, int highest, int& value) {
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || n < lowest || n > highest) return false;
  value = int(n);
  return true;
}

class OlderNewsService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::code::kNewsHeadlineDownloadRecord; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    protocol::StatusReply10 reply{};
    reply.code = protocol::code::kNewsHeadlineDownloadRecord;
    reply.status = int16_t(std::exchange(refusal_, 0));
    answer.reply(r.key, Bytes(reply), reply.code);
    if (reply.status != 0) return;
    // Thirty headlines at fourteen a page go out as 14, 14 and 2; with zero headlines the end
    // notice follows the reply directly.
    for (int first = 0; first < headlines_; first += kPageHeadlines) {
      protocol::NewsHeadlinePage page{};
      page.code = protocol::code::kNewsHeadlineDownloadRecord;
      page.count = int16_t(std::min(kPageHeadlines, headlines_ - first));
      for (int i = 0; i < page.count; ++i) {
        protocol::NewsHeadlineEntry& e = page.entries[i];
        e.type = 1;
        std::snprintf(e.text, sizeof e.text, "NEWS HEADLINE %d", first + i + 1);
      }
      answer.reply(0, Bytes(page), page.code);
    }
    protocol::DownloadEndNotice end{};
    end.code = protocol::code::kNewsHeadlineDownloadEnd;
    end.total = headlines_;
    answer.reply(0, Bytes(end), end.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what, status;
    in >> verb >> what;
    if (verb != "logon-news") return OlderCommandResult::NotMine;
    in >> status;
    // A headline count must stand alone, so "logon-news 5 6" is bad usage.
    if (what == "refuse" ? Number(status, 1, 32767, refusal_) : status.empty() && Number(what, 0, kMaxHeadlines, headlines_))
      return OlderCommandResult::Done;
    error = "usage: logon-news N (0 to 200) | logon-news refuse STATUS";
    return OlderCommandResult::Bad;
  }

 private:
  int headlines_ = 3;
  int refusal_ = 0;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderNewsService() { return std::make_unique<OlderNewsService>(); }

}  // namespace testexchange
