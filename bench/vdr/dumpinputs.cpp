// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Writes the benchmark inputs typical and max to DIR/NAME.xml, so the
// real-VDR stage serves the very bytes the in-process benchmark uses.
#include <cstdio>
#include <string>

#include "../inputs.h"

int main(int argc, char *argv[])
{
  if (argc != 2) {
     fprintf(stderr, "usage: %s DIR\n", argv[0]);
     return 2;
     }
  for (const bench::Input &in : { bench::MakeTypical(), bench::MakeMax() }) {
      std::string path = std::string(argv[1]) + "/" + in.name + ".xml";
      FILE *f = fopen(path.c_str(), "wb");
      if (!f || fwrite(in.body.data(), 1, in.body.size(), f) != in.body.size() || fclose(f) != 0) {
         perror(path.c_str());
         return 1;
         }
      printf("%s %zu bytes, %d items\n", in.name.c_str(), in.body.size(), in.items);
      }
  return 0;
}
