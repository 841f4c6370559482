// What the gateway's tests share: a temporary installation folder that is
// also the current folder, the built-in definitions loaded from the files the
// writer makes, workstation frames, and host links that record what the
// workstation side asked of them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gaqd/app/gateway.h"
#include "gaqd/messages/message_catalog.h"
#include "gaqd/slots/host_links.h"
#include "protocol/byte_reader.h"

namespace gaqdtest {

// The signed 16-bit word at `at` of a workstation frame.
inline int16_t Half(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<int16_t>(protocol::LoadLe16(f.data() + at));
}

// A fresh folder for the test, made the current folder (the installation
// folder) for the test's life.
class TempInstallation {
 public:
  TempInstallation() {
    char pattern[] = "/tmp/gaqd_test_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root_ = made ? made : "/tmp";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  ~TempInstallation() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& Root() const { return root_; }
  void Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

inline std::string ContractsCsv(const std::string& firstColumn) {
  std::string header = "COL";
  std::string line = firstColumn;
  for (int i = 1; i < 30; ++i) {
    header += ",COL";
    line += ",0";
  }
  return header + "\n" + line + "\n";
}

// A whole installation for the gateway: its definition files, the site and
// user files, and the contract masters.
inline void StageInstallation(const TempInstallation& install) {
  std::string error;
  ASSERT_TRUE(WriteDefinitionFiles(BuiltInMessageCatalog(), install.Root(), error)) << error;
  install.Write("Narv.ini", "[RSC]\nPrimary=0\nGAQPort=0\n");
  install.Write("PROFILE/KDP.INI", "[RSC]\nTermId=BBC\n");
  install.Write("Master files/EQD_CO150324.csv", ContractsCsv("900001"));
  install.Write("Master files/EQD_SPD_CO150324.csv", ContractsCsv("0"));
  install.Write("Master files/VFX_CO150324.csv", ContractsCsv("500"));
  install.Write("Master files/VFX_SPD_CO150324.csv", ContractsCsv("0"));
}

inline DefinitionFileTexts BuiltInTexts() {
  DefinitionFileTexts texts;
  std::string error;
  EXPECT_TRUE(WriteDefinitionTexts(BuiltInMessageCatalog(), texts, error)) << error;
  return texts;
}

inline void LoadBuiltIn(DefinitionSet& set) {
  const DefinitionFileTexts texts = BuiltInTexts();
  const IntegrityValues& sums = BuiltInIntegrity();
  DefinitionFailure failure;
  set = DefinitionSet{};
  ASSERT_TRUE(ReadMessageList(texts.gaqMsg, sums.gaqMsg, set.table, failure)) << failure.text;
  ASSERT_TRUE(ReadDefinitionFile(texts.gaqDat, 'I', sums.gaqDat, set, failure)) << failure.text;
  ASSERT_TRUE(ReadDefinitionFile(texts.umsDat, 'U', sums.umsDat, set, failure)) << failure.text;
  ASSERT_TRUE(CheckCatalogCount(set, failure)) << failure.text;
}

// A workstation frame: header {channel, body length} and the body.
inline std::vector<uint8_t> Frame(int32_t channel, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(8 + body.size());
  protocol::StoreLe32(f.data(), static_cast<uint32_t>(channel));
  protocol::StoreLe32(f.data() + 4, static_cast<uint32_t>(body.size()));
  if (!body.empty()) std::memcpy(f.data() + 8, body.data(), body.size());
  return f;
}
// A body of `length` bytes beginning with `code`.
inline std::vector<uint8_t> Body(int32_t code, size_t length) {
  std::vector<uint8_t> b(length, 0);
  uint8_t word[4];
  protocol::StoreLe32(word, static_cast<uint32_t>(code));
  std::memcpy(b.data(), word, std::min<size_t>(4, length));
  return b;
}
inline void PutI32(std::vector<uint8_t>& body, size_t offset, int32_t v) {
  protocol::StoreLe32(body.data() + offset, static_cast<uint32_t>(v));
}
inline void PutI16(std::vector<uint8_t>& body, size_t offset, int16_t v) {
  protocol::StoreLe16(body.data() + offset, static_cast<uint16_t>(v));
}
// The log-on (1131) or log-off (1132) request.
inline std::vector<uint8_t> LogonBody(int32_t code, const char* password, char segment, int32_t traderId) {
  std::vector<uint8_t> b = Body(code, 20);
  std::memcpy(b.data() + 4, password, std::min<size_t>(10, std::strlen(password)));
  b[15] = static_cast<uint8_t>(segment);
  PutI32(b, 16, traderId);
  return b;
}

inline const char* SegmentName(Segment s) {
  switch (s) {
    case Segment::kEquity: return "eq";
    case Segment::kDerivative: return "der";
    case Segment::kCurrency: return "cur";
  }
  return "?";
}

// Records every call as one line of text.
class RecordingHostLinks : public HostLinks {
 public:
  std::vector<std::string> calls;
  int SendToQEL(TraderSlot&, Segment s, int32_t flag, int32_t id, int32_t subKey) override {
    calls.push_back(std::string("SendToQEL ") + SegmentName(s) + " " + std::to_string(flag) + " " +
                    std::to_string(id) + " " + std::to_string(subKey));
    return 1;
  }
  void SendToZUB(TraderSlot&, int32_t length) override { calls.push_back("SendToZUB " + std::to_string(length)); }
  void ConnectToQEL(TraderSlot&, Segment s) override { calls.push_back(std::string("ConnectToQEL ") + SegmentName(s)); }
  void ConnectToZUB(TraderSlot& slot) override {
    calls.push_back("ConnectToZUB");
    slot.gateway().CHKZUBFLAG = 0;
    slot.AcceptIntoSlot();
  }
  void ConnectToMAP(TraderSlot&) override { calls.push_back("ConnectToMAP"); }
  void AuctionRequest(TraderSlot&, int32_t code, int entry, int32_t length) override {
    calls.push_back("AuctionRequest " + std::to_string(code) + " " + std::to_string(entry) + " " +
                    std::to_string(length));
  }
  void SendAuctionLoginReply(TraderSlot&, int32_t code, const char* text, int32_t status, int32_t channel) override {
    calls.push_back("SendAuctionLoginReply " + std::to_string(code) + " " + text + " " + std::to_string(status) + " " +
                    std::to_string(channel));
  }
  void SendOrderNotConnected(TraderSlot&, Segment s) override {
    calls.push_back(std::string("SendOrderNotConnected ") + SegmentName(s));
  }
  void SendMDINotConnected(TraderSlot&, Segment s) override {
    calls.push_back(std::string("SendMDINotConnected ") + SegmentName(s));
  }
  void SendPasswordReset(TraderSlot&, Segment s) override {
    calls.push_back(std::string("SendPasswordReset ") + SegmentName(s));
  }
  void NotifyZubLinkDrop(TraderSlot&, int error) override { calls.push_back("NotifyZubLinkDrop " + std::to_string(error)); }
  void OnReceive(TraderSlot&, Sock&) override { calls.push_back("OnReceive"); }
  void OnConnect(TraderSlot&, Sock&, int) override { calls.push_back("OnConnect"); }
  void SendHeartbeats(TraderSlot& slot) override { calls.push_back("SendHeartbeats " + std::to_string(slot.traderId)); }
};

// A gateway with the built-in definitions and slot 1 holding a workstation
// whose link is in memory: what the gateway sends is collected in `sent`,
// what the workstation sends is fed with Feed().
class LinkFixture {
 public:
  explicit LinkFixture(bool recordHosts = true) {
    LoadBuiltIn(gateway.definitions);
    if (recordHosts) {
      auto recorder = std::make_unique<RecordingHostLinks>();
      hosts = recorder.get();
      gateway.hosts = std::move(recorder);
    }
    TraderSlot& s = slot();
    s.slotIndex = 1;
    s.Logged = 1;
    s.dozLink.sendHook = [this](std::span<const uint8_t> m) {
      sent.emplace_back(m.begin(), m.end());
      return 0;
    };
    s.dozLink.receiveHook = [this](void* buffer, int length) {
      if (incoming.empty()) {
        platform::SetLastSocketError(platform::WSAEWOULDBLOCK);
        return platform::SOCKET_ERROR;
      }
      const int n = std::min<int>(length, static_cast<int>(incoming.front().size()));
      std::memcpy(buffer, incoming.front().data(), size_t(n));
      incoming.front().erase(incoming.front().begin(), incoming.front().begin() + n);
      if (incoming.front().empty()) incoming.erase(incoming.begin());
      return n;
    };
    EXPECT_TRUE(s.AcceptIntoSlot());
  }
  TraderSlot& slot() { return gateway.slots[1]; }

  // Each chunk arrives as one segment; the gateway reads as the socket lets it
  // (one receive per segment) until everything fed has been read and every
  // whole frame taken.
  void Feed(const std::vector<std::vector<uint8_t>>& chunks) {
    for (const auto& c : chunks) incoming.push_back(c);
    for (int guard = 0; guard < 10000 && slot().InUse(); ++guard) {
      if (!slot().GetfromT(0) && incoming.empty()) break;
    }
  }
  void Send(const std::vector<uint8_t>& frame) { Feed({frame}); }

  Gateway gateway;
  RecordingHostLinks* hosts = nullptr;
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::vector<uint8_t>> incoming;
};

inline int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return offset + 4 <= bytes.size() ? static_cast<int32_t>(protocol::LoadLe32(bytes.data() + offset)) : 0;
}
inline std::string TextAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  std::string s;
  for (size_t i = offset; i < offset + width && i < bytes.size() && bytes[i]; ++i) s += char(bytes[i]);
  return s;
}

}  // namespace gaqdtest
