// Small pieces the trader limits windows' files share: the details window's
// list and reply line, a box's tick, beeps, a password read from its edit and
// a text without its surrounding blanks.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/controls/listview.h"
#include "platform/window/types.h"

// The list and the reply line of the trader limit details window `w`.
platform::ListView DetailsList(platform::Hwnd w);
void DetailsReply(platform::Hwnd w, std::string_view text);
// The details list emptied and filled again with `count` callback rows.
void RelistDetails(platform::Hwnd w, int count);

bool BoxTicked(platform::Hwnd w, int id);
void BeepTimes(int n);
// A password edit's text (at most 11 characters); the read buffer is wiped.
std::string ReadSecretText(platform::Hwnd w, int id);
// `s` without its leading and trailing white space.
std::string TrimSpaces(std::string s);
