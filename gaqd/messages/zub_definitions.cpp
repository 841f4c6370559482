#include "gaqd/messages/zub_definitions.h"

#include <map>

namespace {

using Layout = std::vector<ZubLayoutField>;

// The workstation's layouts of what goes to and comes from the older host.
const Layout kRegistration = {{'L', 0, 4, "code"}, {'L', 8, 4, "memberid"}};
const Layout kLogonRequest = {
    {'L', 0, 4, "code"}, {'C', 4, 11, "password"}, {'F', 15, 1, "segment"}, {'L', 16, 4, "traderid"}};
const Layout kLogonReply = {
    {'L', 0, 4, "code"},          {'S', 4, 2, "status"},         {'S', 6, 2, "spare6"},
    {'L', 8, 4, "marketstatus"},  {'L', 12, 4, "rights"},        {'C', 16, 40, "logonmessage"},
    {'C', 56, 400, "welcome"},    {'F', 456, 17, "datesversion"}, {'C', 473, 7, "indexname"},
    {'L', 480, 4, "indexvalue"},  {'S', 484, 2, "cmlimits"},     {'S', 486, 2, "usercategory"},
    {'C', 488, 16, "primaryhost"}, {'C', 504, 16, "secondaryhost"}, {'C', 520, 16, "multicast"},
    {'S', 536, 2, "port1"},       {'S', 538, 2, "port2"},        {'S', 540, 2, "oddlotstatus"},
    {'S', 542, 2, "indextrend"},  {'F', 544, 8, "orderrate"}};
const Layout kLogoffReply = {{'L', 0, 4, "code"},  {'S', 4, 2, "status"},       {'S', 6, 2, "spare6"},
                             {'L', 8, 4, "spare8"}, {'C', 12, 40, "logofftext"}, {'L', 52, 4, "msgtag"}};
const Layout kPasswordChange = {
    {'L', 0, 4, "code"}, {'C', 4, 11, "oldpassword"}, {'C', 15, 11, "newpassword"}, {'L', 26, 4, "subtrader"}};
const Layout kPasswordChangeReply = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'C', 6, 40, "text"}, {'L', 46, 4, "orderword"}};
const Layout kPasswordReset = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "target"}, {'C', 8, 11, "newpassword"}, {'L', 19, 4, "value"}};
const Layout kPasswordResetReply = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "status"}, {'C', 8, 40, "text"}, {'L', 48, 4, "value"}};
const Layout kLatency = {{'L', 0, 4, "code"}, {'L', 4, 4, "stamp"}};
const Layout kDownloadRequest = {
    {'L', 0, 4, "code"}, {'F', 4, 3, "starttime"}, {'F', 7, 1, "letter"}, {'L', 8, 4, "segment"}};
const Layout kDownloadReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'L', 6, 4, "segment"}};
const Layout kDownloadOver = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'L', 8, 4, "segment"}};
const Layout kOddLotCancel = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "rowsubtrader"}, {'I', 12, 8, "orderid"}};
const Layout kDeeperMarket = {{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "segment"}};
const Layout kNone;

struct Entry {
  const Layout* request;
  const Layout* reply;
};

const std::map<int32_t, Entry>& Table() {
  static const std::map<int32_t, Entry> table = {
      {0, {&kRegistration, nullptr}},
      {7, {&kRegistration, nullptr}},
      {1131, {&kLogonRequest, &kLogonReply}},
      {1132, {&kLogonRequest, &kLogoffReply}},
      {1133, {&kPasswordChange, &kPasswordChangeReply}},
      {1134, {&kPasswordChange, &kPasswordChangeReply}},
      {1135, {&kPasswordReset, &kPasswordResetReply}},
      {99999, {&kLatency, &kLatency}},
      {1092, {&kDownloadRequest, &kDownloadReply}},
      {1095, {&kDownloadRequest, &kDownloadReply}},
      {1170, {&kDownloadRequest, &kDownloadReply}},
      {1520, {nullptr, &kDownloadOver}},
      {20005, {&kOddLotCancel, nullptr}},
      {20006, {&kOddLotCancel, nullptr}},
      {1110, {&kDeeperMarket, nullptr}},
  };
  return table;
}

// The descriptor of one layout field; the same row reads the source at the
// field's offset in either direction (the host keeps the workstation's
// offsets from its code on).
CatalogField Field(const ZubLayoutField& f) {
  CatalogField c;
  c.width = f.width;
  c.kind = 'B';
  c.offset = f.offset;
  c.name = f.name;
  switch (f.type) {
    case 'L': c.marker = 'L', c.sourceType = 'L'; break;
    case 'S': c.marker = 'S', c.sourceType = 'S'; break;
    case 'I': c.marker = 'I', c.sourceType = 'I'; break;
    case 'C': c.marker = 'C', c.sourceType = 'C'; break;
    default: c.marker = 'C', c.sourceType = 'F'; break;
  }
  return c;
}

std::vector<CatalogField> Fields(const Layout* layout) {
  std::vector<CatalogField> out;
  if (!layout) return out;
  for (const ZubLayoutField& f : *layout) out.push_back(Field(f));
  return out;
}

}  // namespace

const std::vector<ZubLayoutField>& ZubLayout(int32_t code, bool reply) {
  const auto it = Table().find(code);
  if (it == Table().end()) return kNone;
  const Layout* layout = reply ? it->second.reply : it->second.request;
  return layout ? *layout : kNone;
}

std::vector<int32_t> ZubCodes() {
  std::vector<int32_t> codes;
  for (const auto& [code, entry] : Table()) codes.push_back(code);
  return codes;
}

void AttachZubLists(MessageCatalog& catalog) {
  for (CatalogMessage& m : catalog.messages) {
    const auto it = Table().find(m.code);
    if (it == Table().end() || !m.listOne.empty() || !m.listTwo.empty()) continue;
    m.listTwo = Fields(it->second.request);
    m.listOne = Fields(it->second.reply);
  }
  for (const auto& [code, entry] : Table()) {
    if (entry.request) continue;  // only the host's own messages are formats
    CatalogFormat f;
    f.id = code;
    f.name = "ZubNotice" + std::to_string(code);
    f.fields = Fields(entry.reply);
    catalog.formats.push_back(std::move(f));
  }
}
