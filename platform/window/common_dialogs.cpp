/*
 * Answers the open, save, font, colour and print dialog calls without drawing anything itself.
 * After checking the caller's structure, a call asks the answer script first and the registered
 * presenter only when the script has no match; with neither, the result is a cancel. A print
 * request for the default needs neither of them. Results go back through the caller's structure,
 * and one transcript line records the answer and who gave it. Each dialog call clears the
 * per-thread error code on entry, so CommDlgExtendedError describes the latest call on the same
 * thread.
 */
#include "platform/window/common_dialogs.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/window/msgbox_script.h"
#include "platform/window/presenter.h"
#include "platform/window/window.h"

namespace platform {
namespace {

thread_local uint32_t t_lastError = 0;
// Not owned here. Null means there is nobody to ask, which is what IsInteractive reports.
std::atomic<Presenter*> g_presenter{nullptr};

std::string Pid() { return std::to_string(getpid()); }

// "Desc\0*.txt\0...\0\0" -> "Desc|*.txt|..." for the transcript.
std::string FilterText(const char* filter) {
  std::string out;
  if (!filter) return out;
  const char* p = filter;
  // Bounded: a filter list never runs past a few kilobytes.
  for (int guard = 0; *p && guard < 256; ++guard) {
    if (!out.empty()) out += '|';
    size_t n = strnlen(p, 4096);
    out.append(p, n);
    // Steps over the terminator to the next string; an empty one there, the second of two NULs,
    // ends the list.
    p += n + 1;
  }
  return out;
}

// Checks and completes a scripted path, then fills in the caller's structure. On failure it sets
// both the thread's error code and `refusal`, which ends up in the transcript.
bool FinishFileName(OpenFileName* ofn, std::string path, bool save, std::string* refusal) {
  namespace fs = std::filesystem;
  if (path.empty()) {
    *refusal = "empty file name";
    t_lastError = FNERR_INVALIDFILENAME;
    return false;
  }
  size_t slash = path.find_last_of('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Searches from the name onwards, so a dot in a folder does not count: "/a.d/report" with
  // default extension "txt" becomes "/a.d/report.txt".
  bool hasExtension = path.find('.', nameStart) != std::string::npos;
  if (!hasExtension && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
    path += '.';
    path += ofn->lpstrDefExt;
  }
  // Runs after the default extension is added, so the completed name is the one looked up. Saving
  // skips it because a new file need not exist yet.
  if ((ofn->Flags & OFN_FILEMUSTEXIST) && !save && !fs::exists(path)) {
    *refusal = "file does not exist";
    t_lastError = FNERR_INVALIDFILENAME;
    return false;
  }
  if (ofn->Flags & OFN_PATHMUSTEXIST) {
    fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and passes without a folder check.
    if (!parent.empty() && !fs::is_directory(parent)) {
      *refusal = "folder does not exist";
      t_lastError = FNERR_INVALIDFILENAME;
      return false;
    }
  }
  // Equality is refused too, since the terminator needs a byte: a 10-character path needs nMaxFile
  // of at least 11.
  if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
    // The caller's buffer cannot hold the name: refused, never cut short.
    *refusal = "file name longer than the buffer";
    t_lastError = FNERR_BUFFERTOOSMALL;
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // As the system does, the first two bytes then hold the size needed.
      uint16_t need = static_cast<uint16_t>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  nameStart = path.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  ofn->nFileOffset = static_cast<uint16_t>(nameStart);
  size_t dot = path.find_last_of('.');
  // Both offsets count from the start of the path. "/tmp/a.txt" gives a file offset of 5 and an
  // extension offset of 7; without a dot in the name the extension offset is the path's length, at
  // the terminator.
  ofn->nFileExtension = static_cast<uint16_t>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string title = path.substr(nameStart);
    // Unlike the full path, the title is only for display and is cut to fit rather than refused.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  if (ofn->nFilterIndex == 0) ofn->nFilterIndex = 1;
  return true;
}

bool FileDialog(OpenFileName* ofn, bool save) {
  t_lastError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OpenFileName)) {
    t_lastError = CDERR_STRUCTSIZE;
    return false;
  }
  std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  // The length is bounded by nMaxFile, so a buffer without a terminator is not read past its end.
  std::string initial = ofn->lpstrFile ? std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)) : "";
  std::string line = std::string(save ? "save" : "open") + " pid=" + Pid() + " caption=" + QuoteForTranscript(title) +
                     " text=" + QuoteForTranscript(initial) + " filter=" + QuoteForTranscript(FilterText(ofn->lpstrFilter));
  bool ok = false;
  std::string by = "default", answerText = "CANCEL", refusal;
  if (auto a = FindScriptAnswer(save ? ScriptKind::kSave : ScriptKind::kOpen, title, initial)) {
    by = "script:" + std::to_string(a->line);
    // Only a quoted answer is a path. Any other matching answer counts as a cancel, and the
    // presenter is still not asked.
    if (a->quoted) {
      std::string path = a->answer;
      if (!path.empty() && path[0] != '/' && ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        path = std::string(ofn->lpstrInitialDir) + "/" + path;
      ok = FinishFileName(ofn, path, save, &refusal);
      answerText = ok ? QuoteForTranscript(ofn->lpstrFile) : "CANCEL";
    }
  } else if (Presenter* p = CurrentPresenter()) {
    bool accepted = false;
    // A false return means the presenter did not handle the dialog, so the answer stays a
    // "default" cancel. `accepted` separately tells whether the person confirmed. The presenter
    // fills in `ofn` itself; FinishFileName is not run on its result.
    if (p->FileDialog(*ofn, save, &accepted)) {
      by = "person";
      ok = accepted;
      answerText = ok && ofn->lpstrFile ? QuoteForTranscript(ofn->lpstrFile) : "CANCEL";
    }
  }
  line += " answer=" + answerText + " by=" + by;
  if (!refusal.empty()) line += " refused=" + QuoteForTranscript(refusal);
  AppendTranscript(line);
  return ok;
}

// Reads "#rrggbb" or "r,g,b" in decimal; "#ff8000" and "255,128,0" give the same colour. Spaces,
// missing parts and values outside 0 to 255 are rejected, and `out` is written only on success.
bool ParseColour(std::string_view s, ColorRef* out) {
  if (s.size() == 7 && s[0] == '#') {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
    if (ec != std::errc() || end != s.data() + 7) return false;
    *out = RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return true;
  }
  int parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The last part runs to the end of the text, so a fourth number leaves a comma inside it and
    // fails the full-match test below.
    size_t comma = i < 2 ? s.find(',', start) : s.size();
    if (comma == std::string_view::npos) return false;
    std::string_view piece = s.substr(start, comma - start);
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
    if (ec != std::errc() || end != piece.data() + piece.size() || parts[i] < 0 || parts[i] > 255) return false;
    start = comma + 1;
  }
  *out = RGB(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]));
  return true;
}

}  // namespace

// Swaps the pointer only. A dialog already waiting goes on with the presenter it loaded, so that
// one must outlive the call.
void SetPresenter(Presenter* presenter) { g_presenter.store(presenter); }
Presenter* CurrentPresenter() { return g_presenter.load(); }
bool IsInteractive() { return g_presenter.load() != nullptr; }

namespace {

// A count rather than a flag, because dialogs on several threads can overlap and the first to
// close must not hide the others.
std::atomic<int> g_fileDialogsShown{0};

// Counts a file dialog for as long as it is up.
bool CountedFileDialog(OpenFileName* ofn, bool save) {
  ++g_fileDialogsShown;
  const bool chosen = FileDialog(ofn, save);
  --g_fileDialogsShown;
  return chosen;
}

}  // namespace

bool GetOpenFileName(OpenFileName* ofn) { return CountedFileDialog(ofn, false); }
bool GetSaveFileName(OpenFileName* ofn) { return CountedFileDialog(ofn, true); }
bool FileDialogShown() { return g_fileDialogsShown.load() > 0; }

bool ChooseFont(ChooseFontInfo* info) {
  t_lastError = 0;
  if (!info || info->lStructSize != sizeof(ChooseFontInfo) || !info->lpLogFont) {
    // A wrong size is reported as such; a null `info` or a missing font record gives the
    // initialization error.
    t_lastError = info && info->lStructSize != sizeof(ChooseFontInfo) ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION;
    return false;
  }
  std::string caption = "Font";
  std::string current(info->lpLogFont->lfFaceName, strnlen(info->lpLogFont->lfFaceName, 32));
  bool ok = false;
  std::string by = "default", answerText = "CANCEL";
  if (auto a = FindScriptAnswer(ScriptKind::kFont, caption, current)) {
    by = "script:" + std::to_string(a->line);
    // "Face" points [bold] [italic]
    std::string s = a->answer;
    if (a->quoted && !s.empty()) {
      std::string face = s, rest;
      if (s[0] == '"') {
        size_t close = s.find('"', 1);
        // An unclosed quote takes the whole remainder as the face and leaves no options.
        face = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? "" : s.substr(close + 1);
      }
      std::istringstream words(rest);
      // Used when the answer names no size, as with a bare face name.
      int points = 10;
      bool bold = false, italic = false, bad = false;
      std::string w;
      bool sawPoints = false;
      while (words >> w) {
        if (w == "bold") {
          bold = true;
        } else if (w == "italic") {
          italic = true;
        } else if (!sawPoints) {
          auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), points);
          // The first word that is neither bold nor italic must be a whole number from 1 to 200,
          // so "12pt" spoils the answer. A second such word does too, and a spoilt answer becomes
          // a cancel with the caller's font untouched.
          bad = ec != std::errc() || end != w.data() + w.size() || points <= 0 || points > 200;
          sawPoints = true;
        } else {
          bad = true;
        }
      }
      if (!bad && !face.empty()) {
        LogFont f = PointFontRecord(face, points, bold ? FW_BOLD : FW_NORMAL);
        f.lfItalic = italic ? 1 : 0;
        *info->lpLogFont = f;
        // In tenths of a point: 12 points are stored as 120.
        info->iPointSize = points * 10;
        ok = true;
        answerText = QuoteForTranscript(face) + " " + std::to_string(points) + (bold ? " bold" : "") +
                     (italic ? " italic" : "");
      }
    }
  } else if (Presenter* p = CurrentPresenter()) {
    bool accepted = false;
    if (p->FontDialog(*info, &accepted)) {
      by = "person";
      ok = accepted;
      if (ok) answerText = QuoteForTranscript(std::string(info->lpLogFont->lfFaceName, strnlen(info->lpLogFont->lfFaceName, 32)));
    }
  }
  AppendTranscript("font pid=" + Pid() + " caption=" + QuoteForTranscript(caption) + " text=" +
                   QuoteForTranscript(current) + " answer=" + answerText + " by=" + by);
  return ok;
}

bool ChooseColor(ChooseColorInfo* info) {
  t_lastError = 0;
  if (!info || info->lStructSize != sizeof(ChooseColorInfo)) {
    t_lastError = CDERR_STRUCTSIZE;
    return false;
  }
  std::string caption = "Color";
  bool ok = false;
  std::string by = "default", answerText = "CANCEL";
  if (auto a = FindScriptAnswer(ScriptKind::kColour, caption, "")) {
    by = "script:" + std::to_string(a->line);
    ColorRef c;
    // A colour that cannot be parsed is a cancel and leaves rgbResult as it was.
    if (ParseColour(a->answer, &c)) {
      info->rgbResult = c;
      ok = true;
      answerText = a->answer;
    }
  } else if (Presenter* p = CurrentPresenter()) {
    bool accepted = false;
    if (p->ColourDialog(*info, &accepted)) {
      by = "person";
      ok = accepted;
    }
  }
  // A scripted colour is logged as written; a person's choice is formatted here, in the "#rrggbb"
  // form ParseColour reads.
  if (ok && by == "person") {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(info->rgbResult), GetGValue(info->rgbResult),
                  GetBValue(info->rgbResult));
    answerText = buf;
  }
  AppendTranscript("colour pid=" + Pid() + " caption=" + QuoteForTranscript(caption) + " answer=" + answerText +
                   " by=" + by);
  return ok;
}

bool PrintDlg(PrintDlgInfo* info) {
  t_lastError = 0;
  if (!info || info->lStructSize != sizeof(PrintDlgInfo)) {
    t_lastError = CDERR_STRUCTSIZE;
    return false;
  }
  std::string caption = "Print";
  bool ok = false;
  std::string by = "default", answerText = "CANCEL";
  auto setName = [&](std::string_view name) {
    // Longer names are cut, keeping one byte for the terminator.
    size_t n = std::min(name.size(), sizeof info->printerName - 1);
    std::memcpy(info->printerName, name.data(), n);
    info->printerName[n] = '\0';
  };
  // Asks for the default printer without a dialog, so it comes before the script and the
  // presenter.
  if (info->Flags & PD_RETURNDEFAULT) {
    setName("default");
    ok = true;
    by = "program";
    answerText = "\"default\"";
  } else if (auto a = FindScriptAnswer(ScriptKind::kPrint, caption, "")) {
    by = "script:" + std::to_string(a->line);
    if (a->quoted) {
      setName(a->answer);
      ok = true;
      answerText = QuoteForTranscript(a->answer);
    } else if (a->answer == "OK") {
      setName("default");
      ok = true;
      answerText = "OK";
    }
  } else if (Presenter* p = CurrentPresenter()) {
    bool accepted = false;
    if (p->PrintDialog(*info, &accepted)) {
      by = "person";
      ok = accepted;
      if (ok) answerText = QuoteForTranscript(info->printerName);
    }
  }
  AppendTranscript("print pid=" + Pid() + " caption=" + QuoteForTranscript(caption) + " answer=" + answerText +
                   " by=" + by);
  return ok;
}

uint32_t CommDlgExtendedError() { return t_lastError; }

}  // namespace platform
