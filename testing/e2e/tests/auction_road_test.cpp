// The auction road: the real Zelm and Gaqd of a staged installation, the
// test exchange with its NARVPlus and auction hosts, and the fake workstation
// of testing/peers in kdp's place (kdp's auction windows are another
// subsystem's). The sample trader logs on, connects to the auction host
// (10018), downloads its scrip master (10011: 30 records in three pages of
// 14, and the end record 10012), has an offer whose client id holds '~'
// refused with 889 without the host seeing it, and asks a market picture
// (2222). An offer whose client id holds a line end is refused the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ipc/version_check.h"
#include "platform/kernel/process.h"
#include "protocol/byte_reader.h"
#include "road_run.h"
#include "testing/peers/fake_workstation.h"
#include "testing/support/child_process.h"
#include "testing/support/companion_road.h"

namespace auction_road {
namespace {

namespace fs = std::filesystem;
using testpeers::FakeWorkstation;

int32_t Word(const std::vector<uint8_t>& m, size_t at) {
  return at + 4 <= m.size() ? static_cast<int32_t>(protocol::LoadLe32(m.data() + at)) : 0;
}
int16_t Half(const std::vector<uint8_t>& m, size_t at) {
  return at + 2 <= m.size() ? static_cast<int16_t>(protocol::LoadLe16(m.data() + at)) : 0;
}
std::string Text(const std::vector<uint8_t>& m, size_t at, size_t width) {
  std::string s;
  for (size_t i = at; i < at + width && i < m.size() && m[i]; ++i) s += char(m[i]);
  return s;
}
std::vector<uint8_t> Body(int32_t code, size_t length) {
  std::vector<uint8_t> b(length, 0);
  protocol::StoreLe32(b.data(), static_cast<uint32_t>(code));
  return b;
}

// The reply records (1130) received so far whose code is `code`.
std::vector<std::vector<uint8_t>> Replies(const FakeWorkstation& w, int32_t code) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& m : w.Messages()) {
    if (!m.record.empty() && Word(m.record, 0) == code) out.push_back(m.record);
  }
  return out;
}
std::vector<std::vector<uint8_t>> Unsolicited(const FakeWorkstation& w, int32_t code) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& m : w.Collected()) {
    if (Word(m, 0) == code) out.push_back(m);
  }
  return out;
}

KDP_CHILD_ROLE(AuctionRoad) {
  const char* folder = std::getenv("E2E_FOLDER");
  const char* ns = std::getenv("KDP_NAMESPACE");
  KDP_ROLE_CHECK(folder && ns, "E2E_FOLDER and KDP_NAMESPACE");
  e2e::RoadRun run(folder, ns);
  e2e::RoadOptions options;
  options.auctionHost = true;
  options.startKdp = false;
  options.derivatives = options.currency = false;
  const fs::path journal = fs::path(folder) / "map.journal";
  options.exchangeArguments = {"--map-journal", journal.string()};
  KDP_ROLE_CHECK(run.Start(options), run.Error());
  KDP_ROLE_CHECK(run.EnterStaged(), "staged folder");
  const auto wait = e2e::RoadWait();

  FakeWorkstation workstation;
  KDP_ROLE_CHECK(workstation.Start(), workstation.Error());
  const platform::StartOptions start = run.CompanionStart();
  platform::StartResult gaqd = platform::StartProgram("Gaqd", {"GQW"}, start);
  KDP_ROLE_CHECK(gaqd.Started(), gaqd.detail);
  // Whatever way the road ends, the companions end with it.
  platform::StartResult zelm;
  struct Ending {
    platform::StartResult& gaqd;
    platform::StartResult& zelm;
    ~Ending() {
      if (zelm.Started()) zelm.process.End(platform::EndMode::kAskThenKill);
      gaqd.process.End(platform::EndMode::kAskThenKill);
    }
  } ending{gaqd, zelm};
  KDP_ROLE_CHECK(e2e::WaitUntil([] { return testsupport::GaqPort() != "0"; }, wait), "the gateway wrote no GAQPort");
  zelm = platform::StartProgram("Sub Systems/Zelm", {}, start);
  KDP_ROLE_CHECK(zelm.Started(), zelm.detail);
  KDP_ROLE_CHECK(workstation.WaitForZelm(wait), "no Zelm window");
  KDP_ROLE_CHECK(workstation.VersionCheck() == ipc::kZelmVersion, "Zelm's version");
  KDP_ROLE_CHECK(workstation.ConnectRequest(1001, 101), "connect request");
  KDP_ROLE_CHECK(workstation.WaitForStatus(1, 0, wait), "the link to the gateway did not come up");

  auto waitFor = [&](int32_t code, size_t count) {
    return e2e::WaitUntil([&] { return Replies(workstation, code).size() >= count; }, wait);
  };

  // Log-on of the sample trader to the equity segment.
  std::vector<uint8_t> logon = Body(1131, 20);
  std::memcpy(logon.data() + 4, e2e::kSamplePassword, std::strlen(e2e::kSamplePassword));
  logon[15] = 'E';
  protocol::StoreLe32(logon.data() + 16, 101);
  KDP_ROLE_CHECK(workstation.SendHostRequest(logon) > 0, "log-on request");
  KDP_ROLE_CHECK(waitFor(1131, 1), "no log-on answer");
  KDP_ROLE_CHECK(Half(Replies(workstation, 1131)[0], 4) == 0, "log-on refused: " + Text(Replies(workstation, 1131)[0], 16, 40));

  // The auction connect: the gateway connects, logs on to the auction host and answers.
  KDP_ROLE_CHECK(workstation.SendHostRequest(Body(10018, 8)) > 0, "10018");
  KDP_ROLE_CHECK(waitFor(10018, 1), "no auction connect answer");
  const std::vector<uint8_t> connected = Replies(workstation, 10018)[0];
  KDP_ROLE_CHECK(Half(connected, 8) == 0 && Text(connected, 12, 40) == "Auction Login Successful",
                "auction log-on: " + std::to_string(Half(connected, 8)) + " " + Text(connected, 12, 40));

  // The scrip master: its answer, three pages, the end record.
  std::vector<uint8_t> master = Body(10011, 8);
  KDP_ROLE_CHECK(workstation.SendHostRequest(master) > 0, "10011");
  KDP_ROLE_CHECK(waitFor(10011, 1), "no scrip master answer");
  KDP_ROLE_CHECK(e2e::WaitUntil([&] { return !Unsolicited(workstation, 10012).empty(); }, wait), "no 10012");
  const auto pages = Unsolicited(workstation, 10011);
  KDP_ROLE_CHECK(pages.size() == 3, "pages: " + std::to_string(pages.size()));
  // Each page's head counts the entries on it (the workstation reads no more than 14).
  KDP_ROLE_CHECK(Word(pages[0], 4) == 14 && Word(pages[2], 4) == 2, "page heads count 14 and 2 records");
  const std::vector<uint8_t> end = Unsolicited(workstation, 10012)[0];
  KDP_ROLE_CHECK(Word(end, 4) == 1001 && Word(end, 8) == 101 && Word(end, 16) == 30,
                "10012: " + std::to_string(Word(end, 16)) + " records");

  // An offer whose client id holds '~': refused with 889, never sent to the host.
  std::vector<uint8_t> offer = Body(10001, 49);
  protocol::StoreLe32(offer.data() + 4, 500100);
  protocol::StoreLe32(offer.data() + 12, 100);
  protocol::StoreLe32(offer.data() + 16, 10500);
  std::memcpy(offer.data() + 24, "CLI~ENT", 7);
  std::memcpy(offer.data() + 36, "A000012", 7);
  KDP_ROLE_CHECK(workstation.SendHostRequest(offer) > 0, "10001");
  KDP_ROLE_CHECK(waitFor(10001, 1), "no offer refusal");
  const std::vector<uint8_t> refused = Replies(workstation, 10001)[0];
  KDP_ROLE_CHECK(Half(refused, 8) == 889 && Text(refused, 20, 80) == "Invalid character in Client ID",
                "offer: " + std::to_string(Half(refused, 8)));

  // A client id holding a line end would start a second line to the host:
  // refused the same way.
  std::memcpy(offer.data() + 24, "CLI\nENT", 7);
  KDP_ROLE_CHECK(workstation.SendHostRequest(offer) > 0, "10001 with a line end");
  KDP_ROLE_CHECK(waitFor(10001, 2), "no refusal of the offer with a line end");
  const std::vector<uint8_t> broken = Replies(workstation, 10001)[1];
  KDP_ROLE_CHECK(Half(broken, 8) == 889 && Text(broken, 20, 80) == "Invalid character in Client ID",
                "offer with a line end: " + std::to_string(Half(broken, 8)));

  // A market picture of a scrip on auction.
  std::vector<uint8_t> picture = Body(2222, 16);
  protocol::StoreLe16(picture.data() + 4, 12);
  protocol::StoreLe32(picture.data() + 8, 500100);
  KDP_ROLE_CHECK(workstation.SendHostRequest(picture) > 0, "2222");
  KDP_ROLE_CHECK(waitFor(2222, 1), "no market picture");
  const std::vector<uint8_t> shown = Replies(workstation, 2222)[0];
  KDP_ROLE_CHECK(Half(shown, 6) == 1 && Word(shown, 48) == 500100, "market picture: " + Text(shown, 8, 40));

  // The auction host's journal: log-on, scrip master, market picture; no offer.
  const std::string lines = e2e::ReadText(journal);
  KDP_ROLE_CHECK(lines.rfind("10000|101||1001|1.01|", 0) == 0, lines);
  KDP_ROLE_CHECK(lines.find("\n10011|0|00000077|") != std::string::npos, lines);
  KDP_ROLE_CHECK(lines.find("\n2222|12|0|500100|") != std::string::npos, lines);
  KDP_ROLE_CHECK(lines.find("10001|") == std::string::npos && lines.find("ENT|") == std::string::npos, lines);
  KDP_ROLE_CHECK(workstation.DestroyZelm(), "WM_DESTROY to Zelm");
  KDP_ROLE_CHECK(zelm.process.Wait(wait), "Zelm did not end");
  KDP_ROLE_CHECK(gaqd.process.End(platform::EndMode::kAskThenKill), "the gateway did not end");
  workstation.Stop();
  run.Stop();
  return 0;
}

TEST(AuctionRoad, LogOnScripMasterRefusedOfferAndMarketPicture) {
  EXPECT_EQ(e2e::RunRoad("AuctionRoad", std::chrono::seconds(110)), 0);
}

}  // namespace
}  // namespace auction_road
