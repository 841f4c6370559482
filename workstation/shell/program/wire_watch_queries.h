// The market watch's host queries, row actions and saving in the real
// workstation: the page runs' settings and sub-trader id, the saved
// touchline file's date, clock and index, and the market session the
// touchline query's reply sets. The windows the row actions open (scrip
// details, order entry, derivative chain, auction details, offer entry)
// join as they are built.
#pragma once

void WireWatchQueries();
