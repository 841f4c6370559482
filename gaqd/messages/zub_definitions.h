// The older host's (ZUB) field lists in the catalog. The host's layout of a
// message is the workstation's layout with its numbers big-endian, behind
// the host code (the message's first word); only the registration (codes 0
// and 7) is cut to its code and member id, so that packet 1's marker and
// half follow at +20 and +21. List two turns the workstation's request into
// the host's, list one the host's reply (read from its code on) into the
// workstation's message.
#pragma once

#include <string>
#include <vector>

#include "gaqd/messages/definition_writer.h"

// Fills the lists of the catalog's older-host records and adds the formats
// of the host's unsolicited messages.
void AttachZubLists(MessageCatalog& catalog);

// One field of an older-host layout: its kind ('L' 32-bit, 'S' 16-bit, 'I'
// 64-bit, 'C' text, 'F' bytes copied as they are), offset and width.
struct ZubLayoutField {
  char type;
  int16_t offset;
  int16_t width;
  const char* name;
};

// The layout of a host code in the given direction (false: request, true:
// reply or unsolicited message); empty when the older host has none. The
// test exchange's codec reads these.
const std::vector<ZubLayoutField>& ZubLayout(int32_t code, bool reply);
// The layout of the host's unsolicited message (key 0) of a code: its own
// notice layout (a code that is also a request, as 20010's book pages), or
// the reply layout of a code the gateway never sends; empty otherwise.
const std::vector<ZubLayoutField>& ZubNoticeLayout(int32_t code);
// The codes the older host knows, each with a request or reply layout.
std::vector<int32_t> ZubCodes();
