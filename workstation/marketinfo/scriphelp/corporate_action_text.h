// The corporate action rows of a scrip whose master came from the binary
// master files: its purpose text holds '-'-separated segments, each a two-
// letter code and one more character ("BC:FINAL-XD:INTERIM"), read in the
// fixed order BC, RD, ND, XD, XR, XB. Every row carries the scrip's book
// closure, record and no-delivery dates; only the purpose and the ex-date
// (the XD date, or XR / XB for those stages) differ.
#pragma once

#include <cstdint>

// Fills CorporateActionRows() (all seven rows emptied first); the row count.
int ParseCorporateActionText(int32_t scrip);
