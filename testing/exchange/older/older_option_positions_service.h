// The older host's option positions of a trader (51501): the 52-byte answer,
// the positions in pages of five (unsolicited 51501, 212 bytes) and the end
// 51502 with their count; and the exercise or withdrawal of one (5002, the
// 52-byte answer: status 0 "Exercise Accepted" / "Withdraw Accepted", or a
// scripted refusal). An accepted exercise moves the quantity to the
// position's exercised quantity (a withdrawal back), so the next download
// shows it.
//
// Run-time commands: "option-position TRADER CLIENT SCRIP BUY SELL EXERCISED
// PRICE [TYPE]" seeds a position (price in hundredths, client type code 30
// unless given); "option-exercise-refuse CLIENT TEXT" refuses the next
// exercise of the client with status 1 and the text; "option-positions-short"
// makes the next end count one more than sent; "option-positions-refuse TEXT"
// refuses the next download.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderOptionPositionsService();

}  // namespace testexchange
