/*
 * Makes up an index history download from a list of page sizes and a claimed total, and sends it
 * without any request asking for it. A command line is parsed into a download, which is either
 * kept for later log-ons or turned into messages at once and queued. The kept download is rendered
 * afresh at each log-on, while the queue is emptied when the host takes the pushes. Both ways
 * share one message builder, so they give the same bytes for the same numbers.
 */
#include "testing/exchange/older/older_index_history_service.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

// A full page fits exactly: 12 bytes before the first point and 190 points of 4 bytes make 772.
// Change one of these and the others must follow.
constexpr size_t kPageSize = 772, kEndSize = 12, kFirstPoint = 12, kPointSize = 4;
constexpr int kFirstValue = 20000, kFirstMinute = 9 * 60 + 15;

// The total is what the end message claims and is kept apart from the page counts; nothing here
// ties it to their sum.
struct IndexDownload {
  int32_t total = 0;
  std::vector<int32_t> pages;
};

std::optional<int32_t> Number(const std::string& word) {
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a number: "12x" stops at the x and is refused, as is a word with no
  // digits. The range check comes before the cast, so a wider long is not cut down silently.
  if (end == word.c_str() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return int32_t(n);
}

// "TOTAL N ..." with each N from 0 to 190.
std::optional<IndexDownload> ParseDownload(const std::vector<std::string>& words) {
  // A total alone is refused, but "0 0" passes and gives one page without points, then the end.
  if (words.size() < 2) return std::nullopt;
  IndexDownload d;
  const std::optional<int32_t> total = Number(words[0]);
  if (!total) return std::nullopt;
  // Taken as given, even when it disagrees with the pages: "500 190 190" sends 380 points and
  // claims 500, which lets a test try a download that does not add up.
  d.total = *total;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::optional<int32_t> n = Number(words[i]);
    if (!n || *n < 0 || *n > kIndexHistoryPagePoints) return std::nullopt;
    d.pages.push_back(*n);
  }
  return d;
}

class OlderIndexHistoryService : public OlderHostService {
 public:
  bool Answers(int32_t) const override { return false; }
  void Answer(const OlderHostRequest&, const OlderHostAnswer&) override {}

  void AfterLogon(const OlderHostAnswer& answer) override {
    if (!atLogon_) return;
    // The messages are temporaries built for this log-on, so moving them out leaves the kept
    // setting whole for the next one.
    for (auto& [code, message] : IndexHistoryMessages(atLogon_->pages, atLogon_->total))
      answer.reply(0, std::move(message), code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb != "index-history") return OlderCommandResult::NotMine;
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // The leading word is removed here so that both forms of the command reach the parser as
    // "TOTAL N ...".
    const bool atLogon = !words.empty() && words[0] == "logon";
    if (atLogon) words.erase(words.begin());
    if (atLogon && words.size() == 1 && words[0] == "off") {
      atLogon_.reset();
      return OlderCommandResult::Done;
    }
    // Parsed before anything is stored, so a bad line leaves the earlier log-on setting and the
    // queued pushes as they were.
    const std::optional<IndexDownload> download = ParseDownload(words);
    if (!download) {
      error = "usage: index-history [logon] TOTAL N ... (pages of 0 to 190 points) | index-history logon off";
      return OlderCommandResult::Bad;
    }
    if (atLogon) {
      atLogon_ = download;
    } else {
      // Queued rather than sent, since a command runs under the host's lock; the host collects the
      // messages afterwards.
      for (auto& message : IndexHistoryMessages(download->pages, download->total)) pushes_.push_back(std::move(message));
    }
    return OlderCommandResult::Done;
  }

  // The exchange leaves an empty queue behind, so no message is handed over twice.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes_, {}); }

 private:
  std::optional<IndexDownload> atLogon_;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
};

}  // namespace

std::vector<std::pair<int32_t, std::vector<uint8_t>>> IndexHistoryMessages(std::span<const int32_t> pages,
                                                                           int32_t total) {
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> messages;
  // Counts on across pages: after a first page of 190, the second starts at point 190, with value
  // 20190 and time 12:25.
  int point = 0;
  for (const int32_t n : pages) {
    std::vector<uint8_t> page(kPageSize, 0);
    protocol::StoreLe32(page.data(), uint32_t(kIndexHistoryPageCode));
    protocol::StoreLe32(page.data() + 4, uint32_t(n));
    // The second bound keeps the writes inside the page whatever count a direct caller passes; a
    // count of zero or less writes no points.
    for (int32_t i = 0; i < n && i < kIndexHistoryPagePoints; ++i, ++point) {
      uint8_t* p = page.data() + kFirstPoint + kPointSize * size_t(i);
      const int minute = kFirstMinute + point;
      // The value wraps after 500 points, so it stays from 20000 to 20499 and fits the signed
      // 16-bit field.
      protocol::StoreLe16(p, uint16_t(int16_t(kFirstValue + point % 500)));
      // Point 45 is minute 600, stored as 10 and 0. The remainder by 24 carries a long download
      // past midnight to hour 0.
      p[2] = uint8_t(minute / 60 % 24);
      p[3] = uint8_t(minute % 60);
    }
    messages.emplace_back(kIndexHistoryPageCode, std::move(page));
  }
  // Sent even when there are no pages, so a download always closes.
  std::vector<uint8_t> end(kEndSize, 0);
  protocol::StoreLe32(end.data(), uint32_t(kIndexHistoryEndCode));
  protocol::StoreLe32(end.data() + 4, uint32_t(total));
  messages.emplace_back(kIndexHistoryEndCode, std::move(end));
  return messages;
}

std::unique_ptr<OlderHostService> MakeOlderIndexHistoryService() {
  return std::make_unique<OlderIndexHistoryService>();
}

}  // namespace testexchange
