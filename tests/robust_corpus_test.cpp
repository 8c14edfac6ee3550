// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Every document of the shared RSS corpus either parses into a clean item
// list or fails with one clean error, in both system character sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "feed/parser.h"
#include "host/own/hoststate.h"
#include "robust/util.h"
#include "text/utf8.h"

namespace {

const unsigned kMaxBody = 1048576;

std::string CorpusDir() {
  const char *env = getenv("DEVEREZU_CORPUS");
  if (env && *env)
    return env;
  return std::string(SOURCE_DIR) + "/../shared/corpus";
}

void Collect(const std::string &dir, std::vector<std::string> *files) {
  for (const std::string &name : robust::ListDir(dir)) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      Collect(path, files);
    else if (S_ISREG(st.st_mode) && name.rfind("LICENSE", 0) != 0 && name != "README.md")
      files->push_back(path);
  }
}

struct Outcome {
  int rc;
  int items;
};

struct Totals {
  int parsed = 0, failedParse = 0, failedTransfer = 0, items = 0;
};

// Runs a directory tree of documents through DownloadAndParse.
class DocumentsTest : public ::testing::Test {
 protected:
  virtual std::string Dir() const = 0;
  void SetUp() override {
    dir_ = Dir();
    Collect(dir_, &files_);
    if (files_.empty())
      GTEST_SKIP() << "no documents at " << dir_ << "; skipping";
    std::sort(files_.begin(), files_.end());
    copyAt_.emplace(scratch_ / "copy.xml");
  }
  void TearDown() override {
    cCharSetConv::SetSystemCharacterTable(nullptr);
    Parser.items.Clear();
  }

  // Parses every document and checks the per-document invariants; returns
  // the outcome per file.
  void RunAll(bool utf8System, Totals *totals, std::map<std::string, Outcome> *outcomes) {
    for (const std::string &path : files_) {
      std::string rel = path.substr(dir_.size() + 1);
      SCOPED_TRACE(rel);
      struct stat st;
      stat(path.c_str(), &st);
      log_.Lines.clear();
      int rc = Parser.DownloadAndParse(robust::FileUrl(path).c_str());
      std::vector<std::string> errors = log_.Texts(LOG_ERR);
      if (rc == 0) {
        totals->parsed++;
        EXPECT_TRUE(errors.empty()) << errors[0];
      } else if (rc == -3) {
        totals->failedParse++;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Deverezu: cParser::DownloadAndParse(): Parse error at line ", 0), 0u) << errors[0];
      } else if (rc == -2) {
        // Only a document that cannot be transferred: one over the size limit.
        totals->failedTransfer++;
        EXPECT_GT(st.st_size, kMaxBody);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Deverezu: cParser::DownloadAndParse(): couldn't download the stream");
      } else {
        ADD_FAILURE() << "return code " << rc;
      }
      int n = 0;
      for (const cItem *it = Parser.items.First(); it; it = Parser.items.Next(it), n++) {
        struct Field {
          const char *name, *text;
          size_t room;
        } fields[] = {
            {"date", it->GetDate(), cItem::DateRoom},
            {"title", it->GetTitle(), cItem::TitleRoom},
            {"link", it->GetLink(), cItem::LinkRoom},
            {"description", it->GetDescription(), cItem::DescriptionRoom},
        };
        for (const Field &f : fields) {
          ASSERT_NE(f.text, nullptr) << f.name;
          EXPECT_LT(strlen(f.text), f.room) << f.name << " of item " << n;
          if (utf8System) {
            EXPECT_TRUE(Utf8Valid(f.text)) << f.name << " of item " << n << ": " << f.text;
          }
        }
        EXPECT_NE(it->GetTitle()[0], 0) << "item " << n << " listed without a title";
      }
      EXPECT_EQ(n, Parser.items.Count());
      totals->items += n;
      (*outcomes)[rel] = Outcome{rc, n};
    }
  }

  std::string dir_;
  std::vector<std::string> files_;
  robust::ScratchDir scratch_;
  std::optional<testutil::CopyFileAt> copyAt_;
  // Debug level: the channel and setter log formatting runs on every text too.
  testutil::LogCapture log_{3};
};

class CorpusTest : public DocumentsTest {
  // Absent in a clone outside our CI: the test then says so and skips.
  std::string Dir() const override { return CorpusDir(); }
};

// Inputs that once broke the parser fuzz target.
class FuzzRegressionTest : public DocumentsTest {
  std::string Dir() const override { return std::string(SOURCE_DIR) + "/tests/fuzz/regressions/parser"; }
};

TEST_F(FuzzRegressionTest, KeptInputsParseOrFailCleanly) {
  Totals totals;
  std::map<std::string, Outcome> outcomes;
  for (const char *set : {static_cast<const char *>(nullptr), "ISO-8859-15"}) {
    cCharSetConv::SetSystemCharacterTable(set);
    RunAll(set == nullptr, &totals, &outcomes);
  }
  Parser.items.Clear();
  EXPECT_TRUE(robust::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
}

TEST_F(CorpusTest, EveryDocumentParsesOrFailsCleanly) {
  Totals utf8;
  cCharSetConv::SetSystemCharacterTable(nullptr);
  std::map<std::string, Outcome> a, b;
  RunAll(true, &utf8, &a);
  printf("corpus (UTF-8 system): %zu documents, %d parsed, %d failed with -3, %d failed with -2, %d items\n",
         files_.size(), utf8.parsed, utf8.failedParse, utf8.failedTransfer, utf8.items);

  // Pinned: a change here is a change in behaviour to look at.
  EXPECT_EQ(utf8.parsed, 633);
  EXPECT_EQ(utf8.failedParse, 283);
  EXPECT_EQ(utf8.failedTransfer, 1);
  EXPECT_EQ(utf8.items, 551);

  // The system character set changes the texts, never what is listed.
  Totals latin;
  cCharSetConv::SetSystemCharacterTable("ISO-8859-15");
  RunAll(false, &latin, &b);
  printf("corpus (ISO-8859-15 system): %d parsed, %d failed with -3, %d items\n", latin.parsed, latin.failedParse,
         latin.items);
  for (const auto &[rel, outcome] : a) {
    EXPECT_EQ(b[rel].rc, outcome.rc) << rel;
    EXPECT_EQ(b[rel].items, outcome.items) << rel;
  }
  Parser.items.Clear();
  EXPECT_TRUE(robust::NoLeaksNow()) << "LeakSanitizer found leaks (see its report above)";
}

}  // namespace
