// The run-time command of the members' capital notices:
//   capital SEG UTIL MODE DIRECTION KIND
// sends the capital utilisation notice to the segment's sessions: 10048 to
// an administrator's (trader 0 or 200), 10049 to a trader's. UTIL is in
// hundredths of a per cent (8500 = 85.00 %); MODE 0 no change, 1 now in risk
// reduction mode, 2 now out of it; DIRECTION 0 increased, 1 reduced; KIND 0
// the clearing member's own figure, 1 its first trading member's (the
// member id + 1, 1002 for the sample member 1001).
#include <cstdio>
#include <string>

#include "testing/exchange/narvplus/exchange_commands.h"
#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

namespace {
constexpr int32_t kNotSet = INT32_MIN;  // the figure that makes the notice a capital information one
}  // namespace

int HostEngine::SendCapitalNotice(HostSegment segment, int32_t utilisation, int mode, int direction, int kind,
                                  Effects& effects) {
  int told = 0;
  for (const auto& [id, s] : sessions_) {
    if (s.connectionGateway || !s.loggedOn || s.segment != segment) continue;
    const int32_t member = int32_t((s.userKey / 100000) % 100000);
    const int32_t trader = int32_t(s.userKey % 100000);
    const bool admin = trader == 0 || trader == 200;
    char code[8];
    std::snprintf(code, sizeof code, "%05d", int(member + (kind == 1 ? 1 : 0)));
    char text[64];
    std::snprintf(text, sizeof text, "Capital utilisation %d.%02d%%", int(utilisation / 100), int(utilisation % 100));
    HostMessageValues notice;
    notice.templateId = admin ? 10048 : 10049;
    notice.fields.Set("SendingTime", NowNs());
    notice.fields.Set("TransactTime", NowNs());
    notice.fields.Set(admin ? "Value72" : "Value48", utilisation);
    notice.fields.Set(admin ? "Value76" : "Value52", kNotSet);
    notice.fields.Set(admin ? "Flag84" : "Flag60", mode);
    notice.fields.Set("Direction", direction == 0 ? 0 : 1);
    notice.fields.SetText("ClientText", code);
    notice.fields.Set("VarTextLen", int64_t(std::string(text).size()));
    notice.fields.SetText("VarText", text);
    Send(id, notice, effects);
    ++told;
  }
  return told;
}

std::string ExchangeCommands::Capital(const ControlWords& w) {
  const std::optional<HostSegment> segment = ParseHostSegment(w[0]);
  int64_t utilisation = 0, mode = 0, direction = 0, kind = 0;
  if (!segment || !ParseControlNumber(w[1], 0, 100000, utilisation) || !ParseControlNumber(w[2], 0, 2, mode) ||
      !ParseControlNumber(w[3], 0, 1, direction) || !ParseControlNumber(w[4], 0, 1, kind))
    return "error usage: capital SEG UTIL MODE DIRECTION KIND (SEG EQ, DER or CUR; UTIL hundredths of a per cent; "
           "MODE 0, 1 or 2; DIRECTION 0 or 1; KIND 0 or 1)";
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const int told = engine.SendCapitalNotice(*segment, int32_t(utilisation), int(mode), int(direction), int(kind), effects);
    answer = "ok capital notice to " + std::to_string(told) + " " + HostSegmentName(*segment) + " session" +
             (told == 1 ? "" : "s");
  });
  return ran ? answer : "error the host is not running";
}

}  // namespace testexchange
