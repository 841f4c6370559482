// The socket of a slot's host link: every attempt has a fresh one (a socket
// whose connect has failed cannot connect again), asking the gateway's window
// for every notice, and its connect started without waiting.
#pragma once

#include <cstdint>
#include <string>

#include "gaqd/slots/sock.h"

class TraderSlot;

// Closes `link` and gives it a fresh socket of `kind` owned by `slot`;
// false when there is no socket.
bool FreshHostSocket(TraderSlot& slot, Sock& link, char kind);

// 0 when the connect to `host`:`port` is under way (FD_CONNECT decides);
// otherwise its error (WSAEADDRNOTAVAIL for an address or port that is none).
int StartHostConnect(Sock& link, const std::string& host, int32_t port);
