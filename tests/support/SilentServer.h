#pragma once
// A loopback server that never answers a connect: it listens, but its queue
// of connections nobody accepts is full, so the system drops further SYNs as
// a firewall does and a client's connect waits for its time-out.
#include <string>
#include <vector>

class TSilentServer {
public:
  TSilentServer();
  ~TSilentServer();
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;

  int Port() const { return port; }
  // "http://127.0.0.1:port/" followed by path.
  std::string Url(const std::string& path) const;
  // True when a connect now stays unanswered for waitMs.
  bool ConnectStalls(int waitMs) const;
  // The clients' connects that wait for an answer now: sockets of this
  // network in SYN-SENT towards the port, the server's own left out.
  int WaitingConnects() const;
  // Waits until at least count connects wait; false after timeoutMs.
  bool WaitForWaitingConnects(int count, int timeoutMs = 30000) const;

private:
  int listener = -1;
  int port = 0;
  std::vector<int> fillers;
  std::vector<int> fillerPorts; // their local ports
};
