// The user at the settlement boxes, for tests: a queue of answers (a box's
// template name, what to type into which field, the button to press) that a
// thread timer of the window thread gives to each box as it comes up, also
// inside the boxes' own modal loops.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "yemra/settlement/settlement_ids.h"

namespace yemra {

struct BoxAnswer {
  std::string box;  // template name
  std::vector<std::pair<int, std::string>> fields;
  int button;
};

struct BoxDesk {
  std::deque<BoxAnswer> answers;
  // Each box answered: its template name and what control 1000 showed then
  // (CHNGPASS's reply line; an edit of the others), and for CHNGPASS its
  // broker field and whether "C&lose" could be pressed.
  std::vector<std::string> seen;
};

inline BoxDesk& Desk() {
  static BoxDesk desk;
  return desk;
}

inline void AnswerBoxes(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  BoxDesk& desk = Desk();
  if (desk.answers.empty()) return;
  for (platform::Hwnd w : platform::GetTopLevelWindows()) {
    if (!platform::IsWindowVisible(w) || platform::DialogTemplateName(w) != desk.answers.front().box) continue;
    const BoxAnswer answer = desk.answers.front();
    desk.answers.pop_front();
    std::string seen = answer.box + " " + platform::GetDlgItemText(w, 1000);
    if (answer.box == "CHNGPASS") {
      seen += " broker=" + platform::GetDlgItemText(w, kChngBrokerEdit);
      seen += platform::IsWindowEnabled(platform::GetDlgItem(w, kChngClose)) ? " close" : " no-close";
    }
    desk.seen.push_back(seen);
    for (const auto& [id, text] : answer.fields) platform::SetDlgItemText(w, id, text);
    platform::PostMessage(w, platform::WM_COMMAND, static_cast<platform::WParam>(answer.button), 0);
    return;
  }
}

// Answers boxes from now until the object goes.
class BoxDeskTimer {
 public:
  BoxDeskTimer() : timer_(platform::SetTimer(0, 0, 10, AnswerBoxes)) {}
  ~BoxDeskTimer() { platform::KillTimer(0, timer_); }
  BoxDeskTimer(const BoxDeskTimer&) = delete;
  BoxDeskTimer& operator=(const BoxDeskTimer&) = delete;

 private:
  uintptr_t timer_;
};

}  // namespace yemra
