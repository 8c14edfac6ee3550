// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Serves the file FILE at /feed.xml from the in-process benchmark's loopback
// server (bench/server.cpp), for the real-VDR stage's --server native:
// prints the server's base URL ("http://127.0.0.1:PORT") on a line of its
// own, then serves until its standard input is closed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../server.h"

int main(int argc, char *argv[])
{
  if (argc != 2) {
     fprintf(stderr, "usage: %s FILE\n", argv[0]);
     return 2;
     }
  std::ifstream f(argv[1], std::ios::binary);
  std::stringstream body;
  body << f.rdbuf();
  if (!f) {
     perror(argv[1]);
     return 1;
     }
  bench::Server server;
  server.Add("/feed.xml", body.str());
  if (!server.Start()) {
     perror("loopback server");
     return 1;
     }
  printf("%s\n", server.Url("").c_str());
  fflush(stdout);
  while (getchar() != EOF)
        ;
  server.Stop();
  return 0;
}
