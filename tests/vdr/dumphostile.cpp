// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Writes the hostile documents (tests/support/hostile.cpp) to DIR/NAME.xml
// and their table to DIR/hostile.tsv, one line each: name, result, bound
// line (empty for none), items (-1: not fixed), seconds, megabytes.
#include <cstdio>
#include <string>

#include "support/hostile.h"

int main(int argc, char *argv[])
{
  if (argc != 2) {
     fprintf(stderr, "usage: %s DIR\n", argv[0]);
     return 2;
     }
  const std::string dir = argv[1];
  FILE *table = fopen((dir + "/hostile.tsv").c_str(), "w");
  if (!table) {
     perror("hostile.tsv");
     return 1;
     }
  for (const hostile::Document &d : hostile::Documents()) {
      std::string path = dir + "/" + d.name + ".xml";
      FILE *f = fopen(path.c_str(), "wb");
      if (!f || fwrite(d.body.data(), 1, d.body.size(), f) != d.body.size() || fclose(f) != 0) {
         perror(path.c_str());
         return 1;
         }
      fprintf(table, "%s\t%d\t%s\t%d\t%g\t%ld\n", d.name, d.rc, d.boundLine ? d.boundLine : "", d.items, d.seconds,
              d.megabytes);
      }
  return fclose(table) == 0 ? 0 : 1;
}
