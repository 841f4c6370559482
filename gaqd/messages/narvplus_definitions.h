// The field lists of the NARVPlus messages in the catalog: list two (the
// workstation request to the host request) for every request the gateway
// sends, list one (the host reply to the workstation message) for the replies
// the definition-driven path converts. Each list-two row names the host field
// it fills and takes its width from the host layout; each list-one row that
// reads the host names the host field it reads and takes its offset from it.
#pragma once

#include <string>

#include "gaqd/messages/definition_writer.h"

// Fills the lists of the catalog's NARVPlus records (codes host id + 20000,
// and -1111 for the order error reply).
void AttachNarvPlusLists(MessageCatalog& catalog);

// Checks a list two against the host layout of `templateId`: its rows,
// placed one after the other from offset 6 (kind 'M' rows take no room),
// must fall on the host fields they name and cover the message. Empty when
// it agrees, else what disagrees.
std::string CheckListTwoAgainstLayout(const CatalogMessage& message, uint16_t templateId);
