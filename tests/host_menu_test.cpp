// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's menus, text page, messages and plugin base, driven the way
// the host's main loop drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "hoststate.h"
#include "support/testutil.h"
#include "vdr/menu.h"
#include "vdr/osdbase.h"
#include "vdr/plugin.h"
#include "vdr/skins.h"
#include "vdr/status.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const hoststate::Screen &Screen(void) { return hoststate::CurrentScreen(); }

// A menu built from a row pattern: 'S' a selectable row, 'n' one that is not.
// Rows are named "row <index>".
class cTestMenu : public cOsdMenu {
public:
  // An empty pattern gives a menu without rows, and any letter but 'S' makes a row that cannot be
  // selected. The rows carry osUnknown, so Ok on one of them is answered like a key nobody
  // handled.
  explicit cTestMenu(const char *Title, const std::string &Pattern = "", bool *Deleted = nullptr)
  : cOsdMenu(Title), deleted(Deleted)
  {
    for (size_t i = 0; i < Pattern.size(); i++)
        Add(new cOsdItem(("row " + std::to_string(i)).c_str(), osUnknown, Pattern[i] == 'S'));
  }
  ~cTestMenu() override
  {
    // The flag is the way a test sees the deletion of a menu that a parent or the loop has taken
    // over. It is written during destruction, so the bool must live longer than the menu; null
    // means nobody is watching.
    if (deleted)
       *deleted = true;
  }
  using cOsdMenu::AddSubMenu;
  using cOsdMenu::DisplayMenu;
  using cOsdMenu::HasSubMenu;
  using cOsdMenu::SetHelp;
private:
  bool *deleted;
  };

class cTestText : public cMenuText {
public:
  cTestText(const char *Title, const char *Text, eDvbFont Font, bool *Deleted = nullptr)
  : cMenuText(Title, Text, Font), deleted(Deleted) {}
  ~cTestText() override
  {
    if (deleted)
       *deleted = true;
  }
private:
  bool *deleted;
  };

std::string Lines(int N)
{
  std::string s;
  for (int i = 0; i < N; i++)
      s += (i ? "\nline " : "line ") + std::to_string(i);
  return s;
}

class HostMenu : public ::testing::Test {
protected:
  void SetUp() override
  {
    hoststate::Reset();
    hoststate::SetScreenLines(10);
  }
  void TearDown() override
  {
    hoststate::SetScreenLines(10);
    hoststate::Reset();
  }
  testutil::LogCapture capture{3};
  std::vector<hoststate::LogLine> &log = capture.Lines;
  };

// The row the screen shows as current, "" for none.
std::string CurrentRow(void)
{
  const hoststate::Screen &s = Screen();
  return s.current >= 0 && size_t(s.current) < s.rows.size() ? s.rows[size_t(s.current)] : "";
}

TEST_F(HostMenu, CursorMovesOverSelectableRowsStopsAtTheEndsAndPages)
{
  struct Step { eKeys key; int current; const char *shownFirst; };
  struct Case {
    const char *name;
    std::string pattern;
    int lines;
    int startCurrent;  // after Display
    std::vector<Step> steps;
    };
  const Case cases[] = {
    { "stops at both ends, no wrap", "SSS", 10, 0,
      { { kUp, 0, "row 0" }, { kDown, 1, "row 0" }, { kDown, 2, "row 0" }, { kDown, 2, "row 0" },
        { kUp, 1, "row 0" }, { kUp, 0, "row 0" }, { kUp, 0, "row 0" } } },
    { "held keys move as well", "SSS", 10, 0,
      { { eKeys(kDown | k_Repeat), 1, "row 0" }, { eKeys(kDown | k_Repeat), 2, "row 0" },
        { eKeys(kUp | k_Repeat), 1, "row 0" } } },
    { "rows that cannot be selected are skipped", "nSnnSn", 10, 1,
      { { kUp, 1, "row 0" }, { kDown, 4, "row 0" }, { kDown, 4, "row 0" }, { kUp, 1, "row 0" } } },
    { "Down past the page brings in the next full page", "SSSSSSSSSSSS", 10, 0,
      { { kDown, 1, "row 0" }, { kDown, 2, "row 0" }, { kDown, 3, "row 0" }, { kDown, 4, "row 0" },
        { kDown, 5, "row 0" }, { kDown, 6, "row 0" }, { kDown, 7, "row 0" }, { kDown, 8, "row 0" },
        { kDown, 9, "row 0" }, { kDown, 10, "row 2" }, { kDown, 11, "row 2" }, { kDown, 11, "row 2" },
        { kUp, 10, "row 2" }, { kUp, 9, "row 2" }, { kUp, 8, "row 2" }, { kUp, 7, "row 2" },
        { kUp, 6, "row 2" }, { kUp, 5, "row 2" }, { kUp, 4, "row 2" }, { kUp, 3, "row 2" },
        { kUp, 2, "row 2" }, { kUp, 1, "row 0" } } },
    { "Left and Right page, clamped to the ends", std::string(25, 'S'), 10, 0,
      { { kRight, 10, "row 10" }, { kRight, 20, "row 15" }, { kRight, 24, "row 15" },
        { kRight, 24, "row 15" }, { eKeys(kLeft | k_Repeat), 14, "row 5" }, { kLeft, 4, "row 0" },
        { kLeft, 0, "row 0" }, { kLeft, 0, "row 0" } } },
    { "a page lands on the next selectable row", "SnnnS", 2, 0,
      { { kRight, 4, "row 3" }, { kLeft, 0, "row 0" } } },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      hoststate::SetScreenLines(c.lines);
      cTestMenu menu("Menu", c.pattern);
      menu.Display();
      ASSERT_EQ(menu.Current(), c.startCurrent);
      for (const Step &s : c.steps) {
          SCOPED_TRACE(s.key);
          EXPECT_EQ(menu.ProcessKey(s.key), osContinue);
          EXPECT_EQ(menu.Current(), s.current);
          // The screen shows the page holding the cursor, cursor marked.
          ASSERT_FALSE(Screen().rows.empty());
          EXPECT_EQ(Screen().rows[0], s.shownFirst);
          EXPECT_EQ(int(Screen().rows.size()), std::min<int>(c.lines, int(c.pattern.size())));
          // What a scroll bar needs: the whole list and the row shown first.
          EXPECT_EQ(Screen().listTotal, int(c.pattern.size()));
          EXPECT_EQ("row " + std::to_string(Screen().listOffset), s.shownFirst);
          EXPECT_EQ(CurrentRow(), "row " + std::to_string(s.current));
          }
      }
}

TEST_F(HostMenu, DisplayMakesTheFirstSelectableRowCurrentAndKeepsAGivenOne)
{
  {
    // Each menu sits in a block of its own and is gone before the next one is made, so the screen
    // shows one menu's doing at a time.
    cTestMenu menu("Menu", "nnSS");
    EXPECT_EQ(menu.Current(), -1);  // not before Display
    menu.Display();
    EXPECT_EQ(menu.Current(), 2);
    EXPECT_EQ(CurrentRow(), "row 2");
    EXPECT_THAT(Screen().selectable, ElementsAre(false, false, true, true));
  }
  {
    cTestMenu menu("Menu", "SS");
    // The true makes the new row current before anything is drawn. Display would otherwise pick
    // row 0, so the 2 below shows that it leaves a cursor alone that is already set.
    menu.Add(new cOsdItem("added"), true);
    menu.Display();
    EXPECT_EQ(menu.Current(), 2);
    EXPECT_THAT(Screen().rows, ElementsAre("row 0", "row 1", "added"));
  }
  {
    // No row can be selected: nothing on screen is marked current.
    cTestMenu menu("Menu", "nn");
    menu.Display();
    EXPECT_EQ(Screen().current, -1);
  }
}

TEST_F(HostMenu, AddAppendsOrInsertsAfterAndInsPutsBefore)
{
  cTestMenu menu("Menu");
  cOsdItem *a = new cOsdItem("a");
  cOsdItem *c = new cOsdItem("c");
  menu.Add(a);
  menu.Add(c);
  // The item a serves as the anchor here and for Ins below. From a, c the list becomes a, b, c,
  // and then first, a, b, c.
  menu.Add(new cOsdItem("b"), false, a);
  menu.Ins(new cOsdItem("first"), true, a);
  menu.Display();
  EXPECT_THAT(Screen().rows, ElementsAre("first", "a", "b", "c"));
  // Ins was told to make its row current, and that row now stands at index 0.
  EXPECT_EQ(menu.Current(), 0);
}

TEST_F(HostMenu, WithoutRowsCurrentIsMinusOneAndArrowsDoNothing)
{
  cTestMenu menu("Empty");
  menu.Display();
  EXPECT_EQ(menu.Current(), -1);
  EXPECT_THAT(Screen().rows, IsEmpty());
  EXPECT_EQ(Screen().title, "Empty");
  // The arrows belong to the menu even when it has no rows, so they give osContinue. Ok has no row
  // to take a state from and is therefore unknown.
  for (eKeys k : { kUp, kDown, kLeft, kRight }) {
      EXPECT_EQ(menu.ProcessKey(k), osContinue) << k;
      EXPECT_EQ(menu.Current(), -1) << k;
      }
  EXPECT_EQ(menu.ProcessKey(kOk), osUnknown);
}

TEST_F(HostMenu, KeysTheMenuDoesNotHandleAreUnknown)
{
  struct { eKeys key; eOSState state; } cases[] = {
    { kBack, osBack },
    { kOk, osUnknown },  // the row's state is osUnknown
    { eKeys(kOk | k_Repeat), osUnknown },
    { kRed, osUnknown },
    { kBlue, osUnknown },
    { k0, osUnknown },
    { k9, osUnknown },
    { kMenu, osUnknown },
    { kNone, osUnknown },
    { kDown, osContinue },
  };
  for (const auto &c : cases) {
      // A new menu for each key keeps the cursor moved by one case from reaching the next.
      cTestMenu menu("Menu", "SS");
      menu.Display();
      EXPECT_EQ(menu.ProcessKey(c.key), c.state) << c.key;
      }
}

TEST_F(HostMenu, TheCurrentRowSeesOkFirstAndGivesItsState)
{
  cTestMenu menu("Menu");
  menu.Add(new cOsdItem("plain"));
  menu.Add(new cOsdItem("ends", osEnd));
  menu.Display();
  // Moving off the first row matters: Ok must give the state of the row under the cursor, not that
  // of the first row.
  ASSERT_EQ(menu.ProcessKey(kDown), osContinue);
  EXPECT_EQ(menu.ProcessKey(kOk), osEnd);
  // Only a plain Ok: a held one is not the row's.
  EXPECT_EQ(menu.ProcessKey(eKeys(kOk | k_Repeat)), osUnknown);
  // ProcessKey merely reports a state. The osEnd above did not take the menu down, so it goes on
  // answering keys; closing is the work of whoever drives it, here MenuLoop.
  EXPECT_EQ(menu.ProcessKey(kBack), osBack);
}

TEST_F(HostMenu, SetHelpShowsTheButtonsAndDisplayRedrawsThem)
{
  cTestMenu menu("Menu", "S");
  // The buttons reach the screen at once, before the menu's first Display. They are numbered from
  // 0, and a null text leaves its button as "".
  menu.SetHelp(NULL, "Green", NULL, "Blue");
  EXPECT_EQ(Screen().buttons[0], "");
  EXPECT_EQ(Screen().buttons[1], "Green");
  EXPECT_EQ(Screen().buttons[2], "");
  EXPECT_EQ(Screen().buttons[3], "Blue");
  {
    cTestMenu other("Other");
    // Naming one button sets all four, so the "Blue" left by the first menu has to go. That menu
    // keeps its own texts, which is why its Display below can bring them back.
    other.SetHelp("Red");
    EXPECT_EQ(Screen().buttons[3], "");
  }
  menu.Display();
  EXPECT_EQ(Screen().buttons[1], "Green");
  EXPECT_EQ(Screen().buttons[3], "Blue");
}

TEST_F(HostMenu, SubMenuGetsKeysFirstAndClosesOnBack)
{
  bool subDeleted = false;
  cTestMenu parent("Parent", "SSS");
  parent.Display();
  // The parent's cursor leaves row 0 first, so that the checks after closing can tell a kept
  // cursor from one that was set anew.
  ASSERT_EQ(parent.ProcessKey(kDown), osContinue);
  // The parent owns sub once it has been added. The pointer is good for looking at its cursor
  // until Back closes it, and must not be used after that.
  cTestMenu *sub = new cTestMenu("Sub", "SSSS", &subDeleted);
  EXPECT_EQ(parent.AddSubMenu(sub), osContinue);
  EXPECT_EQ(Screen().title, "Sub");
  EXPECT_EQ(Screen().rows.size(), 4u);

  // Keys move the sub-menu's cursor, not the parent's.
  EXPECT_EQ(parent.ProcessKey(kDown), osContinue);
  EXPECT_EQ(parent.ProcessKey(kDown), osContinue);
  EXPECT_EQ(sub->Current(), 2);
  EXPECT_EQ(parent.Current(), 1);
  // Display goes to the open sub-menu.
  parent.Display();
  EXPECT_EQ(Screen().title, "Sub");
  // A state other than back is passed on unchanged.
  EXPECT_EQ(parent.ProcessKey(k5), osUnknown);
  EXPECT_FALSE(subDeleted);

  // The sub-menu answers Back with osBack. The parent takes that as the order to delete it, draws
  // itself again and returns osContinue; handed on as it is, the osBack would make the loop close
  // the parent too.
  EXPECT_EQ(parent.ProcessKey(kBack), osContinue);
  EXPECT_TRUE(subDeleted);
  EXPECT_FALSE(parent.HasSubMenu());
  EXPECT_EQ(Screen().title, "Parent");
  EXPECT_THAT(Screen().rows, ElementsAre("row 0", "row 1", "row 2"));
  EXPECT_EQ(CurrentRow(), "row 1");
  // With the sub-menu gone, Back is the parent's own again.
  EXPECT_EQ(parent.ProcessKey(kBack), osBack);
}

TEST_F(HostMenu, DestroyingAMenuDeletesItsOpenSubMenu)
{
  bool subDeleted = false;
  {
    cTestMenu parent("Parent", "S");
    // The sub-menu here is a text page, not a cOsdMenu with rows of ours: the parent has to delete
    // whatever kind of menu it was given.
    parent.AddSubMenu(new cTestText("Sub", "text", fontOsd, &subDeleted));
  }
  EXPECT_TRUE(subDeleted);
  EXPECT_FALSE(Screen().open);
}

TEST_F(HostMenu, OneMenuDisplayLivesFromTheFirstMenuToTheLast)
{
  EXPECT_FALSE(Screen().open);
  cTestMenu *a = new cTestMenu("A", "S");
  // Building a menu is enough to open the display; no Display call has been made yet.
  EXPECT_TRUE(Screen().open);
  cTestMenu *b = new cTestMenu("B", "S");
  EXPECT_EQ(a->DisplayMenu(), b->DisplayMenu());
  ASSERT_NE(a->DisplayMenu(), nullptr);
  b->Display();
  // The menu that opened the display goes first, and the display must stay for b. Its life
  // therefore depends on whether a menu is left, not on which one created it.
  delete a;
  EXPECT_TRUE(Screen().open);
  delete b;
  EXPECT_FALSE(Screen().open);
  EXPECT_EQ(Screen().title, "");
}

TEST_F(HostMenu, TextPageShowsItsTextAndTellsTheStatusMonitors)
{
  struct { eDvbFont font; bool fixed; } cases[] = { { fontOsd, false }, { fontFix, true }, { fontSml, false } };
  for (const auto &c : cases) {
      // The notes pile up from page to page, so without this Reset the second case would find two
      // of them where one is expected.
      hoststate::Reset();
      cMenuText page("Page", "one\ntwo", c.font);
      page.Display();
      EXPECT_EQ(Screen().title, "Page");
      EXPECT_TRUE(Screen().hasText);
      EXPECT_EQ(Screen().text, "one\ntwo");
      EXPECT_EQ(Screen().fixedFont, c.fixed) << c.font;
      ASSERT_EQ(hoststate::TextItemNotes().size(), 1u);
      EXPECT_TRUE(hoststate::TextItemNotes()[0].hasText);
      EXPECT_EQ(hoststate::TextItemNotes()[0].text, "one\ntwo");
      // This note carries a text, so its scroll flag stays false. The notes sent by scroll keys
      // are the other way round: no text, and scroll tells the direction.
      EXPECT_FALSE(hoststate::TextItemNotes()[0].scroll);
      }
}

// The text rows on screen, top to bottom.
std::vector<std::string> ShownRows(void)
{
  const hoststate::Screen &s = Screen();
  auto first = s.textRows.begin() + s.textOffset;
  return std::vector<std::string>(first, first + s.TextRowsShown());
}

TEST_F(HostMenu, TextPageArrowsScrollByRowOrPageAndUpMeansUpOrLeft)
{
  hoststate::SetScreenLines(10);
  cMenuText page("Page", Lines(30).c_str());
  page.Display();
  // Display has already left a note with the text. Clearing it lets the count after the loop stand
  // for keys alone.
  hoststate::TextItemNotes().clear();
  // Thirty rows with ten shown allow offsets from 0 to 20. Right from 1 gives 11, and the next one
  // would give 21 but is held at 20.
  struct { eKeys key; int offset; bool up; } steps[] = {
    { kUp, 0, true },                       // already at the top
    { kDown, 1, false },
    { eKeys(kDown | k_Repeat), 2, false },
    { kUp, 1, true },
    { kRight, 11, false },                  // by the ten rows shown
    { eKeys(kRight | k_Repeat), 20, false },// the last page: row 29 at the bottom
    { kRight, 20, false },
    { kDown, 20, false },
    { kLeft, 10, true },                    // Left scrolls up, a page
    { eKeys(kUp | k_Repeat), 9, true },
    { kLeft, 0, true },
    { kLeft, 0, true },
  };
  for (const auto &s : steps) {
      EXPECT_EQ(page.ProcessKey(s.key), osContinue) << s.key;
      EXPECT_EQ(Screen().textOffset, s.offset) << s.key;
      ASSERT_FALSE(hoststate::TextItemNotes().empty());
      const hoststate::TextItemNote &n = hoststate::TextItemNotes().back();
      EXPECT_FALSE(n.hasText) << s.key;
      EXPECT_EQ(n.scroll, s.up) << s.key;
      }
  // One note for each key, including the keys at either end that could not scroll.
  EXPECT_EQ(hoststate::TextItemNotes().size(), sizeof(steps) / sizeof(steps[0]));
  // The steps above ended at offset 0, so three times Right goes to 10, to 20 and then stays at
  // 20, where the last ten lines are in view.
  for (int i = 0; i < 3; i++)
      page.ProcessKey(kRight);
  EXPECT_EQ(ShownRows().front(), "line 20");
  EXPECT_EQ(ShownRows().back(), "line 29");
  // Showing the text again starts it at the top.
  page.Display();
  EXPECT_EQ(Screen().textOffset, 0);
}

TEST_F(HostMenu, TextIsWrappedToTheAreaAndPagingReachesEveryRow)
{
  // One paragraph of 300 numbered words wrapped at 20 columns: the rows
  // joined again are the text, and Right from top to bottom moves by the
  // seven rows shown until the last page puts the last row at the bottom.
  std::string text;
  for (int i = 0; i < 300; i++)
      text += (i ? " w" : "w") + std::to_string(i);
  // The size comes before the page so that its text is wrapped at 20 columns from the start.
  hoststate::SetScreenSize(20, 7);
  cMenuText page("Page", text.c_str());
  page.Display();
  const hoststate::Screen &s = Screen();
  // More than two pages of seven are needed, otherwise the loop below would meet the last page at
  // once and check no plain page step.
  ASSERT_GT(s.textRows.size(), 14u);
  std::string joined;
  for (const std::string &row : s.textRows) {
      EXPECT_LE(row.size(), 20u) << row;
      joined += (joined.empty() ? "" : " ") + row;
      }
  // A break between rows stands for the one blank between two words, so joining the rows with a
  // blank must give back the text with no word lost, doubled or split.
  EXPECT_EQ(joined, text);
  int last = int(s.textRows.size()) - 7;
  // The loop needs no end condition: expected grows by seven while last stays the same, so the
  // branch for the last page is reached, unless the assertion stops the test before.
  for (int expected = 7; ; expected += 7) {
      page.ProcessKey(kRight);
      if (expected >= last) {
         EXPECT_EQ(s.textOffset, last);
         break;
         }
      ASSERT_EQ(s.textOffset, expected);
      }
  EXPECT_EQ(ShownRows().back(), s.textRows.back());
}

TEST_F(HostMenu, TextThatFitsDoesNotScrollAndAShortOneStopsAtItsLastPage)
{
  cMenuText page("Page", "a\nb\nc");
  page.Display();
  for (eKeys k : { kRight, kDown, kRight })
      page.ProcessKey(k);
  EXPECT_EQ(Screen().textOffset, 0);
  // Twelve rows on ten lines leave two to scroll. The first Right would move by ten but stops at
  // 12 - 10 = 2, and the keys after it change nothing.
  cMenuText longer("Page", Lines(12).c_str());
  longer.Display();
  for (eKeys k : { kRight, kDown, kRight })
      longer.ProcessKey(k);
  EXPECT_EQ(Screen().textOffset, 2);
  EXPECT_EQ(ShownRows().back(), "line 11");
  // A null text counts as no text at all: no rows, and hasText stays false.
  cMenuText empty("Empty", NULL);
  empty.Display();
  EXPECT_FALSE(Screen().hasText);
  EXPECT_THAT(Screen().textRows, IsEmpty());
  // The key goes to the first page while the empty one was drawn last. With no rows there is
  // nothing to scroll, so the offset must hold at 0.
  page.ProcessKey(kDown);
  EXPECT_EQ(Screen().textOffset, 0);
}

TEST_F(HostMenu, ANewSizeWrapsTheTextAnewKeepingItsFirstShownWord)
{
  std::string text;
  for (int i = 0; i < 200; i++)
      text += (i ? " w" : "w") + std::to_string(i);
  hoststate::SetScreenSize(30, 5);
  cMenuText page("Page", text.c_str());
  page.Display();
  for (int i = 0; i < 12; i++)
      page.ProcessKey(kDown);
  // The first word of the top row is what must survive each new size. The search below puts blanks
  // around both sides, so that "w1" is not found inside "w10".
  std::string first = ShownRows().front().substr(0, ShownRows().front().find(' '));
  struct { int columns, lines; } sizes[] = { { 50, 8 }, { 12, 3 }, { 30, 5 } };
  for (const auto &z : sizes) {
      SCOPED_TRACE(z.columns);
      // No Display follows: the rows are read straight after the new size, so the change of size
      // itself has to wrap the text again.
      hoststate::SetScreenSize(z.columns, z.lines);
      for (const std::string &row : Screen().textRows)
          EXPECT_LE(int(row.size()), z.columns);
      // The first shown row holds that word.
      EXPECT_THAT(" " + ShownRows().front() + " ", ::testing::HasSubstr(" " + first + " "));
      }
  // Back at the first size, the same row is first again.
  EXPECT_EQ(ShownRows().front().substr(0, first.size() + 1), first + " ");
  // A size that shows it all goes back to the top: nothing is left below.
  hoststate::SetScreenSize(1000, 10);
  // The 200 words and their blanks make 889 bytes, which fit into one row of 1000 columns. An
  // offset kept from the narrower layout would point past that row.
  EXPECT_EQ(Screen().textOffset, 0);
}

TEST_F(HostMenu, RedisplayDrawsTheInnermostSubMenuKeepingRowAndTextPosition)
{
  hoststate::MenuLoop loop;
  // The loop owns the menu from Open on. The pointer is kept to hang a sub-menu into it and stays
  // good while the loop has the menu open.
  cTestMenu *parent = new cTestMenu("Parent", std::string(30, 'S'));
  loop.Open(parent);
  for (int i = 0; i < 14; i++)
      loop.Key(kDown);
  ASSERT_EQ(CurrentRow(), "row 14");
  // The cursor stands at row 14, far below a page of four. Redisplay has to choose a page that
  // holds it instead of starting again from the top.
  hoststate::SetScreenSize(40, 4);
  loop.Redisplay();
  EXPECT_EQ(Screen().rows.size(), 4u);
  EXPECT_EQ(CurrentRow(), "row 14");

  parent->AddSubMenu(new cTestText("Sub", Lines(40).c_str(), fontOsd));
  for (int i = 0; i < 9; i++)
      loop.Key(kDown);
  ASSERT_EQ(ShownRows().front(), "line 9");
  // Forty lines with twelve shown can scroll as far as 28, so offset 9 is still possible and must
  // not change.
  hoststate::SetScreenSize(40, 12);
  loop.Redisplay();
  EXPECT_EQ(Screen().title, "Sub");
  EXPECT_EQ(ShownRows().front(), "line 9");
  EXPECT_EQ(ShownRows().size(), 12u);
  // The parent was covered during the second change of size. Closing the page draws it again, with
  // its cursor where it was.
  loop.Key(kBack);
  EXPECT_EQ(Screen().title, "Parent");
  EXPECT_EQ(CurrentRow(), "row 14");
}

TEST_F(HostMenu, TextPageOkAndBackCloseOtherKeysContinue)
{
  // A text page differs from a menu of rows in two ways: a plain Ok closes it, and keys it has no
  // use for give osContinue instead of osUnknown.
  struct { eKeys key; eOSState state; } cases[] = {
    { kOk, osBack },
    { kBack, osBack },
    { eKeys(kOk | k_Repeat), osContinue },
    { kRed, osContinue },
    { kBlue, osContinue },
    { k3, osContinue },
    { kMenu, osContinue },
  };
  for (const auto &c : cases) {
      cMenuText page("Page", "text");
      page.Display();
      EXPECT_EQ(page.ProcessKey(c.key), c.state) << c.key;
      }
}

TEST_F(HostMenu, MenuLoopShowsTheMenuAndClosesItOnBackOrEnd)
{
  hoststate::MenuLoop loop;
  EXPECT_EQ(loop.Key(kOk), osUnknown);  // nothing open

  bool deleted = false;
  loop.Open(new cTestText("Page", "text", fontOsd, &deleted));
  EXPECT_TRUE(loop.IsOpen());
  EXPECT_EQ(Screen().title, "Page");
  EXPECT_EQ(Screen().text, "text");
  EXPECT_EQ(loop.Key(kDown), osContinue);
  EXPECT_TRUE(loop.IsOpen());
  // Key returns the state that ended the page although the page is already gone by then, so a
  // caller may use the state but not the pointer.
  EXPECT_EQ(loop.Key(kOk), osBack);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(loop.IsOpen());
  EXPECT_FALSE(Screen().open);

  // A row whose state is osEnd closes the OSD as well.
  deleted = false;
  cTestMenu *menu = new cTestMenu("Menu", "", &deleted);
  menu->Add(new cOsdItem("end", osEnd));
  loop.Open(menu);
  EXPECT_EQ(CurrentRow(), "end");
  EXPECT_EQ(loop.Key(kOk), osEnd);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(loop.IsOpen());

  // Opening another object replaces (deletes) the open one.
  bool first = false, second = false;
  // The loop was declared before these flags and would outlive them. The Close at the end deletes
  // the second menu while its flag still exists.
  loop.Open(new cTestMenu("First", "S", &first));
  loop.Open(new cTestMenu("Second", "S", &second));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(Screen().title, "Second");
  loop.Close();
  EXPECT_TRUE(second);
}

TEST_F(HostMenu, MessagesAreRecordedAndLoggedAsTheHostLogsThem)
{
  struct Case {
    eMessageType type;
    int level;
    std::vector<hoststate::LogLine> expected;
    };
  const Case cases[] = {
    { mtInfo, 3, { { LOG_INFO, "info: the text" } } },
    { mtError, 3, { { LOG_ERR, "ERROR: the text" } } },
    { mtStatus, 3, {} },
    { mtWarning, 3, {} },
    { mtInfo, 1, {} },  // info lines need a level above 1
    { mtError, 1, { { LOG_ERR, "ERROR: the text" } } },
    { mtError, 0, {} },
  };
  for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.type) + " at level " + std::to_string(c.level));
      hoststate::Reset();
      log.clear();
      SysLogLevel = c.level;
      EXPECT_EQ(Skins.Message(c.type, "the text", 2), kNone);
      ASSERT_EQ(hoststate::Messages().size(), 1u);
      EXPECT_EQ(hoststate::Messages()[0].type, c.type);
      EXPECT_EQ(hoststate::Messages()[0].text, "the text");
      EXPECT_EQ(hoststate::Messages()[0].seconds, 2);
      ASSERT_EQ(log.size(), c.expected.size());
      for (size_t i = 0; i < log.size(); i++) {
          EXPECT_EQ(log[i].priority, c.expected[i].priority);
          EXPECT_EQ(log[i].text, c.expected[i].text);
          }
      }
}

TEST_F(HostMenu, MessageHookSeesEachMessageAsItIsShown)
{
  // A static can be used in the lambda without being captured. It also outlives the test, hence
  // the clear() before use.
  static std::vector<std::string> seen;
  seen.clear();
  hoststate::SetMessageHook([](const hoststate::Message &m) { seen.push_back(m.text); });
  Skins.Message(mtInfo, "first");
  Skins.Message(mtError, "second");
  // The hook is taken off before the last message. That one is still recorded, which makes three
  // messages but two seen.
  hoststate::SetMessageHook(nullptr);
  Skins.Message(mtInfo, "unseen");
  EXPECT_THAT(seen, ElementsAre("first", "second"));
  EXPECT_EQ(hoststate::Messages().size(), 3u);
}

class cBarePlugin : public cPlugin {
public:
  const char *Version(void) override { return "1"; }
  const char *Description(void) override { return "bare"; }
  };

TEST_F(HostMenu, ConfigDirectoryIsBelowPluginsAndIsCreated)
{
  testutil::TempDir scratch("host_menu_test");
  ASSERT_FALSE(scratch.Path().empty());
  const std::string &dir = scratch.Path();
  cPlugin::SetConfigDirectory(dir.c_str());
  struct stat st;

  EXPECT_STREQ(cPlugin::ConfigDirectory(), (dir + "/plugins").c_str());
  EXPECT_EQ(stat((dir + "/plugins").c_str(), &st), 0);
  // With a name the result is one level deeper, in a directory of the plugin's own, and that one
  // must exist as well when the call returns.
  EXPECT_STREQ(cBarePlugin::ConfigDirectory("bare"), (dir + "/plugins/bare").c_str());
  EXPECT_EQ(stat((dir + "/plugins/bare").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // A file where the directory should be: no directory to give.
  std::string blocked = dir + "/blocked";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  // A plain file takes the name "plugins", so no directory can be made there. ConfigDirectory then
  // gives null, which a caller has to expect before joining a file name to it.
  ASSERT_TRUE(testutil::WriteFile(blocked + "/plugins", ""));
  cPlugin::SetConfigDirectory(blocked.c_str());
  EXPECT_EQ(cPlugin::ConfigDirectory(), nullptr);

  // The directory is static and shared by the plugins, so it is unset here; later tests would
  // otherwise go on using the scratch path.
  cPlugin::SetConfigDirectory(NULL);
}

} // namespace
