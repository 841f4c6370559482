/*
 * Checks the gateway's logging at two levels. The first tests work in memory: they build single
 * records, mask passwords in message buffers and format times shifted by the host's offset,
 * comparing exact bytes and text. The fixture tests then drive GatewayLogs inside a temporary
 * installation folder and read names, sizes and contents back from disk. There the clock is the
 * fixture's `now`, which a test changes between calls to steer time stamps and file names. Each of
 * these tests opens the file handles before it logs anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gaqd/app/gateway_logs.h"
#include "gaqd/app/log_time.h"
#include "gaqd_test_support.h"

namespace {

// The default date is the one spelled out in the folder and file names below (20240315, 032024),
// so those expectations depend on it.
ExchangeDateTime At(int h, int m, int s, int ms, int day = 15, int month = 3, int year = 2024) {
  ExchangeDateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = h;
  t.minute = m;
  t.second = s;
  t.millisecond = ms;
  return t;
}

TEST(GaqdLogRecords, RequestAndResponseRecordsAreByteExact) {
  // A request of 20 body bytes: 29 + 28 + 4 bytes, the XOR over seven words.
  std::vector<uint8_t> frame = gaqdtest::Frame(2, gaqdtest::Body(1134, 20));
  // The first 12 bytes keep the 8-byte head and the message code; the rest get their own index as
  // value, so a byte copied to the wrong place shows in the comparison.
  for (size_t i = 12; i < frame.size(); ++i) frame[i] = uint8_t(i);
  const std::string timeText = FormatLogTime(At(9, 5, 7, 42), {}, 17).longText;
  ASSERT_EQ(timeText, " 9: 5: 7: 42:     17");
  // The 29 bytes before the frame are '#', a kind byte, a four-byte number, the 20-character time
  // and the three-character tag: 1 + 1 + 4 + 20 + 3. The XOR word follows the frame, at 29 + 28 =
  // 57.
  const std::vector<uint8_t> r = BuildLogRecord(kRecordRequest, 5123, timeText, 2, frame, false);
  ASSERT_EQ(r.size(), 61u);
  EXPECT_EQ(r[0], '#');
  EXPECT_EQ(r[1], 203);
  EXPECT_EQ(gaqdtest::WordAt(r, 2), 5123);
  EXPECT_EQ(std::string(r.begin() + 6, r.begin() + 26), timeText);
  EXPECT_EQ(std::string(r.begin() + 26, r.begin() + 29), "  2");
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), r.begin() + 29));
  uint32_t x = 0;
  for (size_t w = 0; w < 7; ++w) x ^= protocol::LoadLe32(frame.data() + 4 * w);
  EXPECT_EQ(uint32_t(gaqdtest::WordAt(r, 57)), x);

  // A response of 10 bytes: 43 bytes, the XOR over two words.
  const std::vector<uint8_t> ten = {1, 0, 0, 0, 2, 0, 0, 0, 9, 9};
  const std::vector<uint8_t> resp = BuildLogRecord(kRecordLoggedOnResponse, 1, timeText, -98, ten, false);
  ASSERT_EQ(resp.size(), 43u);
  EXPECT_EQ(std::string(resp.begin() + 26, resp.begin() + 29), "-98");
  // The words are 1 and 2, and 1 XOR 2 = 3. The two trailing 9s do not fill a word and stay out of
  // the sum, though they are still stored; the sum therefore sits at 29 + 10 = 39.
  EXPECT_EQ(gaqdtest::WordAt(resp, 39), 3);

  // Tags are right-aligned in three characters; those that would not fit
  // stay inside them.
  for (const auto& [tag, text] : std::vector<std::pair<int32_t, std::string>>{
           {12345, "999"}, {999, "999"}, {45, " 45"}, {0, "  0"}, {-7, " -7"}, {-99, "-99"}, {-1000, "-99"}}) {
    const std::vector<uint8_t> shown = BuildLogRecord(kRecordPlain, 0, timeText, tag, ten, false);
    EXPECT_EQ(std::string(shown.begin() + 26, shown.begin() + 29), text) << tag;
  }
  // A message shorter than a word gives its bytes as one zero-padded word.
  EXPECT_EQ(XorOfWords(std::vector<uint8_t>{7, 1}, 0), 0x0107);
}

TEST(GaqdLogRecords, PasswordsAreMasked) {
  std::vector<uint8_t> logon = gaqdtest::Frame(1, gaqdtest::LogonBody(1131, "Secret99", 'E', 42));
  MaskPasswords(logon, LogLayout::kWorkstationFrame);
  // The eight-letter password reads back as ten stars, so the log does not give away its length.
  EXPECT_EQ(gaqdtest::TextAt(logon, 12, 11), "**********");
  EXPECT_EQ(logon[12 + 10], 0);
  // The password field covers body bytes 4 to 14. Byte 15 and the word at 16 are its nearest
  // neighbours and show that masking stops at the field's end.
  EXPECT_EQ(logon[8 + 15], 'E');
  EXPECT_EQ(gaqdtest::WordAt(logon, 8 + 16), 42);

  // A body layout has no 8-byte head, so its offsets start at the code: the old password is at 4
  // and the new one at 15, right behind the first 11-byte field.
  std::vector<uint8_t> change = gaqdtest::Body(1134, 30);
  std::memcpy(change.data() + 4, "old", 3);
  std::memcpy(change.data() + 15, "newpass", 7);
  MaskPasswords(change, LogLayout::kWorkstationBody);
  EXPECT_EQ(gaqdtest::TextAt(change, 4, 11), "**********");
  EXPECT_EQ(gaqdtest::TextAt(change, 15, 11), "**********");

  std::vector<uint8_t> reset = gaqdtest::Body(1135, 23);
  std::memcpy(reset.data() + 8, "brandnew", 8);
  MaskPasswords(reset, LogLayout::kWorkstationBody);
  EXPECT_EQ(gaqdtest::TextAt(reset, 8, 12), "********");

  // The host's password change and reset (10044, logged as 30044).
  std::vector<uint8_t> host(96, 0);
  // The layout alone does not choose the fields; the host message's code, a 16-bit value at offset
  // 4, does.
  protocol::StoreLe16(host.data() + 4, 30044);
  std::memcpy(host.data() + 32, "PriorWord", 9);
  std::memcpy(host.data() + 64, "fresh", 5);
  MaskPasswords(host, LogLayout::kHostMessage);
  // Nine letters read back as eight stars and the five of "fresh" as ten: the number of stars
  // belongs to the field, not to the password, and the ninth letter must not survive behind them.
  EXPECT_EQ(gaqdtest::TextAt(host, 32, 10), "********");
  EXPECT_EQ(gaqdtest::TextAt(host, 64, 11), "**********");

  // A frame cut short is masked only as far as it goes.
  std::vector<uint8_t> cut(logon.begin(), logon.begin() + 14);
  std::memcpy(cut.data() + 12, "ab", 2);
  // The cut frame holds 14 bytes and the field starts at 12, so only two of its bytes exist;
  // writing the full mask would run past the vector.
  MaskPasswords(cut, LogLayout::kWorkstationFrame);
  EXPECT_EQ(cut[12], '*');
  EXPECT_EQ(cut[13], '*');
}

TEST(GaqdLogTime, OffsetsAreCarriedAcrossEveryPart) {
  struct Case {
    ExchangeDateTime local;
    int hostH, hostM, hostS, hostMs;
    ExchangeDateTime then;  // a later local time
    const char* expected;   // the clock text at `then`
  };
  const Case cases[] = {
      // The host a second behind.
      {At(10, 0, 0, 0), 9, 59, 59, 0, At(10, 0, 0, 500), "09:59:59:500"},
      // A millisecond behind, across the hour.
      {At(11, 0, 0, 0), 10, 59, 59, 999, At(11, 0, 0, 0), "10:59:59:999"},
      // Ahead across midnight.
      {At(23, 59, 30, 0), 0, 0, 30, 0, At(23, 59, 50, 0), "00:00:50:000"},
      // Behind across midnight.
      {At(0, 0, 10, 0), 23, 59, 50, 0, At(0, 0, 5, 0), "23:59:45:000"},
  };
  for (const Case& c : cases) {
    // The offset is host time minus local time, and formatting adds it to another local time,
    // wrapping at 24 hours. In the third case the host is one minute ahead, so 23:59:50 becomes
    // 00:00:50.
    const HostTimeOffset offset = OffsetFromHostTime(c.hostH, c.hostM, c.hostS, c.hostMs, c.local);
    EXPECT_EQ(FormatLogTime(c.then, offset, 0).clockText, c.expected);
  }
  const HostTimeOffset behind = OffsetFromHostTime(9, 59, 59, 0, At(10, 0, 0, 0));
  // Subtracting part by part would give -1 hour, +59 minutes, +59 seconds. The parts are expected
  // in reduced form, a plain -1 second, which is also how the text log prints them.
  const OffsetParts p = PartsOf(behind);
  EXPECT_EQ(p.hours, 0);
  EXPECT_EQ(p.seconds, -1);
  // The sequence number keeps the long text at 20 characters.
  EXPECT_EQ(FormatLogTime(At(1, 2, 3, 4), {}, 123456789).longText.size(), 20u);
  EXPECT_EQ(FormatLogTime(At(1, 2, 3, 4), {}, -99).longText, " 1: 2: 3:  4:    -99");
}

// One formatter serves the whole walk because it keeps state from call to call. FormatLogTime,
// which is given everything afresh, supplies the expected texts.
TEST(GaqdLogTime, TheKeptSecondGivesTheTextsFormattingGives) {
  // A walk through seconds, milliseconds and sequence numbers of every width,
  // with and without a host offset, also back across midnight.
  const HostTimeOffset none{};
  // This offset is minus one millisecond, so one local second spans two host seconds: 00:00:00.000
  // becomes 23:59:59.999, while 00:00:00.009 becomes 00:00:00.008. A kept second chosen by local
  // time alone would give wrong text.
  const HostTimeOffset behind = OffsetFromHostTime(23, 59, 59, 999, At(0, 0, 0, 0));
  const int32_t sequences[] = {0, 7, -99, 123456789, -123456789, 9999999, -999999, 42};
  LogTimeFormatter formatter;
  int k = 0;
  for (const HostTimeOffset& offset : {none, behind}) {
    // The repeated 0 returns to the same second with the milliseconds falling from 999 to 0. The
    // 59 stands for 23:59:59, so the next offset's pass starts by going back across midnight.
    for (int second : {0, 0, 1, 59}) {
      for (int ms : {0, 9, 10, 99, 100, 999}) {
        const ExchangeDateTime t = At(second == 59 ? 23 : 0, second == 59 ? 59 : 0, second, ms);
        const int32_t sequence = sequences[size_t(k++) % std::size(sequences)];
        const LogTimeTexts want = FormatLogTime(t, offset, sequence);
        const LogTimeTexts got = formatter.Format(t, offset, sequence);
        EXPECT_EQ(got.longText, want.longText);
        EXPECT_EQ(got.clockText, want.clockText);
        EXPECT_EQ(got.hour * 3600000 + got.minute * 60000 + got.second * 1000 + got.millisecond,
                  want.hour * 3600000 + want.minute * 60000 + want.second * 1000 + want.millisecond);
        // The buffer has room for exactly the 20 characters and no terminator, which is why the
        // string below is built with an explicit length.
        char text[20];
        formatter.LongText(t, offset, sequence, text);
        EXPECT_EQ(std::string(text, sizeof text), want.longText);
      }
    }
  }
}

class GaqdLogFiles : public ::testing::Test {
 protected:
  // The callbacks hold `this`, so a GatewayLogs made from these options must not outlive the
  // fixture. Because `now` is read at each call, a test can move time after construction.
  GatewayLogs::Options Options(int64_t rotation = kLogRotationBytes) {
    GatewayLogs::Options o;
    o.programFolder = install.Root();
    o.rotationBytes = rotation;
    o.now = [this] { return now; };
    o.showBox = [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); };
    return o;
  }
  // Call it only once the dated folder exists, since iterating a missing directory throws.
  std::vector<std::string> Files(const std::string& tag) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(install.Root() / "LogFiles/GaqLog/20240315")) {
      const std::string n = e.path().filename().string();
      if (n.find(tag) != std::string::npos) names.push_back(n);
    }
    // Directory iteration has no guaranteed order.
    std::sort(names.begin(), names.end());
    return names;
  }
  gaqdtest::TempInstallation install;
  ExchangeDateTime now = At(9, 15, 0, 7);
  // Message boxes are collected as "caption|text" instead of being shown; a failed open can then
  // print the first one as its reason.
  std::vector<std::string> boxes;
};

TEST_F(GaqdLogFiles, OpensTheFilesUnderTheirNames) {
  GatewayLogs logs(Options());
  ContractLoadTimes times;
  times.derivativeStart = {9, 14, 59, 1};
  ASSERT_TRUE(logs.OpenFileHandles(times)) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_EQ(logs.IlogPath().filename(), "0000-ILOG-01-20240315-091500007.dat");
  EXPECT_EQ(logs.NlogPath().filename(), "0000-NLOG-01-20240315-091500007.dat");
  EXPECT_EQ(logs.MapLogPath().filename(), "0000-MAP-20240315.dat");
  EXPECT_EQ(logs.TextLogPath(), install.Root() / "SockClose" / "SockClose_032024.txt");
  EXPECT_TRUE(logs.WriteConfigParam());
  logs.Text("a line\n");
  // The time parts are written without padding, unlike the log records' times. The 34 characters
  // take in the whole first line, its line break and the start of a second "Read..." line.
  EXPECT_EQ(install.Read("SockClose/SockClose_032024.txt").substr(0, 34), "Reading Der Start - 9:14:59:1\nRead");
  // Both binary logs begin with the configuration record: 29 + 344 + 4 bytes.
  EXPECT_EQ(std::filesystem::file_size(logs.IlogPath()), 377u);
  EXPECT_EQ(std::filesystem::file_size(logs.NlogPath()), 377u);
}

TEST_F(GaqdLogFiles, RotatesBySizeAndStartsEachFileWithTheConfigRecord) {
  // A request record here is 29 + 24 + 4 = 57 bytes. The limit is compared with the size before
  // the write, so a file may pass 500 by its last record: 377, 434, 491, 548, and only the
  // following record rotates.
  GatewayLogs logs(Options(500));
  ASSERT_TRUE(logs.OpenFileHandles({}));
  ASSERT_TRUE(logs.WriteConfigParam());  // 377 bytes
  const std::vector<uint8_t> frame = gaqdtest::Frame(1, gaqdtest::Body(2111, 16));
  logs.LogRequest(LogOwner{7, 0, 0}, 1, 1, frame, 0);  // 377 + 57: below 500, stays
  logs.LogRequest(LogOwner{7, 0, 0}, 2, 1, frame, 0);  // 491: still this file
  EXPECT_EQ(std::filesystem::file_size(logs.IlogPath()), 377u + 57 + 57);
  EXPECT_EQ(logs.IlogSequence(), 1);
  logs.LogRequest(LogOwner{7, 0, 0}, 3, 1, frame, 0);  // 491 < 500: the file reaches 548 here
  EXPECT_EQ(logs.IlogSequence(), 1);
  // A new millisecond shows that file 02 is named from the clock at rotation, not from the time
  // the logs were opened.
  now.millisecond = 9;
  logs.LogRequest(LogOwner{7, 0, 0}, 4, 1, frame, 0);  // the next record opens file 02
  EXPECT_EQ(logs.IlogSequence(), 2);
  EXPECT_EQ(logs.IlogPath().filename(), "0000-ILOG-02-20240315-091500009.dat");
  // The configuration record is repeated at the head of the new file without another
  // WriteConfigParam call.
  EXPECT_EQ(std::filesystem::file_size(logs.IlogPath()), 377u + 57);
  EXPECT_EQ(Files("ILOG").size(), 2u);
  // The NLOG did not move.
  EXPECT_EQ(logs.NlogSequence(), 1);
}

TEST_F(GaqdLogFiles, SequenceNumbersFindTheFirstFreeAndWrapAfter99) {
  const std::filesystem::path dated = install.Root() / "LogFiles/GaqLog/20240315";
  std::filesystem::create_directories(dated);
  // All 99 numbers are taken, with an earlier time in each name. A number counts as used whatever
  // the time behind it, so the search finds none free and falls back to 01, beside the old 01
  // file.
  for (int i = 1; i <= 99; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "0000-ILOG-%02d-20240315-080000000.dat", i);
    install.Write(std::string("LogFiles/GaqLog/20240315/") + name, "x");
  }
  install.Write("LogFiles/GaqLog/20240315/0000-NLOG-01-20240315-080000000.dat", "x");
  GatewayLogs logs(Options());
  ASSERT_TRUE(logs.OpenFileHandles({}));
  EXPECT_EQ(logs.IlogSequence(), 1);
  EXPECT_EQ(logs.IlogPath().filename(), "0000-ILOG-01-20240315-091500007.dat");
  // Each log has its own numbering: with one NLOG file present, 02 is the first free number.
  EXPECT_EQ(logs.NlogSequence(), 2);
  // At exit the file of the next number goes, so the next run finds it free.
  logs.CloseLogFiles();
  EXPECT_FALSE(std::filesystem::exists(dated / "0000-ILOG-02-20240315-080000000.dat"));
  EXPECT_TRUE(std::filesystem::exists(dated / "0000-ILOG-03-20240315-080000000.dat"));
}

TEST_F(GaqdLogFiles, SocketErrorsAndTheHostTimeOffset) {
  GatewayLogs logs(Options());
  ASSERT_TRUE(logs.OpenFileHandles({}));
  const auto before = std::filesystem::file_size(logs.NlogPath());
  logs.LogSocketError(LogOwner{5, 0, 0}, 5, 10054, "DOZ Receive Failed, Error Code: 10054");
  // A socket-error record: 29 + 288 + 4 bytes.
  EXPECT_EQ(std::filesystem::file_size(logs.NlogPath()) - before, 321u);
  // The clock stands at 09:15:00.007, so this sets an offset of exactly minus one second.
  logs.SetHostTimeOffset(9, 14, 59, 7);
  // Were this second call to take effect, the texts below would show 01:00 instead of 09:14.
  logs.SetHostTimeOffset(1, 0, 0, 0);  // once per process
  EXPECT_EQ(logs.HostTimeText(), "09:14");
  EXPECT_EQ(logs.Times().clockText, "09:14:59:007");
  const std::string text = install.Read("SockClose/SockClose_032024.txt");
  EXPECT_NE(text.find("Offset From Logon Response  0: 0:-1:  0 at system time 15-03-2024 09:15:00:007\n"),
            std::string::npos)
      << text;
}

// Under a hold, the records are made at the release, after the notice's
// sends: the same bytes, in the same order and with the same times as
// records written at once, and nothing reaches the file before it.
TEST_F(GaqdLogFiles, HeldRecordsAreWrittenAtTheReleaseAsTheyWereLogged) {
  const std::vector<uint8_t> request = gaqdtest::Frame(1, gaqdtest::Body(2111, 16));
  const std::vector<uint8_t> response = gaqdtest::Body(2112, 24);
  // The steps set the clock themselves, so both runs log at the same times. It moves between
  // records and ends at 11 ms; a record stamped at the release would carry 11 instead of its own 7
  // or 9.
  const auto logSteps = [&](GatewayLogs& logs) {
    now = At(9, 15, 0, 7);
    logs.LogRequest(LogOwner{7, 0, 0}, 1, 3, request, 4);
    now.millisecond = 9;
    logs.LogResponse(LogOwner{7, 7, 0}, 2, 3, response, 1);
    logs.LogSocketError(LogOwner{7, 0, 0}, 7, 10054, "DOZ Receive Failed, Error Code: 10054");
    now.millisecond = 11;
    logs.LogResponse(LogOwner{7, 7, 0}, 3, 3, response, 3);
  };
  gaqdtest::TempInstallation other;
  GatewayLogs::Options atOnceOptions = Options();
  // A separate folder keeps the two runs from sharing files or sequence numbers.
  atOnceOptions.programFolder = other.Root();
  GatewayLogs atOnce(atOnceOptions);
  ASSERT_TRUE(atOnce.OpenFileHandles({}));
  logSteps(atOnce);

  // The first run left the clock at 11 ms. It goes back before the second open so that both logs
  // are opened at the same time.
  now = At(9, 15, 0, 7);
  GatewayLogs held(Options());
  ASSERT_TRUE(held.OpenFileHandles({}));
  const auto opened = std::filesystem::file_size(held.NlogPath());
  held.HoldFlushes();
  logSteps(held);
  // Holds are counted: after two, the first release must leave the file's size as it was.
  held.HoldFlushes();  // a hold inside the hold: only the last release writes
  held.ReleaseFlushes();
  EXPECT_EQ(std::filesystem::file_size(held.NlogPath()), opened);
  held.ReleaseFlushes();
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string written = read(held.NlogPath());
  // Without this check, two logs that both wrote nothing would pass the comparison. The file is
  // read while `held` is still open, so the release itself must bring the bytes to disk.
  EXPECT_GT(written.size(), opened);
  EXPECT_EQ(written, read(atOnce.NlogPath()));
}

}  // namespace
