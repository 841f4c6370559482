// The older host's delivery records of the member (50001): the answer (52
// bytes: status at +4, a refusal's text at +12), the records that match the
// query's scrip and settlement (0: any) in pages of fourteen (unsolicited
// 50001, 796 bytes) and the end (50002: the count at +4). The administrator's
// deliveries view and the clearing house's view ask the same.
//
// The clearing house's SD/EP trade entry (5001, 32 bytes) lands in the same
// records: accepted with the next transaction id (52-byte answer: status at
// +4, the id at +8, a text at +12), the record then listed by 50001 with the
// id as its first extra number and the entering session's member.
//
// Run-time commands: "delivery SCRIP SETTLEMENT QTY CLIENT" seeds a record;
// "deliveries-short" makes the next end count one record more than sent;
// "deliveries-refuse STATUS TEXT" refuses the next query;
// "clearing-refuse SCRIP TEXT" refuses the next 5001 of that scrip code
// with the text (status 1); "clearing-silent" leaves the next 5001 unanswered.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderDeliveriesService();

}  // namespace testexchange
