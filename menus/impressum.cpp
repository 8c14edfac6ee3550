// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The legal notice page and its text.
#include "menus/impressum.h"
#include "plugin/i18n.h"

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
  "for our own content under the general laws, in accordance with "
  "Section 7(1) of the German Telemedia Act (TMG). Under Sections 8 "
  "to 10 TMG we are not obliged to monitor information of third "
  "parties that we pass on or store, nor to search for circumstances "
  "that indicate illegal activity. Obligations to remove or block the"
  " use of information under the general laws remain unaffected; "
  "liability in this respect is possible only from the time we learn "
  "of a specific infringement. As soon as we learn of such an "
  "infringement, we will remove the content concerned without delay.\n\n\n"
  "Content of outside vendors: The news feeds shown by this plugin "
  "may contain content and links from outside vendors, on whose "
  "content we have no influence. We therefore cannot accept any "
  "liability for this outside content. The respective vendor or "
  "operator is responsible for the content of the linked pages and "
  "feeds.");

cDeverezuImpressumMenu::cDeverezuImpressumMenu(void)
:cMenuText(trDeverezu("Deverezu-Impressum"), trDeverezu(Impressum), fontOsd)
{
  printf("XX: %s\n\n\n XXX: %s\n", Impressum, trDeverezu(Impressum));
}

cDeverezuImpressumMenu::~cDeverezuImpressumMenu()
{
}
