/*
 * Builds, masks and writes the gateway's log records and manages the files they go to. A request
 * or response enters through LogMessage, which stamps its time at once and then either writes it
 * or, during a hold, queues a copy. Writing masks a copy of the message, frames it with a header
 * and a checksum, and hands it to WriteRecord, which rotates a full file first. OpenFileHandles
 * has to run before anything is logged, since writes to a log that is not open are dropped. File
 * names carry a sequence number from 1 to 99, and both the search for a free number and the
 * clean-up at closing recognise files by that part of the name.
 */
#include "gaqd/app/gateway_logs.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "protocol/byte_reader.h"

namespace {

// The stdio buffer of each binary log.
constexpr size_t kBinaryLogBuffer = 64 * 1024;

// One password field. The offset counts from the start of the message proper, so a frame header is
// added separately, and the width includes the terminator.
struct MaskField {
  size_t offset;
  size_t width;
};

// Workstation messages with a password, by code: offsets within the message.
const std::vector<MaskField>* WorkstationMasks(int32_t code) {
  // The tables are static because the caller keeps only a pointer to them; a code without a
  // password gives null.
  static const std::vector<MaskField> logon = {{4, 11}};            // 1131, 1132
  static const std::vector<MaskField> change = {{4, 11}, {15, 11}}; // 1133, 1134, 22010, 22011
  static const std::vector<MaskField> reset = {{8, 12}};            // 1135: the new password
  static const std::vector<MaskField> limits = {{4, 16}};           // 22009: the limits password
  switch (code) {
    case 1131:
    case 1132: return &logon;
    case 1133:
    case 1134:
    case 22010:
    case 22011: return &change;
    case 1135: return &reset;
    case 22009: return &limits;
    default: return nullptr;
  }
}

// Guards HostMasks. As a function-local static it is built on first use, so a registration made
// during static initialisation finds it ready.
std::mutex& HostMaskMutex() {
  static std::mutex m;
  return m;
}
// Keyed by the logged message id, the host id plus 20000, so 10044 stands here as 30044. Hold
// HostMaskMutex for as long as the map or a list in it is in use.
std::map<int32_t, std::vector<MaskField>>& HostMasks() {
  // The password change and the reset (both message 10044): old password at
  // 32, new password at 64.
  static std::map<int32_t, std::vector<MaskField>> masks = {{30044, {{32, 10}, {64, 11}}}};
  return masks;
}

// Overwrites one field and clips it to the bytes present, so a truncated message is masked as far
// as it goes.
void Mask(std::span<uint8_t> bytes, size_t offset, const MaskField& f) {
  const size_t start = offset + f.offset;
  // Must precede the subtraction below, which would wrap round for a field starting past the end.
  if (start >= bytes.size()) return;
  const size_t width = std::min(f.width, bytes.size() - start);
  // Eleven-byte fields get ten '*' and their terminator, as the system writes
  // them; others eight '*' where they have room.
  const size_t stars = f.width == 11 ? 10 : std::min<size_t>(8, f.width > 0 ? f.width - 1 : 0);
  // Width 11 gives ten '*' and a zero; width 16 gives eight '*' and eight zeros, so the password's
  // length does not show; width 4 gives three '*' and a zero. The star count comes from the full
  // width: an 11-byte field cut to 5 bytes becomes five '*' with no terminator.
  for (size_t i = 0; i < width; ++i) bytes[start + i] = i < stars ? '*' : 0;
}

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace

// Finds the message's code where the layout puts it and masks the fields listed for that code. A
// message too short to hold a code, or one with no listed fields, is left as it is.
void MaskPasswords(std::span<uint8_t> message, LogLayout layout) {
  if (layout == LogLayout::kHostMessage) {
    // The id is two bytes at offset 4, so six bytes are the least that can be read.
    if (message.size() < 6) return;
    const int32_t id = protocol::LoadLe16(message.data() + 4);
    // Held until the fields are masked, because a registration may reallocate the list being
    // walked.
    std::lock_guard<std::mutex> lock(HostMaskMutex());
    auto it = HostMasks().find(id);
    if (it == HostMasks().end()) return;
    for (const MaskField& f : it->second) Mask(message, 0, f);
    return;
  }
  // A frame has eight header bytes before the message. The password of a framed 1131 therefore
  // lies at 8 + 4 = 12 and ends at byte 22.
  const size_t offset = layout == LogLayout::kWorkstationFrame ? 8 : 0;
  if (message.size() < offset + 4) return;
  const int32_t code = static_cast<int32_t>(protocol::LoadLe32(message.data() + offset));
  if (const std::vector<MaskField>* masks = WorkstationMasks(code)) {
    for (const MaskField& f : *masks) Mask(message, offset, f);
  }
}

void RegisterHostPasswordField(int32_t loggedMessageId, size_t offset, size_t width) {
  std::lock_guard<std::mutex> lock(HostMaskMutex());
  // Adds to the fields already known for the id and creates the list for a new one. Registering a
  // field twice masks it twice, with the same result.
  HostMasks()[loggedMessageId].push_back({offset, width});
}

// The word count is an upper limit: the loop also stops at the last whole word, so trailing bytes
// are left out. Ten bytes with a count of 2 cover bytes 0 to 7.
int32_t XorOfWords(std::span<const uint8_t> message, size_t words) {
  // A count of zero still takes in the first bytes: a message of 01 02 gives 0x00000201.
  if (words == 0) {
    uint8_t first[4] = {0, 0, 0, 0};
    std::memcpy(first, message.data(), std::min<size_t>(4, message.size()));
    return static_cast<int32_t>(protocol::LoadLe32(first));
  }
  uint32_t x = 0;
  for (size_t i = 0; i < words && (i + 1) * 4 <= message.size(); ++i) x ^= protocol::LoadLe32(message.data() + i * 4);
  return static_cast<int32_t>(x);
}

std::vector<uint8_t> BuildLogRecord(uint8_t type, int32_t traderId, std::string_view longTimeText, int32_t tag,
                                    std::span<const uint8_t> message, bool configOrSocketRecord) {
  std::vector<uint8_t> record;
  BuildLogRecordInto(record, type, traderId, longTimeText, tag, message, configOrSocketRecord);
  return record;
}

// Layout: '#' at 0, type at 1, trader id at 2, time text at 6, tag at 26, message at 29, then the
// four checksum bytes. The message must not lie inside the output vector, which is overwritten
// before the message is copied.
void BuildLogRecordInto(std::vector<uint8_t>& record, uint8_t type, int32_t traderId, std::string_view longTimeText,
                        int32_t tag, std::span<const uint8_t> message, bool configOrSocketRecord) {
  // Filling with zeros also pads a time text shorter than its 20 bytes; nothing of the previous
  // record is left behind.
  record.assign(29 + message.size() + 4, 0);
  record[0] = '#';
  record[1] = type;
  protocol::StoreLe32(record.data() + 2, static_cast<uint32_t>(traderId));
  std::memcpy(record.data() + 6, longTimeText.data(), std::min<size_t>(20, longTimeText.size()));
  // Three characters hold -99 to 999; a tag outside is shown at the nearer end.
  const int32_t shown = tag < -99 ? -99 : (tag > 999 ? 999 : tag);
  PutRightAligned(reinterpret_cast<char*>(record.data() + 26), 3, shown);
  if (!message.empty()) std::memcpy(record.data() + 29, message.data(), message.size());
  const size_t n = message.size();
  // Configuration and socket-error records leave their last eight bytes out of the checksum: a
  // 288-byte body gives (288 - 8) / 4 = 70 words, where an ordinary message of that size gives 72.
  // Under eight bytes the count is 0 and XorOfWords takes the first bytes.
  const size_t words = configOrSocketRecord ? (n >= 8 ? (n - 8) / 4 : 0) : n / 4;
  protocol::StoreLe32(record.data() + 29 + n, static_cast<uint32_t>(XorOfWords(message, words)));
}

// Fills fixed offsets in a zeroed buffer, so the gaps at bytes 19, 22 and 23 stay zero.
std::vector<uint8_t> BuildSocketErrorRecord(const ExchangeDateTime& now, int32_t traderId, int32_t code,
                                            const std::string& text) {
  std::vector<uint8_t> r(288, 0);
  uint8_t* p = r.data();
  protocol::StoreLe32(p + 0, static_cast<uint32_t>(-2));
  protocol::StoreLe32(p + 4, 280);
  protocol::StoreLe32(p + 8, static_cast<uint32_t>(-901));
  protocol::StoreLe32(p + 12, 0);
  p[16] = static_cast<uint8_t>(now.hour);
  p[17] = static_cast<uint8_t>(now.minute);
  p[18] = static_cast<uint8_t>(now.second);
  protocol::StoreLe16(p + 20, static_cast<uint16_t>(now.millisecond));
  protocol::StoreLe32(p + 24, static_cast<uint32_t>(traderId));
  protocol::StoreLe32(p + 28, static_cast<uint32_t>(code));
  // At most 255 characters go to bytes 32 to 286, so byte 287 stays zero and ends even a cut text.
  std::memcpy(p + 32, text.data(), std::min<size_t>(255, text.size()));
  return r;
}

// ---- GatewayLogs -----------------------------------------------------------------

GatewayLogs::GatewayLogs() : GatewayLogs(Options{}) {}

// Fills in each option left empty, so the other methods can call the clock and the error box
// without checking them.
GatewayLogs::GatewayLogs(Options options) : options_(std::move(options)) {
  if (options_.programFolder.empty()) options_.programFolder = platform::InstallationFolder();
  // The environment does not change while the program runs: its clock
  // settings are read once, not per record.
  if (!options_.now) options_.now = ExchangeClockOnceFromEnvironment();
  if (!options_.showBox) {
    options_.showBox = [](const std::string& caption, const std::string& text) {
      platform::Diagnostic("%s: %s", caption.c_str(), text.c_str());
    };
  }
}

// Held records are written while the files are still open. Unlike CloseLogFiles, this neither
// advances the sequence numbers nor deletes an old file; handles that CloseLogFiles has set to
// null are skipped.
GatewayLogs::~GatewayLogs() {
  WriteHeldRecords();
  for (FILE** f : {&ilog_, &nlog_, &text_, &map_}) {
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
}

ExchangeDateTime GatewayLogs::Now() const { return options_.now(); }

LogTimeTexts GatewayLogs::Times(int32_t sequence) const { return times_.Format(Now(), offset_, sequence); }

// Worked out from the clock at each call, for example "20240305". After midnight it names a new
// folder, while files already open stay in the old one until they rotate.
std::filesystem::path GatewayLogs::DatedFolder() const {
  const ExchangeDateTime t = Now();
  char dated[16];
  std::snprintf(dated, sizeof dated, "%04d%02d%02d", t.year, t.month, t.day);
  const platform::ResolvedPath logFiles =
      platform::ResolveInstallPath("LogFiles\\GaqLog", platform::PathOrigin::kSystem, options_.programFolder);
  return logFiles.path / dated;
}

std::filesystem::path GatewayLogs::TextLogFolder() const {
  return platform::ResolveInstallPath("SockClose", platform::PathOrigin::kSystem, options_.programFolder).path;
}

// The folder is checked as well as created, since only an existing directory is of use; one
// already there counts as success.
bool GatewayLogs::EnsureFolder(const std::filesystem::path& folder, bool gaqLog) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    options_.showBox("Permission Denied", gaqLog ? "!Unable to Create GaqLog directory!"
                                                 : "!Unable to Create SockClose directory!");
    return false;
  }
  return true;
}

// Member 12, sequence 5 gives "0012-ILOG-05-20240305-091502007.dat". The beginning must stay the
// same as what SequencePrefix builds, or existing files are no longer recognised.
std::filesystem::path GatewayLogs::BinaryName(bool ilog, int32_t sequence, const ExchangeDateTime& t) const {
  char name[96];
  std::snprintf(name, sizeof name,
                ilog ? "%04d-ILOG-%02d-%02d%02d%02d-%02d%02d%02d%03d.dat" : "%04d-NLOG-%02d-%02d%02d%02d-%02d%02d%02d%03d.dat",
                options_.memberNumber, sequence, t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  return DatedFolder() / name;
}

std::string GatewayLogs::SequencePrefix(bool ilog, int32_t sequence) const {
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, ilog ? "%04d-ILOG-%02d-" : "%04d-NLOG-%02d-", options_.memberNumber, sequence);
  return prefix;
}

// Counts up from the given number to the first with no .dat file in the folder: from 1, with 01
// and 02 present, the result is 3. A folder that cannot be read counts as holding no files.
int32_t GatewayLogs::FindFreeSequence(const std::filesystem::path& folder, bool ilog, int32_t from) const {
  auto exists = [&](int32_t sequence) {
    const std::string prefix = SequencePrefix(ilog, sequence);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".dat") return true;
    }
    return false;
  };
  int32_t sequence = from;
  while (exists(sequence)) {
    ++sequence;
    if (sequence >= 100) {  // all numbers taken: start again at 1 beside the old file
      sequence = 1;
      break;
    }
  }
  return sequence;
}

// Starts a new, empty file under the current sequence number and resets its byte count to match.
// On failure the handle stays null, and later records for that log are dropped.
bool GatewayLogs::OpenBinary(bool ilog, const ExchangeDateTime& t, OpenedIn where) {
  std::filesystem::path& path = ilog ? ilogPath_ : nlogPath_;
  path = BinaryName(ilog, ilog ? ilogSeq_ : nlogSeq_, t);
  FILE*& file = FileOf(ilog);
  file = std::fopen(path.c_str(), "wb+");
  BytesOf(ilog) = 0;
  // A notice's records are flushed together at its end: a burst of fills
  // writes them in a few large writes rather than one a few records.
  if (file) std::setvbuf(file, nullptr, _IOFBF, kBinaryLogBuffer);
  if (!file) {
    // The caption names the log and the step that opened it.
    static const char* const kCaptions[3][2] = {
        {"!NLog file couldn't be opened in OpenFileHandles!", "!ILog file couldn't be opened in OpenFileHandles!"},
        {"!NLog file couldn't be opened in LogRequest!", "!ILog file couldn't be opened in LogRequest!"},
        {"!NLog file couldn't be opened in LogResponse!", "!ILog file couldn't be opened in LogResponse!"},
    };
    // The rows follow the order of OpenedIn's values and the columns are NLOG, then ILOG; a new
    // step needs its row in the same place.
    options_.showBox(kCaptions[int(where)][ilog ? 1 : 0], SystemErrorText(errno));
    return false;
  }
  return true;
}

// Call it with no log open, because the handles are simply overwritten. It stops at the first
// failure and leaves the files opened so far to CloseLogFiles or the destructor. The configuration
// record is not written here; that takes a call to WriteConfigParam.
bool GatewayLogs::OpenFileHandles(const ContractLoadTimes& contractTimes) {
  const ExchangeDateTime t = Now();
  const std::filesystem::path dated = DatedFolder();
  if (!EnsureFolder(dated, true)) return false;
  ilogSeq_ = FindFreeSequence(dated, true, ilogSeq_);
  nlogSeq_ = FindFreeSequence(dated, false, nlogSeq_);
  if (!OpenBinary(true, t, OpenedIn::kOpenFileHandles)) return false;
  if (!OpenBinary(false, t, OpenedIn::kOpenFileHandles)) return false;

  const std::filesystem::path textFolder = TextLogFolder();
  if (!EnsureFolder(textFolder, false)) return false;
  char name[64];
  std::snprintf(name, sizeof name, "SockClose_%d%d%d.txt", options_.memberNumber, t.month, t.year);
  textPath_ = textFolder / name;
  // Appending lets the runs of one month share the file. It must be open before the lines below,
  // which Text would otherwise drop.
  text_ = std::fopen(textPath_.c_str(), "a+");
  if (!text_) {
    options_.showBox("!SockClose Log file couldn't be opened!", SystemErrorText(errno));
    return false;
  }
  char line[128];
  const ClockStamp& a = contractTimes.derivativeStart;
  const ClockStamp& b = contractTimes.derivativeEnd;
  const ClockStamp& c = contractTimes.currencyStart;
  std::snprintf(line, sizeof line, "Reading Der Start - %d:%d:%d:%d\n", a.hour, a.minute, a.second, a.millisecond);
  Text(line);
  std::snprintf(line, sizeof line, "Reading Der End - %d:%d:%d:%d\n", b.hour, b.minute, b.second, b.millisecond);
  Text(line);
  std::snprintf(line, sizeof line, "Reading Curr Start - %d:%d:%d:%d\n", c.hour, c.minute, c.second, c.millisecond);
  Text(line);

  std::snprintf(name, sizeof name, "%04d-MAP-%02d%02d%02d.dat", options_.memberNumber, t.year, t.month, t.day);
  mapPath_ = dated / name;
  // One file a day, appended to by each run. Its name has "MAP" where the binary logs have theirs,
  // so the sequence search and clean-up pass it over.
  map_ = std::fopen(mapPath_.c_str(), "ab+");
  if (!map_) {
    options_.showBox("!MAP Log file couldn't be opened in OpenFileHandles!", SystemErrorText(errno));
    return false;
  }
  return true;
}

// Needs both logs open and writes to both, even when only one has just been rotated.
bool GatewayLogs::WriteConfigParam() {
  if (!ilog_ || !nlog_) return false;
  const LogTimeTexts times = Times(0);
  const size_t n = static_cast<size_t>(kConfigParamLength) + 8;
  const std::vector<uint8_t> record =
      BuildLogRecord(kRecordPlain, 0, times.longText, -2, std::span<const uint8_t>(config_.data(), n), true);
  // Counted here because these bytes do not pass through WriteRecord, and the rotation limit
  // depends on the count.
  ilogBytes_ += static_cast<int64_t>(std::fwrite(record.data(), 1, record.size(), ilog_));
  nlogBytes_ += static_cast<int64_t>(std::fwrite(record.data(), 1, record.size(), nlog_));
  // Flushed directly rather than through Flush, so the record goes out even during a hold.
  std::fflush(ilog_);
  std::fflush(nlog_);
  return true;
}

void GatewayLogs::WriteRecord(bool ilog, const LogOwner& owner, const std::vector<uint8_t>& record, bool response,
                              int32_t messageCode, int32_t sequence, OpenedIn openedIn) {
  // A reference to the member, so the handle OpenBinary stores during a rotation is the one
  // written to below.
  FILE*& file = FileOf(ilog);
  if (file) {
    // Checked before the write, so a record is never split between files and a file may pass the
    // limit by its last record.
    if (BytesOf(ilog) >= options_.rotationBytes) {
      std::fclose(file);
      file = nullptr;
      int32_t& seq = ilog ? ilogSeq_ : nlogSeq_;
      // After 99 comes 1. No free number is searched for here; the time in the name tells the new
      // file from an older one with the same number.
      seq = seq >= 99 ? 1 : seq + 1;
      const std::filesystem::path dated = DatedFolder();
      std::error_code ec;
      // The day may have changed since the last file was opened, so today's folder may not exist
      // yet.
      std::filesystem::create_directories(dated, ec);
      if (OpenBinary(ilog, Now(), openedIn) && !WriteConfigParam()) {
        Text("Could not write Config Param into ILog file\n");
      }
    }
  }
  if (!file) return;  // a log that could not be reopened drops its records
  const size_t written = std::fwrite(record.data(), 1, record.size(), file);
  BytesOf(ilog) += static_cast<int64_t>(written);
  if (written < record.size()) {
    // Saved first, since the calls below may change errno.
    const int error = errno;
    const ExchangeDateTime t = Now();
    char name[64];
    std::snprintf(name, sizeof name, "FileWriteError_%d%d%d.txt", owner.memberId, t.month, t.year);
    const std::filesystem::path dated = DatedFolder();
    std::error_code ec;
    std::filesystem::create_directories(dated, ec);
    if (FILE* errors = std::fopen((dated / name).c_str(), "a+")) {
      std::fprintf(errors,
                   response ? "Error writing response at %2d-%2d-%2d %2d:%2d:%2d:%3d Errorno:%d msgtype:%ld seqno:%d \n"
                            : "Error writing request at %2d-%2d-%2d %2d:%2d:%2d:%3d Errorno:%d msgtype:%ld seqno:%d \n",
                   t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond, error,
                   static_cast<long>(messageCode), sequence);
      std::fclose(errors);
    }
  }
  Flush(ilog_);
  Flush(nlog_);
}

// Does nothing during a hold; ReleaseFlushes makes up for it.
void GatewayLogs::Flush(FILE* file) const {
  if (file && flushHolds_ == 0) std::fflush(file);
}

// Holds nest: with two in force, the first release only lowers the count to 1 and the second
// writes and flushes. A release without a hold is ignored, so the count cannot go negative.
void GatewayLogs::ReleaseFlushes() {
  if (flushHolds_ == 0) return;
  // The count is still 1 here, so the Flush calls inside WriteRecord do nothing. Lowering it first
  // would flush after each queued record.
  if (flushHolds_ == 1) WriteHeldRecords();  // still held: into the buffers, flushed once below
  if (--flushHolds_ > 0) return;
  for (FILE* file : {ilog_, nlog_, text_, map_}) Flush(file);
}

void GatewayLogs::LogRequest(const LogOwner& owner, int32_t sequence, int32_t tag, std::span<const uint8_t> frame,
                             int32_t destination, LogLayout layout) {
  LogMessage({owner, sequence, tag, destination, layout, false}, frame);
}

void GatewayLogs::LogResponse(const LogOwner& owner, int32_t sequence, int32_t tag, std::span<const uint8_t> message,
                              int32_t destination, LogLayout layout) {
  LogMessage({owner, sequence, tag, destination, layout, true}, message);
}

void GatewayLogs::LogMessage(MessageRecord record, std::span<const uint8_t> message) {
  // Taken now, not at writing, so a held record shows when it was logged.
  times_.LongText(Now(), offset_, record.sequence, record.longTime);
  if (flushHolds_ == 0) {
    WriteMessageRecord(record, message);
    return;
  }
  // A position rather than a pointer, because heldBytes_ may move as it grows. The bytes are
  // copied, so the caller may reuse its buffer on return.
  record.offset = heldBytes_.size();
  record.size = message.size();
  heldBytes_.insert(heldBytes_.end(), message.begin(), message.end());
  held_.push_back(record);
}

void GatewayLogs::WriteMessageRecord(const MessageRecord& r, std::span<const uint8_t> message) {
  // Masking works on a copy: the caller's message stays intact, and the checksum is that of the
  // masked bytes.
  masked_.assign(message.begin(), message.end());
  MaskPasswords(masked_, r.layout);
  uint8_t type = r.destination == 2 ? kRecordHostRequest : kRecordRequest;
  if (r.response) {
    // Destination 3 is tested first and so wins over the log-on state: a response to 3 in state 7
    // is 0x3F, not 0x41.
    type = r.destination == 3 ? kRecordHostResponse : (r.owner.logonState == 7 ? kRecordLoggedOnResponse : kRecordPlain);
  }
  BuildLogRecordInto(record_, type, r.owner.traderId, std::string_view(r.longTime, sizeof r.longTime), r.tag, masked_,
                     false);
  // Used only in the write-error line. Offset 8 is where a workstation frame has its code; a
  // message under 12 bytes gives 0.
  const int32_t code = masked_.size() >= 12 ? static_cast<int32_t>(protocol::LoadLe32(masked_.data() + 8)) : 0;
  // Destination 0 goes to ILOG, any other to NLOG.
  WriteRecord(r.destination == 0, r.owner, record_, r.response, code, r.sequence,
              r.response ? OpenedIn::kLogResponse : OpenedIn::kLogRequest);
}

// Nothing called in this loop may add to held_, as that could invalidate the iteration.
void GatewayLogs::WriteHeldRecords() {
  for (const MessageRecord& r : held_)
    WriteMessageRecord(r, std::span<const uint8_t>(heldBytes_.data() + r.offset, r.size));
  held_.clear();
  heldBytes_.clear();
}

// Written to NLOG at once, even during a hold. Without an open NLOG, a line in the text log takes
// its place.
void GatewayLogs::LogSocketError(const LogOwner& owner, int32_t traderId, int32_t code, const std::string& text) {
  WriteHeldRecords();  // the records logged before it come first
  const ExchangeDateTime now = Now();
  if (!nlog_) {
    const LogTimeTexts times = Times(0);
    char line[256];
    std::snprintf(line, sizeof line, "Could not write Socket Error in Ilog, Time: %s on %d/%d/%d, TraderID: %d\n",
                  times.longText.c_str(), now.day, now.month, now.year, owner.traderId);
    Text(line);
    return;
  }
  const std::vector<uint8_t> body = BuildSocketErrorRecord(now, traderId, code, text);
  const LogTimeTexts times = Times(0);
  // The outer header has trader 0; the trader concerned is in the body, at offset 24.
  const std::vector<uint8_t> record = BuildLogRecord(kRecordPlain, 0, times.longText, -2, body, true);
  WriteRecord(false, owner, record, false, -901, 0, OpenedIn::kLogRequest);
  Flush(text_);
}

// The line must bring its own newline. With no text log open it is dropped.
void GatewayLogs::Text(const std::string& line) {
  if (!text_) return;
  std::fwrite(line.data(), 1, line.size(), text_);
  Flush(text_);
}

void GatewayLogs::MapText(const std::string& line) {
  if (!map_) return;
  std::fwrite(line.data(), 1, line.size(), map_);
  Flush(map_);
}

// The first offset stays in force: once it is marked as set, later calls return at once.
void GatewayLogs::SetHostTimeOffset(int hostHour, int hostMinute, int hostSecond, int hostMillisecond) {
  if (offset_.set) return;
  const ExchangeDateTime local = Now();
  // Stored before the lines below are logged, so the time text of the socket-error record already
  // includes it. The clock reading it was worked out from is kept for the text line.
  offset_ = OffsetFromHostTime(hostHour, hostMinute, hostSecond, hostMillisecond, local);
  const OffsetParts p = PartsOf(offset_);
  char text[160];
  std::snprintf(text, sizeof text, "Offset From Logon Response %2d:%2d:%2d:%3d\n", p.hours, p.minutes, p.seconds,
                p.milliseconds);
  LogSocketError(LogOwner{}, -1, 0, text);
  char line[256];
  std::snprintf(line, sizeof line,
                "Offset From Logon Response %2d:%2d:%2d:%3d at system time %02d-%02d-%04d %02d:%02d:%02d:%03d\n",
                p.hours, p.minutes, p.seconds, p.milliseconds, local.day, local.month, local.year, local.hour,
                local.minute, local.second, local.millisecond);
  Text(line);
  char host[16];
  std::snprintf(host, sizeof host, "%02d:%02d", hostHour, hostMinute);
  hostTimeText_ = host;
}

// Call it once for each opening: every call advances both numbers and looks for a file to delete,
// even if the logs are already closed.
void GatewayLogs::CloseLogFiles() {
  WriteHeldRecords();
  if (ilog_) std::fclose(ilog_);
  if (nlog_) std::fclose(nlog_);
  ilog_ = nlog_ = nullptr;
  // Closing with number 5 makes 6 the next and deletes the file numbered 06 in today's folder, if
  // there is one.
  ilogSeq_ = ilogSeq_ >= 99 ? 1 : ilogSeq_ + 1;
  nlogSeq_ = nlogSeq_ >= 99 ? 1 : nlogSeq_ + 1;
  // The file that holds the next number is the oldest of the round: it goes,
  // so the next run finds its number free.
  const std::filesystem::path dated = DatedFolder();
  for (auto [ilog, sequence] : {std::pair<bool, int32_t>{true, ilogSeq_}, {false, nlogSeq_}}) {
    const std::string prefix = SequencePrefix(ilog, sequence);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dated, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".dat") {
        // One file per log is removed, and the loop ends there rather than step on through a
        // changed folder.
        std::filesystem::remove(it->path(), ec);
        break;
      }
    }
  }
  if (text_) std::fclose(text_);
  if (map_) std::fclose(map_);
  text_ = map_ = nullptr;
}
