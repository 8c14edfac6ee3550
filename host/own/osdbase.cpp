// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// Our host layer's OSD menus, behaving as the host's do with its default
// setup: the cursor stops at the ends (no wrap-around), Left/Right page.
#include "vdr/osdbase.h"
#include "vdr/skins.h"
#include "hoststate.h"

// One menu display serves every menu: created with the first menu and
// dropped with the last one.
static cSkinDisplayMenu *displayMenu = NULL;
static int displayMenuCount = 0;

// --- cOsdItem -----------------------------------------------------------------

cOsdItem::cOsdItem(eOSState State)
{
  text = NULL;
  state = State;
  selectable = true;
}

cOsdItem::cOsdItem(const char *Text, eOSState State, bool Selectable)
{
  text = NULL;
  state = State;
  selectable = Selectable;
  SetText(Text);
}

cOsdItem::~cOsdItem()
{
  free(text);
}

void cOsdItem::SetText(const char *Text, bool Copy)
{
  free(text);
  // Without Copy the item takes over a malloc'ed text.
  text = Copy ? strdup(Text ? Text : "") : (char *)Text;
}

void cOsdItem::SetSelectable(bool Selectable)
{
  selectable = Selectable;
}

eOSState cOsdItem::ProcessKey(eKeys Key)
{
  return Key == kOk ? state : osUnknown;
}

// --- cOsdObject ---------------------------------------------------------------

void cOsdObject::Show(void)
{
  if (isMenu)
     ((cOsdMenu *)this)->Display();
}

// --- cOsdMenu -----------------------------------------------------------------

cOsdMenu::cOsdMenu(const char *Title, int c0, int c1, int c2, int c3, int c4)
{
  isMenu = true;
  title = NULL;
  SetTitle(Title);
  cols[0] = c0;
  cols[1] = c1;
  cols[2] = c2;
  cols[3] = c3;
  cols[4] = c4;
  first = 0;
  current = -1;
  subMenu = NULL;
  helpRed = helpGreen = helpYellow = helpBlue = NULL;
  if (!displayMenuCount++) {
     displayMenu = new cSkinDisplayMenu;
     hoststate::EditScreen() = hoststate::Screen();
     hoststate::EditScreen().open = true;
     }
}

cOsdMenu::~cOsdMenu()
{
  free(title);
  delete subMenu;
  displayMenu->Clear();
  if (!--displayMenuCount) {
     delete displayMenu;
     displayMenu = NULL;
     hoststate::EditScreen() = hoststate::Screen();
     }
}

cSkinDisplayMenu *cOsdMenu::DisplayMenu(void)
{
  return displayMenu;
}

void cOsdMenu::SetTitle(const char *Title)
{
  free(title);
  title = strdup(Title ? Title : "");
}

void cOsdMenu::SetHelp(const char *Red, const char *Green, const char *Yellow, const char *Blue)
{
  // Not copied: the labels must outlive the menu, as with the host.
  helpRed = Red;
  helpGreen = Green;
  helpYellow = Yellow;
  helpBlue = Blue;
  DisplayHelp();
}

void cOsdMenu::DisplayHelp(void)
{
  DisplayMenu()->SetButtons(helpRed, helpGreen, helpYellow, helpBlue);
}

bool cOsdMenu::SelectableItem(int idx)
{
  cOsdItem *item = Get(idx);
  return item && item->Selectable();
}

void cOsdMenu::SetCurrent(cOsdItem *Item)
{
  current = Item ? Item->Index() : -1;
}

void cOsdMenu::Add(cOsdItem *Item, bool Current, cOsdItem *After)
{
  cList<cOsdItem>::Add(Item, After);
  if (Current)
     current = Item->Index();
}

void cOsdMenu::Ins(cOsdItem *Item, bool Current, cOsdItem *Before)
{
  cList<cOsdItem>::Ins(Item, Before);
  if (Current)
     current = Item->Index();
}

void cOsdMenu::Del(int Index)
{
  cList<cOsdItem>::Del(Get(Index));
  // Keep the cursor on a selectable row: the next one, else the one before.
  int count = Count();
  while (current < count && !SelectableItem(current))
        current++;
  if (current == count) {
     while (current > 0 && !SelectableItem(current))
           current--;
     }
  if (Index == first && first > 0)
     first--;
}

void cOsdMenu::Clear(void)
{
  first = 0;
  current = -1;
  cList<cOsdItem>::Clear();
}

// First moved into the page starts that show Rows of Count rows: from 0 to
// the start of the last full page.
static int PageStart(int First, int Count, int Rows)
{
  if (First > Count - Rows)
     First = Count - Rows;
  return First < 0 ? 0 : First;
}

void cOsdMenu::Display(void)
{
  if (subMenu) {
     subMenu->Display();
     return;
     }
  cSkinDisplayMenu *d = DisplayMenu();
  int maxItems = d->MaxItems();
  d->Clear();
  d->SetTitle(title);
  DisplayHelp();
  int count = Count();
  if (count > 0) {
     if (current < 0) {
        for (cOsdItem *item = First(); item; item = Next(item)) {
            if (item->Selectable()) {
               current = item->Index();
               break;
               }
            }
        }
     // As with the host there is always a current row once rows exist.
     if (current < 0)
        current = 0;
     first = PageStart(first, count, maxItems);
     if (current < first || current - first >= maxItems)
        first = PageStart(current - maxItems / 2, count, maxItems);  // the cursor in view, centred where the rows allow
     int i = first;
     for (cOsdItem *item = Get(first); item && i - first < maxItems; item = Next(item), i++)
         d->SetItem(item->Text(), i - first, i == current && item->Selectable(), item->Selectable());
     }
  d->SetScrollbar(count, first);
}

// Moves the page start First just far enough that row Current (none when
// negative) is among the Rows shown rows.
static void KeepOnPage(int Current, int &First, int Rows)
{
  if (Current < 0)
     return;
  if (Current < First)
     First = Current;
  else if (Current - First >= Rows)
     First = Current - Rows + 1;
}

// Moves the cursor to row New; a row outside the shown page brings in the
// page that holds it.
static void MoveCursor(cSkinDisplayMenu *d, cOsdMenu *Menu, cList<cOsdItem> &Items, int &First, int &Current, int New, int MaxItems)
{
  if (New >= First && New < First + MaxItems) {
     cOsdItem *old = Items.Get(Current);
     if (old && Current >= First && Current < First + MaxItems)
        d->SetItem(old->Text(), Current - First, false, old->Selectable());
     Current = New;
     cOsdItem *item = Items.Get(Current);
     d->SetItem(item->Text(), Current - First, item->Selectable(), item->Selectable());
     return;
     }
  First = PageStart(New >= First + MaxItems ? First + MaxItems : First - MaxItems, Items.Count(), MaxItems);
  KeepOnPage(New, First, MaxItems);
  Current = New;
  Menu->Display();
}

void cOsdMenu::CursorUp(void)
{
  if (current < 0)
     return;
  int tmp = current;
  while (--tmp >= 0 && !SelectableItem(tmp))
        ;
  if (tmp < 0)
     return;  // at the top: the cursor stays
  MoveCursor(DisplayMenu(), this, *this, first, current, tmp, DisplayMenu()->MaxItems());
}

void cOsdMenu::CursorDown(void)
{
  if (current < 0)
     return;
  int last = Count() - 1;
  int tmp = current;
  while (++tmp <= last && !SelectableItem(tmp))
        ;
  if (tmp > last)
     return;  // at the bottom: the cursor stays
  MoveCursor(DisplayMenu(), this, *this, first, current, tmp, DisplayMenu()->MaxItems());
}

void cOsdMenu::PageUp(void)
{
  int count = Count();
  if (count == 0)
     return;
  int n = DisplayMenu()->MaxItems();
  int oldCurrent = current, oldFirst = first;
  current -= n;
  if (current < 0)
     current = 0;
  first = PageStart(first - n, count, n);
  int tmp = current;
  while (tmp >= 0 && !SelectableItem(tmp))
        tmp--;
  if (tmp < 0) {
     tmp = current;
     while (tmp < count && !SelectableItem(tmp))
           tmp++;
     }
  current = tmp < count ? tmp : oldCurrent;
  KeepOnPage(current, first, n);
  if (current != oldCurrent || first != oldFirst)
     Display();
}

void cOsdMenu::PageDown(void)
{
  int count = Count();
  if (count == 0)
     return;
  int n = DisplayMenu()->MaxItems();
  int last = count - 1;
  int oldCurrent = current, oldFirst = first;
  current += n;
  if (current > last)
     current = last;
  first = PageStart(first + n, count, n);
  int tmp = current;
  while (tmp <= last && !SelectableItem(tmp))
        tmp++;
  if (tmp > last) {
     tmp = current;
     while (tmp >= 0 && !SelectableItem(tmp))
           tmp--;
     }
  current = tmp >= 0 ? tmp : oldCurrent;
  KeepOnPage(current, first, n);
  if (current != oldCurrent || first != oldFirst)
     Display();
}

eOSState cOsdMenu::AddSubMenu(cOsdMenu *SubMenu)
{
  delete subMenu;
  subMenu = SubMenu;
  subMenu->Display();
  return osContinue;
}

eOSState cOsdMenu::CloseSubMenu(bool ReDisplay)
{
  delete subMenu;
  subMenu = NULL;
  if (ReDisplay)
     Display();
  return osContinue;
}

eOSState cOsdMenu::ProcessKey(eKeys Key)
{
  if (subMenu) {
     eOSState state = subMenu->ProcessKey(Key);
     if (state == osBack)
        return CloseSubMenu();
     return state;
     }
  cOsdItem *item = Get(current);
  if (item) {
     eOSState state = item->ProcessKey(Key);
     if (state != osUnknown)
        return state;
     }
  switch (int(Key)) {
    case kUp | k_Repeat:
    case kUp:    CursorUp(); break;
    case kDown | k_Repeat:
    case kDown:  CursorDown(); break;
    case kLeft | k_Repeat:
    case kLeft:  PageUp(); break;
    case kRight | k_Repeat:
    case kRight: PageDown(); break;
    case kBack:  return osBack;
    default:     return osUnknown;  // digits, colour keys, Ok, kNone
    }
  return osContinue;
}
