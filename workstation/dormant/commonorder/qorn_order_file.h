// The hand-off of a derivative order to the outside order program: the
// derivative half's fields checked (ValidateQornOrder), the pending Qorn order
// they make, and its line in the day's order file that the outside program
// reads ("%s\Order\QornOr%02d%02d%02d%03ld." + the trader's three digits).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The derivative half as ReadQornOrderFields reads it.
struct QornOrderFields {
  std::string priceText;      // up to 9 characters
  std::string quantityText;   // up to 9
  std::string clientId;       // up to 10; "OWN" for client type "O"
  std::string daysText;       // up to 4
  std::string contractsText;  // up to 4
  int clientTypeRow = 0;      // 0 "O", 1 "N", 2 "I"
  int retentionRow = 0;       // 0 "GFD", 1 "GTC", 2 "GTD"
  std::string sideText;       // "", "BUY", "SELL"
  int32_t seriesId = -1;      // the chosen series; -1 none
};

// The pending Qorn order, as it is written.
struct QornOrder {
  int32_t seriesId = 0;
  int32_t quantity = 0;
  int32_t price = 0;  // paise
  int16_t days = 0;
  char clientId[12] = {};
  char retention[4] = {};
  char clientType = 'O';
  char side = 'B';
};

// The outcome of ValidateQornOrder: empty text when the order may go.
struct QornCheck {
  std::string text;
  int focus = 0;             // control to focus, 0 none
  bool infoSound = false;    // the information beep, else the default
  bool needsClientId = false;  // the client id decides (types "N", "I")
};

inline constexpr int kQornContractsEdit = 1782;
inline constexpr int kQornQuantityEdit = 1788;
inline constexpr int kQornPriceEdit = 1789;
inline constexpr int kQornDaysEdit = 1793;
inline constexpr int kQornClientIdEdit = 1792;

const char* QornRetentionText(int row);
char QornClientTypeLetter(int row);

// Checks 1 to 8 in their order (the first failure wins) and fills `order`;
// the client id of types "N" and "I" is read by the window's ReadClientId
// afterwards (needsClientId), then checked here by QornClientIdFault.
QornCheck ValidateQornOrder(const QornOrderFields& fields, QornOrder& order);
// A client id the day file cannot carry ('|', a control character): the text
// to show, else empty.
std::string_view QornClientIdFault(std::string_view clientId);

// The day file's name in the export folder: the trader id's decimal text,
// left-padded with '0' to three characters and cut after three, is the extension.
std::filesystem::path QornOrderFileName(const std::filesystem::path& exportFolder, int day, int month, int twoDigitYear,
                                        int32_t memberId, int32_t traderId);
// " B|1234|50|10050|GFD|0|O|OWN" (no line feed).
std::string QornOrderLine(const QornOrder& order);
// Appends the line and a line feed; false when the file cannot be opened.
bool AppendQornOrderLine(const std::filesystem::path& file, const QornOrder& order);
