/*
 * Opens Unix-domain stream sockets by name and enters them in the same socket table as the network
 * ones. A name becomes a sockaddr_un first; the system socket is then bound and listening, or
 * connected, before AddSocket gives it a handle, so a failure up to that point only has a
 * descriptor, and for a listener perhaps a file, to undo. The phase and the armed flags are set
 * last, under the state's lock, and UpdateInterest follows them.
 */
#include "platform/net/local_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/socket_table.h"

namespace platform {
namespace {

using netdetail::Fail;
using netdetail::FailErrno;
using netdetail::SocketKind;
using netdetail::StreamPhase;

// The address of a name; false when it does not fit.
bool Address(const std::string& name, sockaddr_un& address, socklen_t& length) {
  // The zeroing supplies the leading zero byte of an abstract name and the terminator of a path.
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const bool abstract = !name.empty() && name.front() == '@';
  const std::string bytes = abstract ? name.substr(1) : name;
  // One byte must stay free for that zero, and a path with a zero inside would be cut short there.
  if (bytes.empty() || bytes.size() >= sizeof address.sun_path || bytes.find('\0') != std::string::npos) return false;
  // An abstract name is a leading zero byte and then the name, unterminated.
  std::memcpy(address.sun_path + (abstract ? 1 : 0), bytes.data(), bytes.size());
  // The extra 1 is the leading zero or the terminator. For an abstract name the length is part of
  // its identity: "@ab" takes three path bytes, and counting more would make it a different name.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + bytes.size() + 1);
  return true;
}

bool IsAbstract(const std::string& name) { return !name.empty() && name.front() == '@'; }

// A socket file nobody listens on any more.
bool StaleSocketFile(const std::string& path, const sockaddr_un& address, socklen_t length) {
  // lstat does not follow a symbolic link, so a link to a socket is not taken for a stale one.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Only a refused connection proves that nobody listens. Any other failure leaves the file alone,
  // and bind then reports the name as in use. A live listener sees this probe as a connection that
  // closes at once.
  const bool refused = connect(probe, reinterpret_cast<const sockaddr*>(&address), length) != 0 && errno == ECONNREFUSED;
  close(probe);
  return refused;
}

}  // namespace

Socket ListenLocal(const std::string& name, int backlog) {
  sockaddr_un address;
  socklen_t length = 0;
  if (backlog < 0 || !Address(name, address, length)) {
    Fail(WSAEINVAL);
    return INVALID_SOCKET;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  // bind does not replace an existing file, so a stale one has to go first.
  if (!IsAbstract(name) && StaleSocketFile(name, address, length)) unlink(name.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // close may change errno, so it is saved first. The file is not removed here: after a failed
    // bind it may belong to someone else.
    const int e = errno;
    close(fd);
    Fail(SocketErrorFromErrno(e));
    return INVALID_SOCKET;
  }
  // Owner only, before anyone can be let in: connecting needs write permission.
  if ((!IsAbstract(name) && chmod(name.c_str(), S_IRUSR | S_IWUSR) != 0) || listen(fd, backlog) != 0) {
    const int e = errno;
    close(fd);
    // bind has succeeded by now, so the file is this call's own to remove.
    if (!IsAbstract(name)) unlink(name.c_str());
    Fail(SocketErrorFromErrno(e));
    return INVALID_SOCKET;
  }
  const Socket s = netdetail::AddSocket(fd, SocketKind::Stream);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  auto state = netdetail::FindSocket(s);
  std::lock_guard lock(state->mutex);
  state->phase = StreamPhase::Listening;
  state->acceptArmed = true;
  netdetail::UpdateInterest(*state, true);
  return s;
}

Socket ConnectLocal(const std::string& name) {
  sockaddr_un address;
  socklen_t length = 0;
  if (!Address(name, address, length)) {
    Fail(WSAEINVAL);
    return INVALID_SOCKET;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  int r;
  do {
    // The handle does not exist yet, so this connect blocks, and a signal that interrupts it leads
    // to another try.
    r = connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // A path that names nothing is refused as an address nobody listens on.
    const int e = errno == ENOENT ? ECONNREFUSED : errno;
    close(fd);
    Fail(SocketErrorFromErrno(e));
    return INVALID_SOCKET;
  }
  const Socket s = netdetail::AddSocket(fd, SocketKind::Stream);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  auto state = netdetail::FindSocket(s);
  std::lock_guard lock(state->mutex);
  // The connection is already made, so the state skips any connecting phase and both directions
  // are armed at once.
  state->phase = StreamPhase::Connected;
  state->readArmed = true;
  state->writeArmed = true;
  netdetail::UpdateInterest(*state, true);
  return s;
}

bool LocalPeerIsThisUser(Socket s) {
  auto state = netdetail::FindSocket(s);
  if (!state) return false;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // The kernel recorded these credentials when the connection was set up, so the peer cannot
  // choose them. If they cannot be read, the answer is false.
  if (getsockopt(state->fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == geteuid();
}

void RemoveLocalName(const std::string& name) {
  if (name.empty() || IsAbstract(name)) return;
  struct stat st {};
  // The type check keeps an ordinary file or a link of that name from being deleted.
  if (lstat(name.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(name.c_str());
}

}  // namespace platform
