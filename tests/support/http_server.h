// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// A loopback HTTP/1.1 server for tests, able to send broken responses.
//
//   testhttp::Server server;                       // 127.0.0.1, a free port
//   testhttp::Response r;
//   r.body = "<rss>...</rss>";
//   r.chunked = true;                              // or a lying contentLength,
//   server.Serve("/feed", r);                      // closeAfter, silentMs ...
//   Parser.DownloadAndParse(server.Url("/feed").c_str());
//
// One thread serves one connection at a time, one response per connection
// ("Connection: close"); while a connection is kept silent, others wait in the
// backlog. A path that has no response gets a 404 with an empty body. The
// query string is part of the path. Stop() (or the destructor) ends the
// thread promptly, also in the middle of a silence or a blocked send.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testhttp {

struct Response {
  int status = 200;
  // Extra header lines, sent in this order after the status line.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Send the body with "Transfer-Encoding: chunked", in chunks of chunkSize.
  bool chunked = false;
  size_t chunkSize = 16384;
  // The announced Content-Length: -1 announces the body's real size, -2
  // announces none (the end of the body is the end of the connection), any
  // other value is sent as it is, true or not. Not used when chunked.
  long long contentLength = -1;
  // Close the connection after this many body bytes (chunked: payload bytes),
  // whatever was announced.
  size_t closeAfter = SIZE_MAX;
  // After reading the request, stay silent this long before responding.
  int silentMs = 0;
  // False: send nothing at all, close after the silence.
  bool respond = true;

  static Response Ok(const std::string &Body, const std::string &ContentType = "application/rss+xml");
  static Response Status(int Code, const std::string &Body = "");
  static Response Redirect(const std::string &Location, int Code = 302);
  // Accept, read the request, say nothing for Ms milliseconds, close.
  static Response Silent(int Ms);
  };

class Server {
public:
  Server(void);   // binds 127.0.0.1 on a free port and starts serving; aborts the test binary if it can't
  ~Server();  // Stop()
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Sets (or replaces) the response for Path, such as "/feed"; thread-safe.
  void Serve(const std::string &Path, const Response &R);
  int Port(void) const { return port; }
  // "http://127.0.0.1:PORT" followed by Path.
  std::string Url(const std::string &Path) const;
  // Requests read for Path so far.
  int Hits(const std::string &Path) const;
  // Requests read for any path, and connections accepted, so far. More
  // connections than requests: a client connected that never sent a request
  // (such as one following a redirect to another scheme on this port).
  int Requests(void) const;
  int Connections(void) const { return connections; }
  // Ends the serving thread and closes the port; later connections are
  // refused. Safe to call more than once.
  void Stop(void);

private:
  void Run(void);
  void Handle(int Fd);
  bool WaitFor(int Fd, short Events, int Ms);  // false on stop or time-out
  bool SendAll(int Fd, const char *Data, size_t Length);

  int listenFd = -1;
  int wakeFds[2] = {-1, -1};
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> connections{0};
  mutable std::mutex mutex;
  std::map<std::string, Response> responses;
  std::map<std::string, int> hits;
  std::thread thread;
  };

} // namespace testhttp
