// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// A loopback HTTP/1.1 server on its own thread that serves fixed bodies by
// path, one connection at a time, each closed after its response.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace bench {

class Server {
public:
  Server(void) = default;
  ~Server();
  // Serves Body at Path ("/name"); call before Start.
  void Add(const std::string &Path, const std::string &Body) { bodies[Path] = Body; }
  bool Start(void);  // binds 127.0.0.1 on a free port
  void Stop(void);
  std::string Url(const std::string &Path) const;
private:
  void Run(void);
  void Serve(int Fd);
  std::map<std::string, std::string> bodies;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;
  };

} // namespace bench
