// The older host's 6A7A confirmations for the sample custodian (member
// 1001's trader 155, user category 5): its error codes (1192, with the
// comment codes), the download (21601: the reply, pages of five, the end
// 21602 with the total), the confirmations (21605: accepted, or refused or
// left unanswered by script) and the add requests (21504, accepted).
//
// The records: six against the custodian, from members 1002 and 1003, 'B'
// and 'H' deliveries, buys and sells, a block deal (70003) and one scrip
// the master lacks (70004).
//
// Run-time commands ("zub custodial ..." or "custodial ..."):
//   custodial refuse-download TEXT   the next download is refused with TEXT
//   custodial total-off N            the next end's total is N away
//   custodial more N                 N records more (by 70101 on), up to 40000
//   custodial update-in-download CTID QTY   the next download carries, after
//                                    its first page, an update (21603) of CTID
//   custodial update CTID QTY        an update (21603) of CTID pushed now
//   custodial refuse CTID TEXT       a confirmation of CTID is refused with TEXT
//   custodial silent CTID            a confirmation of CTID gets no answer
//
// The broker's side, one store with the custodian's: member 1001's three
// reported records (80001 and 80002 open, 80003 confirmed and made
// non-updatable), the download (21501: the reply, pages of five, the end
// 21502 with the total), the add (21504: the next number from 80101, the
// settlement number 245 when none is given, its date, the host codes and
// the ISIN; the custodian's download then has it too) and the change
// (21505), each answered with the 86-byte reply.
//   custodial refuse-next N TEXT     the next N broker requests are refused with TEXT
//   custodial broker-total-off N     the next broker end's total is N away
//   custodial push-update CTID FLAG UPDATABLE   the custodian's update (21503)
//                                    of a broker's record: confirmed flag, updatable (2: not)
//   custodial push-record CTID [FLAG]  a broker's record whole as 21603 (the
//                                    administrator's view), its confirmed flag set to FLAG first
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

inline constexpr const char* kCustodialAccepted = "6A7A Record Updated Successfully";

std::unique_ptr<OlderHostService> MakeOlderCustodialService();

}  // namespace testexchange
