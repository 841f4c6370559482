// The gateway's logs: the binary ILOG and NLOG of every message received and
// sent (framed records, rotated by size, each file beginning with the
// configuration record), the text log ("SockClose") of start-up, exit, error
// and time-offset lines, the day's auction (MAP) log and the month's
// write-error file.
//
// Files are opened by full paths under the installation folder; the process's
// current folder is never changed. Passwords never reach a log: the password
// fields of the messages that carry one are masked before a record is built.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/exchange_clock.h"
#include "common/named_hook.h"
#include "gaqd/app/gateway_settings.h"
#include "gaqd/app/log_time.h"
#include "gaqd/messages/contract_masters.h"

// Record types of the binary logs.
inline constexpr uint8_t kRecordRequest = 203;          // LogRequest, destination other than 2
inline constexpr uint8_t kRecordHostRequest = 181;      // LogRequest, destination 2
inline constexpr uint8_t kRecordPlain = 0x40;           // response before log-on; config and socket-error records
inline constexpr uint8_t kRecordLoggedOnResponse = 0x41;// response after log-on under mode 7
inline constexpr uint8_t kRecordHostResponse = 0x3F;    // response logged with destination 3

inline constexpr int64_t kLogRotationBytes = 15000000;

// Which slot a record belongs to.
struct LogOwner {
  int32_t traderId = 0;
  int16_t logonState = 0;  // 7: the extended layouts (and the 0x41 response type)
  int32_t memberId = 0;    // names the write-error file
};

// Where a logged message's password fields lie.
enum class LogLayout {
  kWorkstationFrame,  // LinkFrameHeader, then a workstation message (code at +8)
  kWorkstationBody,   // a workstation message (code at +0)
  kHostMessage,       // a NARVPlus message: i32 length, u16 message id at +4
};

// Masks, in place, the password fields of `message` as laid out; everything
// else is left alone. Fields beyond the message's end are not touched.
void MaskPasswords(std::span<uint8_t> message, LogLayout layout);
// NARVPlus messages whose password fields come from the definition files are
// registered by the host side (by logged id, that is host id + 20000).
void RegisterHostPasswordField(int32_t loggedMessageId, size_t offset, size_t width);

// One record of a binary log: "#", type, trader id, long time text, tag
// ("%3d"), the message bytes and the XOR of their first words.
std::vector<uint8_t> BuildLogRecord(uint8_t type, int32_t traderId, std::string_view longTimeText, int32_t tag,
                                    std::span<const uint8_t> message, bool configOrSocketRecord);
// The same record into `record`, whose storage is kept from call to call.
void BuildLogRecordInto(std::vector<uint8_t>& record, uint8_t type, int32_t traderId, std::string_view longTimeText,
                        int32_t tag, std::span<const uint8_t> message, bool configOrSocketRecord);
// XOR of the first `words` little-endian words; a message shorter than one
// word gives its bytes as one zero-padded word.
int32_t XorOfWords(std::span<const uint8_t> message, size_t words);

// The SocketErrorRecord: 288 bytes.
std::vector<uint8_t> BuildSocketErrorRecord(const ExchangeDateTime& now, int32_t traderId, int32_t code,
                                            const std::string& text);

class GatewayLogs {
 public:
  struct Options {
    std::filesystem::path programFolder;  // default: the installation folder
    int64_t rotationBytes = kLogRotationBytes;
    int32_t memberNumber = 0;
    DefaultingHook<ExchangeDateTime()> now;  // default: the exchange clock
    // Shows an error box (caption, text); default: a diagnostic line.
    DefaultingHook<void(const std::string& caption, const std::string& text)> showBox;
  };
  GatewayLogs();
  explicit GatewayLogs(Options options);
  ~GatewayLogs();
  GatewayLogs(const GatewayLogs&) = delete;
  GatewayLogs& operator=(const GatewayLogs&) = delete;

  // The configuration record written at the start of every binary log file.
  void SetConfigParam(const ConfigParamRecord& record) { config_ = record; }
  const ConfigParamRecord& ConfigParam() const { return config_; }

  // Opens ILOG, NLOG, the text log and the MAP log; false after its error box.
  bool OpenFileHandles(const ContractLoadTimes& contractTimes);
  bool WriteConfigParam();
  void CloseLogFiles();

  // `frame` is the whole framed message as it is in hand.
  void LogRequest(const LogOwner& owner, int32_t sequence, int32_t tag, std::span<const uint8_t> frame,
                  int32_t destination, LogLayout layout = LogLayout::kWorkstationFrame);
  void LogResponse(const LogOwner& owner, int32_t sequence, int32_t tag, std::span<const uint8_t> message,
                   int32_t destination, LogLayout layout = LogLayout::kWorkstationBody);
  void LogSocketError(const LogOwner& owner, int32_t traderId, int32_t code, const std::string& text);

  // A line of the text log, flushed at once (or at the release of a hold).
  void Text(const std::string& line);
  // A line of the auction log.
  void MapText(const std::string& line);

  // While held (one socket notice's work), the requests' and responses'
  // records are made at the last release, after the notice's sends, in the
  // order they were logged and with the times they were logged at; records
  // and lines wait in their files' buffers and every file is flushed once,
  // at that release.
  void HoldFlushes() { ++flushHolds_; }
  void ReleaseFlushes();

  // The texts of the moment, host-adjusted (FormatLogTime).
  LogTimeTexts Times(int32_t sequence = 0) const;
  ExchangeDateTime Now() const;
  // Once per process; later calls do nothing. Writes the offset lines.
  void SetHostTimeOffset(int hostHour, int hostMinute, int hostSecond, int hostMillisecond);
  const HostTimeOffset& Offset() const { return offset_; }
  const std::string& HostTimeText() const { return hostTimeText_; }

  int32_t IlogSequence() const { return ilogSeq_; }
  int32_t NlogSequence() const { return nlogSeq_; }
  std::filesystem::path DatedFolder() const;
  std::filesystem::path TextLogFolder() const;
  std::filesystem::path IlogPath() const { return ilogPath_; }
  std::filesystem::path NlogPath() const { return nlogPath_; }
  std::filesystem::path TextLogPath() const { return textPath_; }
  std::filesystem::path MapLogPath() const { return mapPath_; }

 private:
  FILE*& FileOf(bool ilog) { return ilog ? ilog_ : nlog_; }
  int64_t& BytesOf(bool ilog) { return ilog ? ilogBytes_ : nlogBytes_; }
  // The step that opens a binary log, as its failure box names it.
  enum class OpenedIn { kOpenFileHandles, kLogRequest, kLogResponse };
  // "0000-ILOG-05-" and the like: the start of every name of one sequence number.
  std::string SequencePrefix(bool ilog, int32_t sequence) const;
  int32_t FindFreeSequence(const std::filesystem::path& folder, bool ilog, int32_t from) const;
  std::filesystem::path BinaryName(bool ilog, int32_t sequence, const ExchangeDateTime& t) const;
  bool OpenBinary(bool ilog, const ExchangeDateTime& t, OpenedIn where);
  void WriteRecord(bool ilog, const LogOwner& owner, const std::vector<uint8_t>& record, bool response,
                   int32_t messageCode, int32_t sequence, OpenedIn openedIn);
  bool EnsureFolder(const std::filesystem::path& folder, bool gaqLog);
  // A request's or a response's record as it was logged; its message is in
  // heldBytes_ while it waits for the release of a hold.
  struct MessageRecord {
    LogOwner owner;
    int32_t sequence = 0;
    int32_t tag = 0;
    int32_t destination = 0;
    LogLayout layout = LogLayout::kWorkstationFrame;
    bool response = false;
    char longTime[20] = {};
    size_t offset = 0;
    size_t size = 0;
  };
  void LogMessage(MessageRecord record, std::span<const uint8_t> message);
  void WriteMessageRecord(const MessageRecord& record, std::span<const uint8_t> message);
  // Writes what waits for the release, first to last.
  void WriteHeldRecords();
  void Flush(FILE* file) const;

  Options options_;
  ConfigParamRecord config_{};
  HostTimeOffset offset_;
  std::string hostTimeText_;
  FILE* ilog_ = nullptr;
  FILE* nlog_ = nullptr;
  // Where each binary log stands: every byte goes through WriteRecord or
  // WriteConfigParam, so the position is counted there rather than asked of
  // the file before each record.
  int64_t ilogBytes_ = 0;
  int64_t nlogBytes_ = 0;
  mutable LogTimeFormatter times_;
  // The record and the masked copy of its message, kept between records.
  std::vector<uint8_t> record_;
  std::vector<uint8_t> masked_;
  FILE* text_ = nullptr;
  FILE* map_ = nullptr;
  int32_t ilogSeq_ = 1;
  int32_t nlogSeq_ = 1;
  std::filesystem::path ilogPath_, nlogPath_, textPath_, mapPath_;
  int flushHolds_ = 0;
  std::vector<MessageRecord> held_;
  std::vector<uint8_t> heldBytes_;
};
