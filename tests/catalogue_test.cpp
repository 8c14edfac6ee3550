// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The German catalogue against the sources: every text the plugin marks for
// translation (as "make i18n" extracts them) has a German translation.
#include <string>

#include <gtest/gtest.h>

#include "support/testutil.h"

namespace {

TEST(GermanCatalogue, TranslatesEveryTextTheSourcesMark)
{
  testutil::TempDir tmp("deverezu-catalogue");
  ASSERT_FALSE(tmp.Path().empty());
  const std::string pot = tmp / "all.pot";
  const std::string script =
    std::string("cd '") + SOURCE_DIR + "' && "
    "xgettext -C -k -ktrDeverezu -ktrNOOP --from-code=UTF-8 -o '" + pot + "' "
    "plugin/*.cpp feed/*.cpp text/*.cpp feedlist/*.cpp menus/*.cpp && "
    "msgcmp po/de_DE.po '" + pot + "'";
  testutil::ProcessResult r = testutil::Run({"/bin/sh", "-c", script}, tmp.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // What was extracted: the texts of all three menus and the plugin object.
  std::string extracted = testutil::ReadFile(pot);
  for (const char *text : {"Select Deverezu item", "Deverezu item", "Deverezu-Impressum",
                           "Loading Deverezu items ...", "Show the new feeds around the Dozovid",
                           "Responsible for the content"})
      EXPECT_NE(extracted.find(text), std::string::npos) << text;
}

}  // namespace
