// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#include "support/feeds.h"

namespace testutil {

std::string MaxFeed(size_t Limit)
{
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
      "<channel>\n<title>Max feed</title>\n<link>http://127.0.0.1/</link>\n"
      "<description>Generated for the repetition tests</description>\n";
  const std::string tail = "</channel>\n</rss>\n";
  std::string para =
      "&lt;p&gt;Die B&amp;auml;ume &amp;amp; Str&#228;ucher im <b>Gr&#252;ngürtel</b> "
      "wachsen &#8211; sagt man &#8222;schnell&#8220;.&lt;/p&gt;";
  for (int i = 1;; i++) {
      std::string item = "<item>\n<title>Meldung " + std::to_string(i) + ": &#220;bersicht &amp; Ausblick</title>\n";
      item += "<link>http://127.0.0.1/news/" + std::to_string(i) + "</link>\n";
      item += "<pubDate>Mon, 0" + std::to_string(1 + i % 9) + " Jan 2024 12:00:00 +0000</pubDate>\n";
      item += "<description>";
      while (item.size() < 1400)
            item += para;
      item += "</description>\n<content:encoded><![CDATA[<p>Inhalt " + std::to_string(i) + "</p>";
      while (item.size() < 2300)
            item += "<p>Größere <i>Änderungen</i> &euro; &ndash; <a href=\"http://127.0.0.1/\">mehr</a></p>";
      item += "]]></content:encoded>\n</item>\n";
      if (doc.size() + item.size() + tail.size() > Limit)
         break;
      doc += item;
      }
  return doc + tail;
}

std::string TinyItems(int Count)
{
  std::string doc = "<rss>";
  for (int i = 0; i < Count; i++)
      doc += "<item><title>x</title></item>";
  return doc + "</rss>";
}

} // namespace testutil
