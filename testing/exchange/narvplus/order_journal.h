// The test exchange's order journal: one line per order message the host
// received and answered, for tests of whole programs to read what an order
// arrived as. A line is the request, the values it carried and, after "->",
// the host's first answer:
//
//   add EQ scrip=500101 side=B type=2 price=101.25 qty=100 shown=100 client=CL01
//       account=30 tif=7 protection=0 word=655365 -> 10101 status=0 order=1100000000001
//
// (one line). The request is "add", "modify" or "cancel" with the segment;
// price is in rupees ("none" for a market order), four decimals for the
// currency segment; modify adds entered=N and order=ID of the order changed,
// cancel order=ID; protection is the host's market protection as it came
// (percent x 10^8: 2.50 % reads 250000000);
// word is the workstation's order word (its order index in the low half). An
// execution response adds filled=N (what the order traded on entry, as far as
// its first fragment tells). An error answer reads "-> 10010 error=CODE", no answer "-> none". Texts lose
// their blanks (written as '_'), so every value is one word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gaqd/messages/host_message_codec.h"

namespace testexchange {

// The line of `request` (an order add, modify or cancel of its template)
// answered by `answer` (nullptr: none); `priceScale` is the host's price
// units per workstation rate unit (hundredths; ten-thousandths for currency:
// a scale of 10000).
std::string OrderJournalLine(const char* segment, const HostMessageValues& request, const HostMessageValues* answer,
                             int64_t priceScale);

// The answer's fields a line reads: the answer decoded with these alone
// (HostMessageCodec::DecodeNamed) makes the same line as the whole answer.
inline constexpr std::string_view kOrderJournalAnswerFields[] = {"SessionRejectReason", "TransactionStatus", "CumQty",
                                                                 "OrderID"};

}  // namespace testexchange
