/*
 * Binds a UDP socket to port 53 on a random address, never answers, and records the names asked of
 * it; the resolv.conf it writes lets a process in a mount namespace of its own point its resolver
 * there.
 */
#include "tests/support/SilentNameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The question's name of a query: length-prefixed labels after the 12-byte
// header; "" when it is not one.
std::string QuestionName(const unsigned char* bytes, size_t length) {
  std::string name;
  for (size_t at = 12; at < length;) {
    const size_t label = bytes[at++];
    if (label == 0)
      return name;
    if (label > 63 || at + label > length)
      return "";
    if (!name.empty())
      name += '.';
    name.append(reinterpret_cast<const char*>(bytes + at), label);
    at += label;
  }
  return "";
}

bool BindOver(const std::string& file, const char* target) {
  return mount(file.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

TSilentNameServer::TSilentNameServer() {
  // Another test's server may hold an address: each tries its own.
  std::random_device random;
  for (int attempt = 0; attempt < 64 && sock < 0; ++attempt) {
    // Nonblocking, so Queried's read loop ends once the queue is empty.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    // The low 16 bits are random from 1 to 0xFFFE; the high ones are fixed.
    at.sin_addr.s_addr = htonl(0x7F350000u | (random() % 0xFFFEu + 1));
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
      char text[INET_ADDRSTRLEN] = "";
      inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
      address = text;
      sock = fd;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  if (sock < 0)
    throw std::runtime_error("silent name server: no port 53 on loopback");
  // The longest wait the resolver allows for each of its tries.
  files.Write("resolv.conf", "nameserver " + address + "\noptions timeout:30 attempts:5\n");
}

TSilentNameServer::~TSilentNameServer() {
  close(sock);
}

const std::set<std::string>& TSilentNameServer::Queried() {
  unsigned char datagram[1500];
  for (ssize_t n; (n = recv(sock, datagram, sizeof datagram, 0)) > 0;)
    if (const std::string name = QuestionName(datagram, static_cast<size_t>(n)); !name.empty())
      names.insert(name);
  return names;
}

bool TSilentNameServer::EnterPrivateResolver(const std::string& hostsText,
                                             const std::string& hostName) const {
  // A new UTS namespace is made only when a host name is given, so sethostname stays inside it;
  // private propagation keeps the bind mounts from reaching the parent's namespace.
  if (unshare(CLONE_NEWNS | (hostName.empty() ? 0 : CLONE_NEWUTS)) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      !BindOver(files.File("resolv.conf"), "/etc/resolv.conf"))
    return false;
  if (!hostsText.empty() && !BindOver(files.Write("hosts", hostsText), "/etc/hosts"))
    return false;
  return hostName.empty() || sethostname(hostName.c_str(), hostName.size()) == 0;
}
