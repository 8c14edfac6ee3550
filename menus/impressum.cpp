// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The legal notice page and its text.
#include "menus/impressum.h"
#include "host/i18n.h"

// English, 1529 bytes, four paragraphs separated by two blank lines. The
// text is its own translation key.
const char *Impressum = trNOOP(
  "Responsible for the content under German press law: Erika Example,"
  " Example News Publishing Ltd. (a fictional publisher, named as an "
  "example), 1 Sample St., 12345 Exampletown, Germany. Replace this "
  "notice with the details of the real publisher before distributing "
  "the plugin.\n\n\n"
  "Disclaimer: This software and the information it shows are "
  "provided as is, without warranty of any kind, express or implied, "
  "including but not limited to the warranties of merchantability, "
  "fitness for a particular purpose, accuracy, completeness and "
  "timeliness. You use them at your own risk.\n\n\n"
  "Liability for content: As a service provider we are responsible "
  "for our own content under the general laws. For third-party "
  "information that we pass on or store, Articles 4 to 6 of "
  "Regulation (EU) 2022/2065 (Digital Services Act), supplemented "
  "in Germany by the Digitale-Dienste-Gesetz (DDG), limit our "
  "liability; under Article 8 of the Regulation we need not monitor "
  "such information or look for circumstances indicating illegal "
  "activity. Duties to remove or block content under the general "
  "laws remain unaffected; liability in this respect arises only "
  "once we learn of a specific infringement. We then remove the "
  "content without delay.\n\n\n"
  "Content of outside vendors: The news feeds shown by this plugin "
  "may contain content and links from outside vendors, on whose "
  "content we have no influence. We therefore cannot accept any "
  "liability for this outside content. The respective vendor or "
  "operator is responsible for the content of the linked pages and "
  "feeds.");

cDeverezuImpressumMenu::cDeverezuImpressumMenu(void)
:cMenuText(trDeverezu("Deverezu-Impressum"), trDeverezu(Impressum), fontOsd)
{
  // Intended: the echo goes to standard output, not to VDR's log (under
  // systemd that is the journal); the viewer never sees it.
  printf("XX: %s\n\n\n XXX: %s\n", Impressum, trDeverezu(Impressum));
}

cDeverezuImpressumMenu::~cDeverezuImpressumMenu()
{
}
