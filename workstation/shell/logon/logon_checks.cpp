#include "workstation/shell/logon/logon_checks.h"

#include "ipc/private_messages.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/logon/logon_state.h"

bool IsIdText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int32_t IdValue(std::string_view text) {
  if (!IsIdText(text)) return 0;
  int32_t value = 0;
  // At most four digits reach here from the edits; longer texts stop growing
  // rather than overflow.
  for (char c : text) {
    if (value > 99'999'999) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

LogonFieldCheck CheckLogonFields(std::string_view member, std::string_view trader, std::string_view password,
                                 bool tokenFlag, int32_t tokenMemberId) {
  if (!IsIdText(member)) return {kInvalidMemberIdText, kLogonMemberIdEdit, 1};
  if (tokenFlag && IdValue(member) != tokenMemberId) return {kTokenMemberIdText, kLogonMemberIdEdit, 0};
  // Trader ids have three digits: a larger one would run into the member id
  // of the connect value (member id x 1,000 + trader id).
  if (!IsIdText(trader) || IdValue(trader) >= ipc::kConnectValueFactor)
    return {kInvalidTraderIdText, kLogonTraderIdEdit, 1};
  if (password.size() > kMaxPasswordLength) return {kPasswordTooLongText, kLogonPasswordEdit, 3};
  return {};
}
