// Why an order was returned, as the returned orders window shows it in
// "Reason Of Return" and filters it: the return reason (the transaction code
// of the notice or event that returned the order) and the return detail (the
// notice's own code for the order) give a text and a category.
#pragma once

#include <cstdint>
#include <string_view>

// The reason filter's categories ("-Select-" is item 0, so item n is n - 1).
enum ReturnCategory : int {
  kReturnCategoryNone = -1,  // the filter derives it from the scrip (1169)
  kReturnCategoryEndOfSession = 0,
  kReturnCategoryPcas = 1,
  kReturnCategoryRrm = 2,
  kReturnCategorySpos = 3,
  kReturnCategoryOther = 4,
  kReturnCategoryMassCancel = 5,
};

// The reason codes the order books store.
inline constexpr int32_t kReturnClosingSession = 1;
inline constexpr int32_t kReturnScripsCallAuction = 1169;
inline constexpr int32_t kReturnDownload1170 = 1170;
inline constexpr int32_t kReturnDownload1172 = 1172;
inline constexpr int32_t kReturnScripSuspended = 1522;
inline constexpr int32_t kReturnAdminDelete = 1853;
inline constexpr int32_t kReturnEndOfDay = 1854;
inline constexpr int32_t kReturnBlockDeal = 1856;
inline constexpr int32_t kReturnRrmOrder = 1920;
inline constexpr int32_t kReturnMassCancel = 1927;
inline constexpr int32_t kReturnNotice3233 = 3233;
inline constexpr int32_t kReturnRrmMemberSuspended = 24004;

struct ReturnReason {
  std::string_view text;
  int category = kReturnCategoryOther;
  bool operator==(const ReturnReason&) const = default;
};

// Any pair not known gives "Other" in category 4 (1927: category 5).
ReturnReason GetReturnReasonText(int32_t reason, int32_t detail);
