// Answers for boxes that no person is there to answer, and the transcript of
// every box shown.
//
// KDP_MSGBOX_SCRIPT names a script file; every program a program starts
// inherits it. One rule per line; blank lines and lines starting with '#' are
// ignored:
//
//   [kind] "caption pattern" ["text pattern"] -> answer [after <n>ms] [once]
//
// - kind: box (the default: message boxes), dialog (a modal dialog, by its
//   caption; the answer is the command id it is sent, as if its button were
//   pressed), open, save (file dialogs: the caption is the dialog's title),
//   font, colour (or color), print, menu (a pop-up menu, by the owner
//   window's caption).
// - patterns are in double quotes and match the whole caption or text: '*'
//   matches any run of characters (line breaks included), '?' one character;
//   \" \\ \n \t are escapes. A missing text pattern matches any text; a bare
//   * stands for "*". Matching is exact in letter case, as texts are.
// - answer, by kind:
//     box     OK CANCEL ABORT RETRY IGNORE YES NO CLOSE HELP, a number, or
//             DEFAULT (the box's default button)
//     dialog  a command id, or OK CANCEL YES NO ...
//     open, save   "path" (quoted), or CANCEL
//     font    "Face" <points> [bold] [italic], or CANCEL
//     colour  #rrggbb or r,g,b, or CANCEL
//     print   "printer name" or OK (the default printer), or CANCEL
//     menu    a command id, "item text", or CANCEL
// - after <n>ms: the box stays up that long on the program's clock before it
//   is answered (posted messages keep being dispatched meanwhile).
// - once: the rule answers one box only (per process).
// The first rule that matches answers. A box that no rule answers takes its
// default answer when no person can see it (headless), and waits for the
// person otherwise.
//
// KDP_MSGBOX_LOG names the transcript: one line per box, beep or sound,
// appended (several processes may share it), for example
//
//   box pid=4242 caption="NARV" text="Are you sure you want to logoff?" buttons=YESNO icon=QUESTION default=2 answer=NO by=script:3
//   beep pid=4242 type=0x30
//   dialog pid=4242 caption="Change Password" template="CHANGEPWD" opened
//   dialog pid=4242 caption="Change Password" template="CHANGEPWD" result=2 by=script:4
//
// (a modal dialog is logged when it opens and when it ends; `by` is script:<line>,
// default, person or program).
// Values are in double quotes with the escapes above where they are text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ScriptKind : uint8_t { kBox, kDialog, kOpen, kSave, kFont, kColour, kPrint, kMenu };

struct ScriptRule {
  ScriptKind kind = ScriptKind::kBox;
  std::string caption = "*";
  std::string text = "*";
  std::string answer;        // as written after "->", quotes removed for a quoted answer
  bool answerQuoted = false;
  int delayMs = 0;
  bool once = false;
  int line = 0;
};

struct ScriptAnswer {
  std::string answer;
  bool quoted = false;
  int delayMs = 0;
  int line = 0;
};

// Parses a script; on a bad line returns nullopt and says which line and why.
std::optional<std::vector<ScriptRule>> ParseMessageBoxScript(std::string_view text, std::string* error);
bool GlobMatch(std::string_view pattern, std::string_view text);

// The answer of the current script (KDP_MSGBOX_SCRIPT, read again when the
// variable names another file) for a box, nullopt when no rule matches or no
// script is set. A script that does not parse is reported once and answers nothing.
std::optional<ScriptAnswer> FindScriptAnswer(ScriptKind kind, std::string_view caption, std::string_view text);
// Forgets the loaded script and the rules used once (tests).
void ResetMessageBoxScript();

// Appends one line to KDP_MSGBOX_LOG (nothing when unset); adds the newline.
void AppendTranscript(std::string_view line);
// A value in double quotes with \" \\ \n \t escapes.
std::string QuoteForTranscript(std::string_view text);

}  // namespace platform
