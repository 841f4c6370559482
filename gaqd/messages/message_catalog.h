// The one description of the gateway's messages: the message list in the order
// of the built-in table, with each message's letters, host message id, class
// numbers and field lists, and the unsolicited-message formats. The
// installation's "GAQMsg.txt", "gaq.dat" and "ums.dat" are written from it
// (tools/write_definitions), the gateway's built-in integrity values are
// computed from it, and the test exchange builds its codecs from it, so none
// of them can drift from the others.
//
// Host message ids and field lists are site data: a message whose host id is 0
// has no NARVPlus mapping, and a record with empty lists converts nothing.
#pragma once

#include "gaqd/messages/definition_writer.h"

const MessageCatalog& BuiltInMessageCatalog();

// The sums of the files the writer makes of the built-in catalog: the values
// the loader checks the installation's files against.
const IntegrityValues& BuiltInIntegrity();
