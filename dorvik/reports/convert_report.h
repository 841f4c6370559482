// The conversion of `CONVERT`: one binary export file (trades, broker query,
// the lending scheme's MUNTO trades and broker query, admin trades, order
// logs of each record kind, quote logs, consolidated orders, admin deletion
// logs, trade rectifications) into one '|'-separated line per record, each
// ending CR LF. The input is checked whole before the output is opened, so a
// refused input leaves no file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "protocol/export_file_header.h"

namespace dorvik {

enum class AdminTradeFormat { kNormal, kBrokerQuery };

// The line formats by the file's family.
enum class ConvertFormat {
  kNone = 0,
  kTrade132 = 1,
  kTrade144 = 2,
  kBrokerQuery132 = 3,
  kBrokerQuery160 = 4,
  kMuntoTrade = 5,
  kMuntoBrokerQuery = 6,
  kAdminTradeOld = 7,
  kAdminTrade = 8,  // 176 and 168 bytes
  kOrderLog = 9,    // 10 and 11 by the record kind
  kQuoteLog = 12,
  kConsolidatedOrders = 13,
  kAdminDeletionLog = 14,
  kTradeRectification = 15,
};

// How each record of one file becomes its line.
struct ConvertLayout {
  ConvertFormat format = ConvertFormat::kNone;
  int recordSize = 0;
  bool scripGroup = true;   // trade 144 and broker query 160: scrip group and settlement written
  bool oldFile = false;     // dated before 22 May 2009 (no lending file): derived order numbers
  bool lendingFile = false;
  AdminTradeFormat adminFormat = AdminTradeFormat::kNormal;
  char orderRecordKind = 'N';  // 'N' order events, 'Y' client, 'I' institution rectification
  protocol::ExportFileHeader header{};
};

// Appends the line of one whole record; nothing for an order log record of
// another record kind.
void AppendConvertLine(std::string& out, const ConvertLayout& layout, std::span<const uint8_t> record);

// The order number a line shows: the derived numbers of the families (64-bit,
// truncating toward zero).
int64_t DerivedTradeOrderNumber(int64_t orderNumber, int32_t traderId);
int64_t DerivedAdminOrderNumber(int64_t orderNumber);

// The header letters of a chosen file; `opened` false when it cannot be read.
struct ConvertFileLetters {
  bool opened = false;
  char type = 0;
  char kind = 0;
};
ConvertFileLetters ReadConvertFileLetters(const std::filesystem::path& path);
// The OutFile Name Load File proposes for the file `name` (no folder); a name
// too short for its rule is proposed unchanged.
std::string DefaultConvertOutputName(const std::string& name, const ConvertFileLetters& letters);

struct ConvertInput {
  std::filesystem::path path;
  std::string name;
  bool lendingFile = false;
};

struct ConvertOptions {
  std::string outName;
  AdminTradeFormat adminFormat = AdminTradeFormat::kNormal;
  char orderRecordKind = 'N';
  std::filesystem::path outputFolder;
};

// How a conversion ended, for the dialog.
enum class ConvertEnd {
  kComplete,           // "CONVERSION COMPLETE": the format radios hidden, reset
  kReset,              // a refusal: reset
  kResetHidingFormats, // an output name or rectification refusal: the radios hidden, reset
  kCancelled,          // nothing to convert: cancel, reset
};

// One Convert, from the chosen file (nullptr: none) to its last line.
ConvertEnd RunConvert(const ConvertInput* input, const ConvertOptions& options, const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik
