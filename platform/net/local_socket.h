// Local stream sockets: connections between programs of this machine and
// this user (a test exchange's control socket, say), with the handles,
// notices and calls of tcp.h (Accept, Send, Receive, AsyncSelect,
// CloseSocket).
//
// A name that begins with '@' is in the abstract namespace (it leaves no file
// behind); any other name is a path of the file system, at most 107 bytes.
// A listener on a path makes the file readable and writable by its owner
// only; a stale socket file left by a listener that ended is replaced, any
// other file of that name is refused (WSAEADDRINUSE). Whatever the name,
// LocalPeerIsThisUser tells whether an accepted connection comes from a
// process of the same user, which an abstract name cannot promise.
#pragma once

#include <string>

#include "platform/net/socket.h"

namespace platform {

// A listening socket, or INVALID_SOCKET with the error in LastSocketError()
// (WSAEINVAL for an empty or too long name).
Socket ListenLocal(const std::string& name, int backlog);
// A connected socket (blocking until AsyncSelect or SetSocketNonBlocking),
// or INVALID_SOCKET: WSAECONNREFUSED when nothing listens there.
Socket ConnectLocal(const std::string& name);
// True when the peer of a connected local socket runs as this process's user.
bool LocalPeerIsThisUser(Socket s);
// Removes a listener's file (nothing for an abstract name); call it after
// closing the listener.
void RemoveLocalName(const std::string& name);

}  // namespace platform
