/*
 * Shows message boxes as real dialogs and records each box, beep and sound in the transcript.
 * MessageBox works out buttons and default from `type`, looks for a scripted answer, disables the
 * windows the box blocks, and runs a modal loop until the dialog ends. The answer comes from the
 * script, from a person, from program code that ends the box, or is the default button when nobody
 * is there to press one. Beeps all pass through detail::RecordBeep, which counts them, logs them
 * and tells the observers.
 */
#include "platform/window/message_box.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>

#include "platform/window/beep.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/presenter.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Shared by all threads, hence atomic. Sounds logged by RecordSound are not counted.
std::atomic<int> g_beeps{0};

struct BoxButton {
  int id;
  std::string_view label;
  std::string_view word;
};

// The order here is both the order on screen and the one the default-button index counts in. An
// unknown kind gets a lone OK. ButtonsWord switches on the same bits and must be kept in step.
std::vector<BoxButton> ButtonsOf(uint32_t type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK", "OK"}, {IDCANCEL, "Cancel", "CANCEL"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort", "ABORT"}, {IDRETRY, "&Retry", "RETRY"}, {IDIGNORE, "&Ignore", "IGNORE"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes", "YES"}, {IDNO, "&No", "NO"}, {IDCANCEL, "Cancel", "CANCEL"}};
    case MB_YESNO: return {{IDYES, "&Yes", "YES"}, {IDNO, "&No", "NO"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry", "RETRY"}, {IDCANCEL, "Cancel", "CANCEL"}};
    default: return {{IDOK, "OK", "OK"}};
  }
}

std::string_view ButtonsWord(uint32_t type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL: return "OKCANCEL";
    case MB_ABORTRETRYIGNORE: return "ABORTRETRYIGNORE";
    case MB_YESNOCANCEL: return "YESNOCANCEL";
    case MB_YESNO: return "YESNO";
    case MB_RETRYCANCEL: return "RETRYCANCEL";
    default: return "OK";
  }
}

std::string_view IconWord(uint32_t type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return "STOP";
    case MB_ICONQUESTION: return "QUESTION";
    case MB_ICONEXCLAMATION: return "EXCLAMATION";
    case MB_ICONASTERISK: return "INFORMATION";
    default: return "NONE";
  }
}

// An empty name means no icon, which BuildTemplate also uses to place the text.
std::string_view IconImage(uint32_t type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return {};
  }
}

std::string_view WordOf(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDABORT: return "ABORT";
    case IDRETRY: return "RETRY";
    case IDIGNORE: return "IGNORE";
    case IDYES: return "YES";
    case IDNO: return "NO";
    // Reached when the dialog ended with a result that is not one of these buttons.
    default: return "?";
  }
}

// The answer a script gives, as a button id; 0 for DEFAULT, -1 when not a button word or number.
int AnswerId(std::string_view answer) {
  static const std::pair<std::string_view, int> words[] = {
      {"OK", IDOK}, {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY}, {"IGNORE", IDIGNORE},
      {"YES", IDYES}, {"NO", IDNO}, {"CLOSE", 8}, {"HELP", 9}, {"DEFAULT", 0}};
  // Words match in any case; otherwise the whole text must be a number, so "7" gives 7 but "7x"
  // gives -1. CLOSE and HELP are understood here, yet no box from ButtonsOf has such a button, so
  // MessageBox refuses them.
  for (auto& [w, id] : words)
    if (detail::EqualNoCase(w, answer)) return id;
  int id = -1;
  auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), id);
  return ec == std::errc() && end == answer.data() + answer.size() ? id : -1;
}

// Lives on MessageBox's stack and reaches the dialog procedure as a pointer, which holds because
// MessageBox does not return before its modal loop ends.
struct BoxState {
  std::vector<BoxButton> buttons;
  int defaultId;
  bool hasCancel;
};

intptr_t MessageBoxProc(Hwnd h, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(h, DWLP_USER, lParam);
      auto* state = reinterpret_cast<BoxState*>(lParam);
      if (Hwnd b = GetDlgItem(h, state->defaultId)) SetFocus(b);
      // Zero is the dialog convention for focus having been set already, so the default button
      // keeps it.
      return 0;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtr(h, DWLP_USER));
      int id = LOWORD(wParam);
      // A command arriving before WM_INITDIALOG has stored the pointer is ignored.
      if (!state) return 0;
      // Escape answers Cancel when there is one, and OK in a box with OK alone.
      if (id == IDCANCEL && !state->hasCancel) {
        // In a box with neither Cancel nor a lone OK, such as Yes/No, Escape is swallowed and the
        // box stays open.
        if (state->buttons.size() == 1 && state->buttons[0].id == IDOK) EndDialog(h, IDOK);
        return 1;
      }
      for (auto& b : state->buttons) {
        if (b.id == id) {
          EndDialog(h, id);
          return 1;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

DialogTemplate BuildTemplate(std::string_view text, std::string_view caption, uint32_t type,
                             const BoxState& state, std::vector<std::string>& storage) {
  DialogTemplate t;
  t.name = "MESSAGEBOX";
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) t.exStyle = WS_EX_TOPMOST;
  // Text size: lines of at most 60 characters, four units per character.
  int longest = 0, lines = 0;
  size_t start = 0;
  // Sizes each line between newlines, rounding up: 130 characters take (130 + 59) / 60 = 3 rows.
  // An empty line still takes one row, so empty text gives one row and a trailing newline adds
  // one.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    int len = static_cast<int>(end - start);
    lines += std::max(1, (len + 59) / 60);
    longest = std::max(longest, std::min(len, 60));
    if (end == text.size()) break;
    start = end + 1;
  }
  bool icon = !IconImage(type).empty();
  int textX = icon ? 35 : 7;
  int textW = std::max(longest * 4, 40);
  int textH = std::max(lines * 8, icon ? 20 : 8);
  // Buttons are 50 wide with gaps of 4. For "Save?" with Yes, No and an icon, buttonsW is 104, the
  // text needs 35 + 40 + 7 = 82 and the buttons 118, so the width is 118, with buttons at x 7 and
  // 61. The text height is 20, which puts the buttons at y 35 and makes the box 56 high.
  int buttonsW = static_cast<int>(state.buttons.size()) * 54 - 4;
  int width = std::max(textX + textW + 7, buttonsW + 14);
  int buttonsY = 7 + textH + 8;
  t.rect = {0, 0, width, buttonsY + 14 + 7};
  if (icon) t.items.push_back(dlg::Icon(IconImage(type), 20, {7, 7, 21, 20}));
  // SS_NOPREFIX shows '&' in the message as it is instead of underlining the next letter.
  t.items.push_back(dlg::LText(text, 0xFFFF, {textX, 7, textW, textH}, SS_NOPREFIX));
  int x = (width - buttonsW) / 2;
  for (auto& b : state.buttons) {
    storage.emplace_back(b.label);
    if (b.id == state.defaultId) {
      t.items.push_back(dlg::DefPushButton(storage.back(), b.id, {x, buttonsY, 50, 14}));
    } else {
      t.items.push_back(dlg::PushButton(storage.back(), b.id, {x, buttonsY, 50, 14}));
    }
    x += 54;
  }
  return t;
}

}  // namespace

int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  std::string captionText = caption.empty() ? "Error" : std::string(caption);
  std::string bodyText(text);
  BoxState state;
  state.buttons = ButtonsOf(type);
  // The third hex digit of `type` is the default button counted from zero: 0x0100 on a Yes/No box
  // picks No. An index past the last button falls back to the first.
  size_t defIndex = (type & 0x0F00) >> 8;
  if (defIndex >= state.buttons.size()) defIndex = 0;
  state.defaultId = state.buttons[defIndex].id;
  state.hasCancel = std::any_of(state.buttons.begin(), state.buttons.end(), [](auto& b) { return b.id == IDCANCEL; });

  auto scripted = FindScriptAnswer(ScriptKind::kBox, captionText, bodyText);
  int scriptedId = -1;
  std::string refusal;
  if (scripted) {
    scriptedId = AnswerId(scripted->answer);
    // DEFAULT, or a plain 0, stands for whichever button is the default.
    if (scriptedId == 0) scriptedId = state.defaultId;
    bool known = std::any_of(state.buttons.begin(), state.buttons.end(), [&](auto& b) { return b.id == scriptedId; });
    // Also catches -1, an answer that could not be read. The box is then answered with its
    // default, and the transcript line carries the reason.
    if (!known) {
      // An answer the box does not offer would reach code that never expects it.
      refusal = "answer " + scripted->answer + " is not a button of this box";
      scriptedId = state.defaultId;
    }
  }

  std::vector<std::string> storage;
  // Room for four labels, with at most three buttons, means the strings do not move as they are
  // added, so a template that refers to them stays valid.
  storage.reserve(4);
  DialogTemplate t = BuildTemplate(bodyText, captionText, type, state, storage);
  // A dead owner counts as none, and a child window is replaced by its top-level window, since
  // that is what must be blocked.
  if (owner && !IsWindow(owner)) owner = 0;
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  // Task-modal boxes without an owner disable every window of the thread.
  std::vector<Hwnd> disabled;
  if (owner) {
    // Only windows this call disables are listed, so one that was already disabled stays so when
    // the box closes.
    if (IsWindowEnabled(owner)) {
      EnableWindow(owner, false);
      disabled.push_back(owner);
    }
  } else if (type & MB_TASKMODAL) {
    for (Hwnd top : GetTopLevelWindows()) {
      uint32_t pid = 0;
      if (GetWindowThreadProcessId(top, &pid) == CurrentThreadId() && IsWindowEnabled(top)) {
        EnableWindow(top, false);
        disabled.push_back(top);
      }
    }
  }

  // Created after the windows were collected, so the box never disables itself. If creation fails,
  // the default answer is returned and logged, and the windows are still enabled again below.
  Hwnd box = CreateDialogParam(t, owner, MessageBoxProc, reinterpret_cast<LParam>(&state));
  int answer = state.defaultId;
  std::string by = "default";
  if (box) {
    {
      auto w = detail::Find(box);
      std::lock_guard lock(detail::D().mutex);
      w->dialog->modal = true;
    }
    ShowWindow(box, SW_SHOWNORMAL);
    if (Hwnd b = GetDlgItem(box, state.defaultId)) SetFocus(b);
    std::optional<TimePoint> answerAt;
    // The scripted delay runs from when the box is shown.
    if (scripted) answerAt = Now() + milliseconds(scripted->delayMs);
    bool interactive = IsInteractive();
    bool answeredHere = false;
    auto ended = [box] {
      auto w = detail::Find(box);
      // A box that has been destroyed counts as ended too, otherwise the loop would go on waiting
      // for it.
      return !w || !w->dialog || w->dialog->ended;
    };
    // Answers are given when the queue is idle, so messages already posted
    // are dispatched inside the box as they would be while a person reads it.
    RunModalLoop(box, ended, [&]() -> std::optional<TimePoint> {
      if (answeredHere) return std::nullopt;
      if (scripted) {
        // Too early: the due time is handed back so the answer can be given then.
        if (Now() < *answerAt) return answerAt;
        answeredHere = true;
        EndDialog(box, scriptedId);
        return std::nullopt;
      }
      // With neither a script nor a person, the default button is taken the first time the queue
      // is idle.
      if (!interactive) {
        answeredHere = true;
        EndDialog(box, state.defaultId);
      }
      return std::nullopt;
    });
    // Read before the window is destroyed, because the result lives in its dialog data. If the
    // window is already gone, the default stands.
    if (auto w = detail::Find(box); w && w->dialog) answer = static_cast<int>(w->dialog->result);
    if (scripted && answeredHere) {
      by = "script:" + std::to_string(scripted->line);
    } else if (!answeredHere) {
      by = interactive ? "person" : "program";
    }
    if (IsWindow(box)) DestroyWindow(box);
  }
  for (Hwnd h : disabled)
    if (IsWindow(h)) EnableWindow(h, true);
  // Comes after the owner has been enabled again, so it is ready for input when it becomes active.
  if (owner && IsWindowVisible(owner)) SetActiveWindow(owner);

  // The default is written counting from one, so a Yes/No box with No as default logs
  // "buttons=YESNO default=2".
  std::string line = "box pid=" + std::to_string(getpid()) + " caption=" + QuoteForTranscript(captionText) +
                     " text=" + QuoteForTranscript(bodyText) + " buttons=" + std::string(ButtonsWord(type)) +
                     " icon=" + std::string(IconWord(type)) + " default=" + std::to_string(defIndex + 1) +
                     " answer=" + std::string(WordOf(answer)) + " by=" + by;
  if (!refusal.empty()) line += " refused=" + QuoteForTranscript(refusal);
  AppendTranscript(line);
  return answer;
}

bool MessageBeep(uint32_t type) {
  detail::RecordBeep(type);
  return true;
}

bool Beep(uint32_t, uint32_t) {
  // Pitch and length are ignored; the all-ones type is logged as 0xFFFFFFFF, just as MessageBeep
  // with that value would be.
  detail::RecordBeep(0xFFFFFFFFu);
  return true;
}

void RecordSound(std::string_view file) {
  std::string name(file);
  AppendTranscript("sound pid=" + std::to_string(getpid()) + " file=" + QuoteForTranscript(name));
  // Observers get the file name; the sound is only reported here, not played.
  detail::Notify([&](WindowObserver& o) { o.SoundPlayed(name); });
}

int BeepCount() { return g_beeps.load(); }
void ResetBeepCount() { g_beeps = 0; }

namespace detail {
void RecordBeep(uint32_t type) {
  g_beeps++;
  // Sixteen bytes are enough: "0x", at most eight digits and the final zero take eleven.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", type);
  AppendTranscript("beep pid=" + std::to_string(getpid()) + " type=" + hex);
  Notify([&](WindowObserver& o) { o.Beeped(type); });
}
}  // namespace detail

}  // namespace platform
