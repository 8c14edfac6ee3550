// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "support/http_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>

namespace testhttp {

namespace {

const char *Reason(int Code)
{
  switch (Code) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

void Fail(const char *What)
{
  perror(What);
  abort();
}

} // namespace

Response Response::Ok(const std::string &Body, const std::string &ContentType)
{
  Response r;
  r.headers.push_back({"Content-Type", ContentType});
  r.body = Body;
  return r;
}

Response Response::Status(int Code, const std::string &Body)
{
  Response r;
  r.status = Code;
  r.body = Body;
  return r;
}

Response Response::Redirect(const std::string &Location, int Code)
{
  Response r;
  r.status = Code;
  r.headers.push_back({"Location", Location});
  return r;
}

Response Response::Silent(int Ms)
{
  Response r;
  r.silentMs = Ms;
  r.respond = false;
  return r;
}

Server::Server(void)
{
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
     Fail("testhttp: pipe2");
  listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0)
     Fail("testhttp: socket");
  int one = 1;
  setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(listenFd, (sockaddr *)&addr, sizeof(addr)) != 0)
     Fail("testhttp: bind");
  if (listen(listenFd, 16) != 0)
     Fail("testhttp: listen");
  socklen_t len = sizeof(addr);
  if (getsockname(listenFd, (sockaddr *)&addr, &len) != 0)
     Fail("testhttp: getsockname");
  port = ntohs(addr.sin_port);
  thread = std::thread(&Server::Run, this);
}

Server::~Server()
{
  Stop();
  // The pipe may go only after Stop has joined the thread, which polls it in WaitFor.
  close(wakeFds[0]);
  close(wakeFds[1]);
}

void Server::Serve(const std::string &Path, const Response &R)
{
  std::lock_guard<std::mutex> lock(mutex);
  responses[Path] = R;
}

std::string Server::Url(const std::string &Path) const
{
  return "http://127.0.0.1:" + std::to_string(port) + Path;
}

int Server::Hits(const std::string &Path) const
{
  std::lock_guard<std::mutex> lock(mutex);
  auto it = hits.find(Path);
  return it == hits.end() ? 0 : it->second;
}

int Server::Requests(void) const
{
  std::lock_guard<std::mutex> lock(mutex);
  int n = 0;
  for (const auto &h : hits)
      n += h.second;
  return n;
}

void Server::Stop(void)
{
  if (stopping.exchange(true))
     return;
  char c = 1;
  if (write(wakeFds[1], &c, 1) < 0) {
     // the pipe is non-blocking and nearly empty; a failed wake-up would only
     // delay the thread until its next poll time-out
     }
  if (thread.joinable())
     thread.join();
  if (listenFd >= 0) {
     close(listenFd);
     listenFd = -1;
     }
}

bool Server::WaitFor(int Fd, short Events, int Ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
      if (stopping)
         return false;
      int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left < 0)
         left = 0;
      pollfd fds[2] = {{wakeFds[0], POLLIN, 0}, {Fd, Events, 0}};
      int n = poll(fds, Fd >= 0 ? 2 : 1, left);
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0 || fds[0].revents)
         return false;
      if (n > 0 && Fd >= 0 && fds[1].revents)
         return true;
      if (left == 0)
         return false;
      }
}

bool Server::SendAll(int Fd, const char *Data, size_t Length)
{
  while (Length > 0) {
        ssize_t n = send(Fd, Data, Length, MSG_NOSIGNAL);
        if (n > 0) {
           Data += n;
           Length -= (size_t)n;
           continue;
           }
        if (n < 0 && errno == EINTR)
           continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(Fd, POLLOUT, 10000))
           continue;
        return false;  // the client went away, a stop, or it stopped reading
        }
  return true;
}

void Server::Run(void)
{
  while (!stopping) {
        if (!WaitFor(listenFd, POLLIN, 60000))
           continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
           continue;
        connections++;
        Handle(fd);
        close(fd);
        }
}

void Server::Handle(int Fd)
{
  // Read the request head; a GET has no body.
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos) {
        if (request.size() > 65536 || !WaitFor(Fd, POLLIN, 5000))
           return;
        char buf[4096];
        ssize_t n = recv(Fd, buf, sizeof(buf), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
           continue;
        if (n <= 0)
           return;
        request.append(buf, (size_t)n);
        }
  size_t sp1 = request.find(' ');
  size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
  std::string path = sp2 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);

  Response r = Response::Status(404);
  {
    std::lock_guard<std::mutex> lock(mutex);
    hits[path]++;
    auto it = responses.find(path);
    if (it != responses.end())
       r = it->second;
  }
  if (r.silentMs > 0) {
     WaitFor(-1, 0, r.silentMs);
     if (stopping)
        return;
     }
  if (!r.respond)
     return;

  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
  for (const auto &h : r.headers)
      head += h.first + ": " + h.second + "\r\n";
  if (r.chunked)
     head += "Transfer-Encoding: chunked\r\n";
  else if (r.contentLength == -1)
     head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  else if (r.contentLength != -2)
     head += "Content-Length: " + std::to_string(r.contentLength) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!SendAll(Fd, head.data(), head.size()))
     return;

  size_t total = r.body.size() < r.closeAfter ? r.body.size() : r.closeAfter;
  bool complete = total == r.body.size();
  if (r.chunked) {
     size_t piece = r.chunkSize ? r.chunkSize : 1;
     for (size_t at = 0; at < total; at += piece) {
         size_t n = total - at < piece ? total - at : piece;
         char size[32];
         snprintf(size, sizeof(size), "%zx\r\n", n);
         if (!SendAll(Fd, size, strlen(size)) || !SendAll(Fd, r.body.data() + at, n) || !SendAll(Fd, "\r\n", 2))
            return;
         }
     if (complete && !SendAll(Fd, "0\r\n\r\n", 5))
        return;
     }
  else if (!SendAll(Fd, r.body.data(), total)) {
     return;
     }
  // Let the client read everything before the socket goes: half-close, then
  // wait briefly for its end.
  shutdown(Fd, SHUT_WR);
  char buf[4096];
  while (WaitFor(Fd, POLLIN, 1000)) {
        ssize_t n = recv(Fd, buf, sizeof(buf), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
           continue;
        if (n <= 0)
           break;
        }
}

} // namespace testhttp
