// The older host's demat break-up of the broker's settlement (1301 net
// positions, 1302 details, 1307 the change of one scrip). 1301 and 1302 are
// answered (92 bytes: status at +4, a text at +12), then the net positions
// come in unsolicited pages of 39 (1301, 792 bytes) closed by 1305, the ISIN
// details in pages of 14 (1302, 796 bytes) closed by 1306; 1307 is accepted
// (its quantities become the scrip's details) or refused by script.
//
// The store: 500102 whose details net (delivery 300 against 400 delivered and
// 100 received), 500103 whose netting fails (delivery 200, details 100),
// 500104 with ten ISIN codes (more than one 1307 carries).
//
// Run-time commands: "demat refuse SCRIP TEXT" refuses the next 1307 of the
// scrip; "demat unknown-code CODE" adds a scrip the scrip master lacks;
// "demat details-short" makes the next 1306 count one detail more than sent.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderDematService();

}  // namespace testexchange
