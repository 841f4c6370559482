// The delivery forms and one print of them.
#include <cstdio>
#include <fstream>
#include <new>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/delivery_forms_report.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kDeliveryFormsCaption = "PRINTING DELIVERY STATEMENT";

// Writes one block for up to two forms side by side; a null pointer leaves that half without a
// form. The block is built as one string and its line feeds add up to 5 + 1 + 5 + 7 = 18,
// whichever halves are filled. Changing any of these runs shifts the later blocks against the
// preprinted positions.
void Block(ReportWriter& out, const AuctionHeader& h, const AuctionDelivery* left, const AuctionDelivery* right,
           const DeliveryNameTexts& t) {
  std::string s;
  if (left) s += FormatRow("%25cAuction Notice No.: %3s", {kSpace, Text(t.noticeNo)});
  else s += FormatRow("%48c", {kSpace});
  if (right) s += FormatRow("%46cAuction Notice No.: %3s", {kSpace, Text(t.noticeNo)});
  s += "\n\n\n\n\n";
  if (left)
    s += FormatRow("%4ld %.19s %6ld %.19s  %.10s", {Num(h.memberNo), Text(h.memberName), Num(left->oppositeMemberId),
                                                   Text(left->oppositeMemberName), Text(t.dateText)});
  if (right)
    s += FormatRow("%6s%4ld %.19s %6ld %.19s  %.10s",
                   {Text(" "), Num(h.memberNo), Text(h.memberName), Num(right->oppositeMemberId),
                    Text(right->oppositeMemberName), Text(t.dateText)});
  s += "\n";
  // Bank code 999 selects the ZAG - VB account, and any other code the clearing house. Left and
  // right are tested separately, so one block can show both accounts.
  if (left)
    s += left->bankCode == 999 ? FormatRow("%30c ZAG - VB A/C%55c", {kSpace, kSpace})
                               : FormatRow("%27c THE CLEARING HOUSE A/C%47c", {kSpace, kSpace});
  if (right) s += right->bankCode == 999 ? "ZAG - VB A/C" : "THE CLEARING HOUSE A/C";
  s += "\n\n\n\n\n";
  if (left)
    s += FormatRow("%22c%6ld %.12s %8ld %40c",
                   {kSpace, Num(left->scripCode), Text(left->scripName), Num(left->quantity), kSpace});
  if (right) s += FormatRow("%6ld %.12s %8ld", {Num(right->scripCode), Text(right->scripName), Num(right->quantity)});
  s += "\n\n\n\n\n\n\n";
  out.Raw(s);
}

}  // namespace

// For example, "DELY0503.123" with year 2024 gives notice number "123" and date text "05-03-2024".
DeliveryNameTexts DeliveryNameTextsOf(std::string_view name, int year) {
  DeliveryNameTexts t;
  // The size test keeps the unsigned subtraction from wrapping round on names under three
  // characters; such a name is used whole.
  t.noticeNo = std::string(name.substr(name.size() > 3 ? name.size() - 3 : 0));
  if (name.size() >= 8)
    t.dateText = std::string(name.substr(4, 2)) + "-" + std::string(name.substr(6, 2)) + "-" +
                 FormatRow("%04d", {int64_t{year}});
  return t;
}

// The loop runs over `count`, the number of records in the file, and not over the kept ones. With
// count 6 and three kept records it writes a block of two forms, a block of one and a block with
// no form, and returns 3.
int PrintDeliveryForms(ReportWriter& out, const AuctionHeader& header, const std::vector<AuctionDelivery>& kept,
                       uint64_t count, const DeliveryNameTexts& texts) {
  int forms = 0;
  auto slot = [&](uint64_t i) -> const AuctionDelivery* {
    return i < count && i < kept.size() ? &kept[static_cast<size_t>(i)] : nullptr;
  };
  for (uint64_t left = 0; left < count; left += 2) {
    const AuctionDelivery* l = slot(left);
    const AuctionDelivery* r = l ? slot(left + 1) : nullptr;
    Block(out, header, l, r, texts);
    forms += (l ? 1 : 0) + (r ? 1 : 0);
  }
  return forms;
}

RunEnd RunDeliveryForms(const std::filesystem::path& path, const DeliveryNameTexts& texts, const SinkOpener& open,
                        ReportUi& ui, std::ostream& standardOutput) {
  ui.Reply("Printing In Progress...");
  // Shared ending for refusals: the specific box if there is one, then the general opening error
  // box, unless the specific box has just shown that very text. The Reply line is emptied last,
  // after the boxes are closed.
  auto fail = [&](const char* own, const char* ownCaption, uint32_t icon) {
    if (own) ui.Box(own, ownCaption, icon, true);
    ui.Reply("Error in Opening File");
    if (!own || std::string_view(own) != "Error in opening Delivery File")
      ui.Box("Error in opening Delivery File", kDeliveryFormsCaption, MB_ICONEXCLAMATION, true);
    ui.Reply("");
    return RunEnd::kReset;
  };
  if (path.empty()) return fail(nullptr, "", 0);
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("Error in opening Delivery File", kDeliveryFormsCaption, MB_ICONEXCLAMATION);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // The size is compared while still signed, so a failed tellg (-1) or a file shorter than the
  // header counts as zero records. Division drops a partial record at the end.
  const uint64_t count =
      size < static_cast<std::streamoff>(kAuctionHeaderSize) ? 0 : (static_cast<uint64_t>(size) - kAuctionHeaderSize) / kAuctionDeliverySize;
  if (count == 0) return fail("No Records present in the File.", "ERROR", MB_ICONSTOP);
  std::vector<AuctionDelivery> kept;
  try {
    // Reserving for the full count means the pushes below need no further allocation, so running
    // out of memory shows up here, before the printer is opened.
    kept.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    ui.Box("Delv Data : Memory Allocation Failure", "Error", MB_ICONSTOP, false);
    ui.Reply("Memory Allocation failure");
    return RunEnd::kReset;
  }
  std::vector<uint8_t> bytes(kAuctionHeaderSize);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    ui.Box("Unable to read Header from the file .", "ERROR", MB_ICONSTOP, true);
    ui.Reply("");
    return RunEnd::kReset;
  }
  const AuctionHeader header = DecodeAuctionHeader(bytes);
  bytes.resize(kAuctionDeliverySize);
  for (uint64_t i = 0; i < count; ++i) {
    // A short read ends the loop and keeps the records read so far; `count` stays as worked out
    // from the file size.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) break;
    AuctionDelivery d = DecodeAuctionDelivery(bytes);
    if (d.flag == 'B') kept.push_back(std::move(d));
  }
  // The printer is opened only after the file has been read, so an unreadable header or an empty
  // file starts no print job.
  std::unique_ptr<ReportSink> sink = open("PRN");
  if (!sink) return fail("Unable to connect to printer", kDeliveryFormsCaption, MB_ICONEXCLAMATION);
  int forms = 0;
  bool ok = false;
  {
    // The inner scope ends the writer's life before the sink it refers to is closed.
    ReportWriter out(*sink);
    forms = PrintDeliveryForms(out, header, kept, count, texts);
    ok = out.Flush();
  }
  // Close stands first in the condition so that it still runs when the flush has failed; either
  // failure makes the print a refusal.
  ok = sink->Close() && ok;
  if (!ok) return fail("Unable to connect to printer", kDeliveryFormsCaption, MB_ICONEXCLAMATION);
  if (forms == 0) {
    standardOutput << kNoDeliveries << "\n" << std::flush;
  }
  ui.Box("PRINTING COMPLETE", "SUCCESS", MB_ICONSTOP, false);
  ui.Reply(forms == 0 ? kNoDeliveries : "");
  return RunEnd::kComplete;
}

}  // namespace dorvik
