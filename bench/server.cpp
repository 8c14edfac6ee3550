// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cstring>

namespace bench {

// Start binds a loopback socket and launches a thread that takes clients in turn and answers each
// from the bodies map; Stop ends that thread, then closes the socket. The thread reads the map
// without a lock, so it must be filled beforehand. A listenFd of -1 means there is nothing to
// stop, so the destructor may follow an explicit Stop.
Server::~Server() { Stop(); }

bool Server::Start(void)
{
  listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0)
     return false;
  int one = 1;
  setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (bind(listenFd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listenFd, 64) != 0 ||
      getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
     close(listenFd);
     listenFd = -1;
     return false;
     }
  port = ntohs(a.sin_port);
  thread = std::thread(&Server::Run, this);
  return true;
}

void Server::Stop(void)
{
  if (listenFd < 0)
     return;
  stopping = true;
  if (thread.joinable())
     thread.join();
  close(listenFd);
  listenFd = -1;
}

std::string Server::Url(const std::string &Path) const
{
  return "http://127.0.0.1:" + std::to_string(port) + Path;
}

void Server::Run(void)
{
  while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
           continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
           timeval tv{5, 0};  // a client that never closes must not stall the server
           setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
           Serve(fd);
           close(fd);
           }
        }
}

void Server::Serve(int Fd)
{
  std::string req;
  char buf[4096];
  while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(Fd, buf, sizeof buf, 0);
        if (n <= 0)
           return;
        req.append(buf, static_cast<size_t>(n));
        }
  std::string path;
  size_t sp = req.find(' ');
  if (sp != std::string::npos) {
     size_t end = req.find(' ', sp + 1);
     path = req.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1);
     }
  auto it = bodies.find(path);
  std::string head;
  const std::string *body = nullptr;
  static const std::string notFound = "not found\n";
  if (it != bodies.end()) {
     body = &it->second;
     head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml; charset=UTF-8\r\n";
     }
  else {
     body = &notFound;
     head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
     }
  head += "Content-Length: " + std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n";
  std::string out = head + *body;
  size_t off = 0;
  while (off < out.size()) {
        ssize_t n = send(Fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
           return;
        off += static_cast<size_t>(n);
        }
  shutdown(Fd, SHUT_WR);
  // Drain until the client closes, so the close does not reset the connection.
  while (recv(Fd, buf, sizeof buf, 0) > 0) {
        }
}

} // namespace bench
