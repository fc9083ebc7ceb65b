/*
 * Provides the socket library's calls over POSIX sockets, with errors turned from errno into the
 * library's codes and kept per thread in LastError. A blocking connect, send or recv first waits
 * in poll on the socket and the thread's stop descriptor, then makes the system call without
 * waiting, so a time-out option or a stop ends the wait. Name look-ups under a stop descriptor run
 * on a detached thread that the caller may abandon, and gethostbyname builds its per-thread
 * hostent from them. A reset found by connect is kept in ResetSocket and reported by the next send
 * or recv on that socket.
 */
#include "platform/net/Winsock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Descriptors.h"

namespace Winsock {

namespace {

// Successful WSAStartup calls not yet matched by WSACleanup; socket refuses while it is 0. Atomic
// because any thread may start or clean up.
std::atomic<int> StartCount{0};
thread_local int LastError = 0;
// Set only through TStopScope; -1 means the thread's calls have nothing to stop them.
thread_local int StopDescriptor = -1;
// A connect whose peer reset the connection before the connect looked at it
// succeeded all the same; the reset, which reading the connect's outcome
// took off the socket, is the next transfer's to report.
thread_local SOCKET ResetSocket = INVALID_SOCKET;

// True once for the socket connect marked; clearing the mark means only the first transfer reports
// the reset.
bool TakeReset(SOCKET s) {
  if (s != ResetSocket)
    return false;
  ResetSocket = INVALID_SOCKET;
  return true;
}

// SOCKET_ERROR equals INVALID_SOCKET (-1), so socket can return this result as its own.
int Fail(int error) {
  LastError = error;
  return SOCKET_ERROR;
}

int FailErrno() {
  return Fail(WSAErrorFromErrno(errno));
}

// A descriptor fcntl refuses counts as non-blocking, so the call goes straight to the system and
// reports the system's errno.
bool IsBlocking(SOCKET s) {
  const int flags = fcntl(s, F_GETFL);
  return flags >= 0 && !(flags & O_NONBLOCK);
}

// The time-out option of a socket in milliseconds; -1 for none.
int OptionTimeOutMs(SOCKET s, int optname) {
  // A zero timeval is the system's "no time-out" and maps to -1; for example 2 s and 500000 µs
  // give 2500.
  timeval tv{};
  socklen_t length = sizeof tv;
  if (::getsockopt(s, SOL_SOCKET, optname, &tv, &length) != 0 ||
      (tv.tv_sec == 0 && tv.tv_usec == 0))
    return -1;
  return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

enum TWait { wtReady, wtTimedOut, wtStopped, wtFailed };

// Waits until the socket is ready for events, its time-out option runs out
// or the thread's stop descriptor turns readable. A blocking call never
// blocks in the system: it waits here, then makes the call without waiting.
TWait WaitReady(SOCKET s, short events, int optname) {
  const int timeOutMs = OptionTimeOutMs(s, optname);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Recomputed each round so that a poll retried after EINTR waits only what is left: a 3000 ms
    // option with 1200 ms spent polls 1800 ms, and once the time is spent it polls with 0.
    int left = -1;
    if (timeOutMs >= 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      left = std::max(0, timeOutMs - static_cast<int>(spent));
    }
    pollfd polls[2] = {{s, events, 0}, {StopDescriptor, POLLIN, 0}};
    // The stop entry is passed only when a descriptor is set; with none, only the socket is
    // polled.
    const int n = ::poll(polls, StopDescriptor >= 0 ? 2 : 1, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return wtFailed;
    if (n == 0)
      return wtTimedOut;
    // When the stop and the socket fire together, the stop wins.
    if (StopDescriptor >= 0 && polls[1].revents)
      return wtStopped;
    return wtReady;
  }
}

// wtFailed reaches the default case and reports poll's errno.
int FailWait(TWait wait) {
  switch (wait) {
  case wtTimedOut:
    return Fail(WSAETIMEDOUT);
  case wtStopped:
    return Fail(WSAEINTR);
  default:
    return FailErrno();
  }
}

// Per-thread answer of gethostbyname, as the socket library keeps it.
struct THostAnswer {
  // The vectors own the storage the hostent points into; each call on the thread reuses them, so
  // pointers from an earlier answer go stale at the next call.
  hostent Entry{};
  std::vector<in_addr> Addresses;
  std::vector<char*> AddressList;
  std::vector<char> Name;
  // An empty, null-terminated alias list.
  char* NoAliases[1] = {nullptr};
};
thread_local THostAnswer HostAnswer;

// Any getaddrinfo code not listed becomes WSANO_RECOVERY.
int LookupError(int gaiError) {
  switch (gaiError) {
  case EAI_CANCELED:
    return WSAEINTR;
  case EAI_NONAME:
    return WSAHOST_NOT_FOUND;
  case EAI_AGAIN:
    return WSATRY_AGAIN;
  case EAI_NODATA:
    return WSANO_DATA;
  case EAI_MEMORY:
    return WSAENOBUFS;
  case EAI_SYSTEM:
    // A look-up's thread refused, or the system out of processes.
    return errno == EAGAIN ? WSAEPROCLIM : WSAErrorFromErrno(errno);
  default:
    return WSANO_RECOVERY;
  }
}

// A zero-time poll; with no stop descriptor the negative descriptor is ignored by poll, so the
// result is false.
bool StopRequested() {
  pollfd stop{StopDescriptor, POLLIN, 0};
  return ::poll(&stop, 1, 0) > 0;
}

// A look-up that its waiter may abandon: whichever of the two lets go last
// frees the answer and the descriptor that tells the end.
struct TLookup {
  // Held by shared_ptr by both GetAddrInfo and the look-up thread; the destructor frees Found only
  // when the caller did not take it.
  std::string Name;
  addrinfo Hints{};
  int Result = EAI_SYSTEM;
  addrinfo* Found = nullptr;
  std::atomic<bool> Finished{false};
  // A negative value makes GetAddrInfo give up with EAI_AGAIN before any thread starts.
  const int Ended = OutsideReserve(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));

  ~TLookup() {
    if (Found)
      freeaddrinfo(Found);
    if (Ended >= 0)
      close(Ended);
  }
};

// Finished is stored with release after Result and Found are written, so a waiter that sees it
// with acquire also sees them; the eventfd write then wakes its poll.
void RunLookup(const std::shared_ptr<TLookup>& lookup) {
  lookup->Result = getaddrinfo(lookup->Name.c_str(), nullptr, &lookup->Hints, &lookup->Found);
  lookup->Finished.store(true, std::memory_order_release);
  const uint64_t one = 1;
  [[maybe_unused]] auto written = write(lookup->Ended, &one, sizeof one);
}

// Waits for the look-up's end or the thread's stop, whichever comes first.
bool WaitLookup(const TLookup& lookup) {
  // Finished is checked before every poll, so the eventfd, which is never read, only has to wake
  // the loop once. On a stop it still reports a look-up that ended at the same moment; a failed
  // poll other than EINTR gives false.
  pollfd polls[2] = {{lookup.Ended, POLLIN, 0}, {StopDescriptor, POLLIN, 0}};
  for (;;) {
    if (lookup.Finished.load(std::memory_order_acquire))
      return true;
    const int n = ::poll(polls, 2, -1);
    if (n < 0 && errno != EINTR)
      return false;
    if (n > 0 && polls[1].revents)
      return lookup.Finished.load(std::memory_order_acquire);
  }
}

} // namespace

// Without a stop descriptor the system look-up runs on the calling thread and cannot be cut short.
// Only the four scalar hint fields are copied, so the thread, which may outlive this call, holds
// no pointer into the caller's hints.
int GetAddrInfo(const char* name, const addrinfo* hints, addrinfo** found) {
  *found = nullptr;
  if (!name)
    return EAI_NONAME;
  if (StopDescriptor < 0)
    return getaddrinfo(name, nullptr, hints, found);
  if (StopRequested())
    return EAI_CANCELED;
  auto lookup = std::make_shared<TLookup>();
  if (lookup->Ended < 0)
    return EAI_AGAIN;
  lookup->Name = name;
  if (hints) {
    lookup->Hints.ai_flags = hints->ai_flags;
    lookup->Hints.ai_family = hints->ai_family;
    lookup->Hints.ai_socktype = hints->ai_socktype;
    lookup->Hints.ai_protocol = hints->ai_protocol;
  }
  try {
    // The lambda holds a second reference, so the TLookup lives until both this call and the
    // thread have let go of it.
    LaunchThread([lookup] { RunLookup(lookup); }).detach();
  } catch (const std::system_error& error) {
    errno = error.code().value();
    return EAI_SYSTEM;
  }
  // When abandoned, the answer stays with the thread's reference and is freed by TLookup's
  // destructor.
  if (!WaitLookup(*lookup))
    return StopRequested() ? EAI_CANCELED : EAI_SYSTEM;
  *found = std::exchange(lookup->Found, nullptr);
  return lookup->Result;
}

// The previous descriptor is restored on destruction, so scopes nest.
TStopScope::TStopScope(int fd) : previous(StopDescriptor) {
  StopDescriptor = fd;
}

TStopScope::~TStopScope() {
  StopDescriptor = previous;
}

// EPIPE counts as a reset, 0 stays 0, and any errno not listed becomes WSAEINVAL.
int WSAErrorFromErrno(int error) {
  switch (error) {
  case 0:
    return 0;
  case EINTR:
    return WSAEINTR;
  case EBADF:
    return WSAENOTSOCK;
  case EACCES:
  case EPERM:
    return WSAEACCES;
  case EFAULT:
    return WSAEFAULT;
  case EINVAL:
    return WSAEINVAL;
  case EMFILE:
  case ENFILE:
    return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
  case EWOULDBLOCK:
#endif
  case EAGAIN:
    return WSAEWOULDBLOCK;
  case EINPROGRESS:
    return WSAEINPROGRESS;
  case EALREADY:
    return WSAEALREADY;
  case ENOTSOCK:
    return WSAENOTSOCK;
  case EDESTADDRREQ:
    return WSAEDESTADDRREQ;
  case EMSGSIZE:
    return WSAEMSGSIZE;
  case EPROTOTYPE:
    return WSAEPROTOTYPE;
  case ENOPROTOOPT:
    return WSAENOPROTOOPT;
  case EPROTONOSUPPORT:
    return WSAEPROTONOSUPPORT;
  case ESOCKTNOSUPPORT:
    return WSAESOCKTNOSUPPORT;
  case EOPNOTSUPP:
    return WSAEOPNOTSUPP;
  case EPFNOSUPPORT:
    return WSAEPFNOSUPPORT;
  case EAFNOSUPPORT:
    return WSAEAFNOSUPPORT;
  case EADDRINUSE:
    return WSAEADDRINUSE;
  case EADDRNOTAVAIL:
    return WSAEADDRNOTAVAIL;
  case ENETDOWN:
    return WSAENETDOWN;
  case ENETUNREACH:
    return WSAENETUNREACH;
  case ENETRESET:
    return WSAENETRESET;
  case ECONNABORTED:
    return WSAECONNABORTED;
  case ECONNRESET:
  case EPIPE:
    return WSAECONNRESET;
  case ENOBUFS:
  case ENOMEM:
    return WSAENOBUFS;
  case EISCONN:
    return WSAEISCONN;
  case ENOTCONN:
    return WSAENOTCONN;
  case ESHUTDOWN:
    return WSAESHUTDOWN;
  case ETIMEDOUT:
    return WSAETIMEDOUT;
  case ECONNREFUSED:
    return WSAECONNREFUSED;
  case ENAMETOOLONG:
    return WSAENAMETOOLONG;
  case EHOSTDOWN:
    return WSAEHOSTDOWN;
  case EHOSTUNREACH:
    return WSAEHOSTUNREACH;
  default:
    return WSAEINVAL;
  }
}

// The low byte is the major version: MAKEWORD(2, 2), 0x0202, is accepted, MAKEWORD(2, 3) is
// refused and MAKEWORD(1, 5) is accepted. The result is returned, not stored in LastError.
int WSAStartup(WORD versionRequested, WSADATA* data) {
  if (!data)
    return WSAEFAULT;
  const unsigned major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
  if (major < 1 || major > 2 || (major == 2 && minor > 2))
    return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  data->wVersion = versionRequested;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "POSIX sockets");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = 0xFFFF;
  ++StartCount;
  return 0;
}

// The compare-exchange loop decrements only while the count is positive, reloading it on each
// failed exchange, so surplus calls fail with WSANOTINITIALISED and the count never drops below
// zero.
int WSACleanup() {
  int count = StartCount.load();
  while (count > 0 && !StartCount.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0 ? 0 : Fail(WSANOTINITIALISED);
}

int WSAGetLastError() {
  return LastError;
}

void WSASetLastError(int error) {
  LastError = error;
}

SOCKET socket(int af, int type, int protocol) {
  if (StartCount.load() == 0)
    return Fail(WSANOTINITIALISED);
  // SOCK_CLOEXEC keeps the socket out of programs the process starts.
  const int s = OutsideReserve(::socket(af, type | SOCK_CLOEXEC, protocol));
  return s < 0 ? FailErrno() : s;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  // The millisecond count is read with memcpy, needing no alignment, and becomes a timeval: 2500
  // gives 2 s and 500000 µs.
  if (level == SOL_SOCKET && (optname == SO_RCVTIMEO || optname == SO_SNDTIMEO)) {
    if (!optval || optlen < static_cast<int>(sizeof(uint32_t)))
      return Fail(WSAEFAULT);
    uint32_t ms;
    std::memcpy(&ms, optval, sizeof ms);
    const timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000) * 1000};
    return ::setsockopt(s, level, optname, &tv, sizeof tv) == 0 ? 0 : FailErrno();
  }
  if (level == SOL_SOCKET && optname == SO_LINGER) {
    // The library's linger record holds two 16-bit fields.
    if (!optval || optlen < 4)
      return Fail(WSAEFAULT);
    uint16_t fields[2];
    std::memcpy(fields, optval, sizeof fields);
    // The first field is the on/off switch and the second the linger time.
    const ::linger l{fields[0], fields[1]};
    return ::setsockopt(s, level, optname, &l, sizeof l) == 0 ? 0 : FailErrno();
  }
  return ::setsockopt(s, level, optname, optval, static_cast<socklen_t>(optlen)) == 0 ? 0
                                                                                      : FailErrno();
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  return ::bind(s, name, static_cast<socklen_t>(namelen)) == 0 ? 0 : FailErrno();
}

// AF_INET makes every ai_addr a sockaddr_in; SOCK_STREAM keeps each address from appearing once
// per socket type.
hostent* gethostbyname(const char* name) {
  if (!name) {
    Fail(WSAEFAULT);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = GetAddrInfo(name, &hints, &found)) {
    Fail(LookupError(error));
    return nullptr;
  }
  THostAnswer& answer = HostAnswer;
  answer.Addresses.clear();
  for (const addrinfo* a = found; a; a = a->ai_next)
    answer.Addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
  freeaddrinfo(found);
  answer.AddressList.clear();
  for (in_addr& address : answer.Addresses)
    answer.AddressList.push_back(reinterpret_cast<char*>(&address));
  answer.AddressList.push_back(nullptr);
  // The terminating zero is copied with the name.
  answer.Name.assign(name, name + std::strlen(name) + 1);
  answer.Entry.h_name = answer.Name.data();
  answer.Entry.h_aliases = answer.NoAliases;
  answer.Entry.h_addrtype = AF_INET;
  answer.Entry.h_length = sizeof(in_addr);
  // Addresses is complete before pointers into it are taken, so no reallocation moves them
  // afterwards.
  answer.Entry.h_addr_list = answer.AddressList.data();
  return &answer.Entry;
}

in_addr_t inet_addr(const char* cp) {
  return cp ? ::inet_addr(cp) : INADDR_NONE;
}

// A blocking connect waits at most the send time-out, as the system's does,
// and gives up when the thread is told to stop.
int connect(SOCKET s, const sockaddr* name, int namelen) {
  // A non-blocking socket goes straight to the system, so a connect under way reports
  // WSAEINPROGRESS.
  const bool blocking = IsBlocking(s);
  if (!blocking) {
    if (::connect(s, name, static_cast<socklen_t>(namelen)) == 0)
      return 0;
    return FailErrno();
  }
  // The socket is switched to non-blocking for the duration, so the wait happens in WaitReady with
  // its time-out and stop.
  const int flags = fcntl(s, F_GETFL);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0)
    return FailErrno();
  int result = 0;
  if (::connect(s, name, static_cast<socklen_t>(namelen)) != 0) {
    if (errno != EINPROGRESS) {
      result = FailErrno();
    } else if (const TWait wait = WaitReady(s, POLLOUT, SO_SNDTIMEO); wait != wtReady) {
      result = FailWait(wait);
    } else {
      int error = 0;
      socklen_t length = sizeof error;
      // Reading SO_ERROR also clears it; a reset found here is left for the next transfer, and
      // connect itself succeeds.
      if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
      if (error == ECONNRESET)
        ResetSocket = s;
      else if (error != 0)
        result = Fail(WSAErrorFromErrno(error));
    }
  }
  // The original flags go back on every path, failures included.
  fcntl(s, F_SETFL, flags);
  return result;
}

// A blocking send returns once every byte is on its way, as the socket
// library's does; a signal never cuts a call short.
int send(SOCKET s, const char* buf, int len, int flags) {
  // A blocking socket loops until all len bytes are sent; a non-blocking one returns after the
  // first write, possibly partial. A len of 0 or less returns 0 without a system call.
  // MSG_NOSIGNAL turns SIGPIPE into EPIPE, reported as WSAECONNRESET.
  if (TakeReset(s))
    return Fail(WSAECONNRESET);
  const bool blocking = IsBlocking(s);
  int sent = 0;
  while (sent < len) {
    if (blocking)
      if (const TWait wait = WaitReady(s, POLLOUT, SO_SNDTIMEO); wait != wtReady)
        return FailWait(wait);
    const ssize_t n =
        ::send(s, buf + sent, static_cast<size_t>(len - sent), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    // On a blocking socket EAGAIN after readiness means waiting again, not failing.
    if (n < 0 && (errno == EINTR || (blocking && (errno == EAGAIN || errno == EWOULDBLOCK))))
      continue;
    if (n < 0)
      return FailErrno();
    sent += static_cast<int>(n);
    if (!blocking)
      break;
  }
  return sent;
}

// Returns 0 when the peer has closed its side; MSG_DONTWAIT keeps the system call from blocking
// once WaitReady said the socket is readable.
int recv(SOCKET s, char* buf, int len, int flags) {
  if (TakeReset(s))
    return Fail(WSAECONNRESET);
  const bool blocking = IsBlocking(s);
  for (;;) {
    if (blocking)
      if (const TWait wait = WaitReady(s, POLLIN, SO_RCVTIMEO); wait != wtReady)
        return FailWait(wait);
    const ssize_t n = ::recv(s, buf, static_cast<size_t>(len), flags | MSG_DONTWAIT);
    if (n >= 0)
      return static_cast<int>(n);
    if (errno == EINTR || (blocking && (errno == EAGAIN || errno == EWOULDBLOCK)))
      continue;
    return FailErrno();
  }
}

// FIONBIO is the only command; any other gives WSAEINVAL.
int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  if (cmd != static_cast<long>(FIONBIO))
    return Fail(WSAEINVAL);
  if (!argp)
    return Fail(WSAEFAULT);
  const int flags = fcntl(s, F_GETFL);
  if (flags < 0)
    return FailErrno();
  const int wanted = *argp ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return fcntl(s, F_SETFL, wanted) == 0 ? 0 : FailErrno();
}

// Clearing the mark keeps a later socket given the same number from inheriting the reset.
int closesocket(SOCKET s) {
  TakeReset(s);
  return ::close(s) == 0 ? 0 : FailErrno();
}

int GetStopDescriptor() {
  return StopDescriptor;
}

void FdZero(fd_set* set) {
  set->fd_count = 0;
}

// A socket already present is not added twice, and one beyond SocketSetSize is dropped without an
// error.
void FdSet(SOCKET s, fd_set* set) {
  if (FdIsSet(s, set) || set->fd_count >= SocketSetSize)
    return;
  set->fd_array[set->fd_count++] = s;
}

bool FdIsSet(SOCKET s, const fd_set* set) {
  for (unsigned i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s)
      return true;
  return false;
}

// Each entry of each set becomes its own pollfd, so a socket in two sets counts twice in the
// result. No entries at all gives WSAEINVAL; the sets are cleared only after poll succeeds, and a
// timeout of 1500 µs polls 1 ms.
int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  fd_set* sets[3] = {readfds, writefds, exceptfds};
  const short events[3] = {POLLIN, POLLOUT, POLLPRI};
  std::vector<pollfd> polls;
  std::vector<int> setOf;
  for (int k = 0; k < 3; ++k)
    for (unsigned i = 0; sets[k] && i < sets[k]->fd_count; ++i) {
      polls.push_back({sets[k]->fd_array[i], events[k], 0});
      setOf.push_back(k);
    }
  if (polls.empty())
    return Fail(WSAEINVAL);
  const int ms = timeout ? static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
  const int n = ::poll(polls.data(), polls.size(), ms);
  if (n < 0)
    return FailErrno();
  for (fd_set* set : sets)
    if (set)
      FdZero(set);
  int ready = 0;
  for (size_t i = 0; i < polls.size(); ++i) {
    // Read and except entries count hang-ups and errors as ready, so a closed peer shows in the
    // read set; write entries count POLLOUT only.
    const short mask = setOf[i] == 1 ? POLLOUT : POLLIN | POLLPRI | POLLHUP | POLLERR;
    // A single invalid descriptor fails the whole call, leaving the sets already cleared.
    if (polls[i].revents & POLLNVAL)
      return Fail(WSAENOTSOCK);
    if (polls[i].revents & mask) {
      FdSet(polls[i].fd, sets[setOf[i]]);
      ++ready;
    }
  }
  return ready;
}

} // namespace Winsock
