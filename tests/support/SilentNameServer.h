#pragma once
// A name server on loopback that never answers: a UDP socket on port 53 of
// a 127.x.y.z address of its own, which reads the queries and answers none,
// so that a look-up sent to it waits out the resolver's time-outs (made as
// long as the resolver allows). A process uses it in a private mount
// namespace whose /etc/resolv.conf names it alone.
#include <set>
#include <string>

#include "tests/support/TempDir.h"

class TSilentNameServer {
public:
  TSilentNameServer();
  ~TSilentNameServer();
  TSilentNameServer(const TSilentNameServer&) = delete;
  TSilentNameServer& operator=(const TSilentNameServer&) = delete;

  const std::string& Address() const { return address; }
  // The names asked for so far.
  const std::set<std::string>& Queried();

  // For the calling process (a forked child, before it execs): a mount
  // namespace of its own in which /etc/resolv.conf names this server and,
  // when hostsText is given, /etc/hosts holds it; with hostName, a host name
  // of its own too. False when any of it cannot be made.
  bool EnterPrivateResolver(const std::string& hostsText = "",
                            const std::string& hostName = "") const;

private:
  int sock = -1;
  std::string address;
  std::set<std::string> names;
  TTempDir files;
};
