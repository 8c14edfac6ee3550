#!/usr/bin/env python3
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
"""Takes the README's pictures of the plugin in the real VDR.

Runs VDR headless as the end-to-end test does (driver.py), with the device
plugin's screen of 1280x720, on a copy of the bundled sample feed given as a
file:// URL, and saves the screen at each step to PNG files in --out: the
main menu, the item list, an item page, the notice and the download error;
then the list and an item page on a German OSD.

The pictures depend only on the inputs:
- skin "classic" with its theme "default": besides the menu it draws the
  date and time, and the main menu's title shows the video disk's use.
  (VDR's default skin, LCARS, also shows the system load, which no input
  fixes.)
- the clock: the caller preloads libfaketime with FAKETIME set to a start
  time and TZ fixed; VDR's clock shows minutes, and a run fails here if it
  takes long enough for the minute to change.
- the video disk: an empty tmpfs of a fixed size, mounted in VDR's private
  mount namespace. Without one the disk figure is the real disk's.
- the fonts: DejaVu, named in setup.conf.
"""

import argparse
import os
import shutil
import signal
import sys
import time

import driver
from driver import Failure, Vdr

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "samples", "dozovid-bote.xml")
SAMPLE_ITEMS = 12
ITEM_PAGE_ROW = 3      # "Bäckerei Öztürk & Söhne ...": umlauts, entities, content:encoded
ITEM_PAGE_ROW_DE = 6   # "Stadtbibliothek verlängert Öffnungszeiten": two paragraphs, a dash
MAX_BYTES = 100 * 1024
CLOCK_SECONDS = 55     # a run must end before VDR's clock could show the next minute
VIDEO_DISK = "100g"

SETUP = """OSDSkin = classic
OSDTheme = default
FontOsd = DejaVu Sans:Bold
FontSml = DejaVu Sans
FontFix = DejaVu Sans Mono:Bold
"""


class Camera:
    """One VDR run whose screen is saved to named pictures in its directory."""

    def __init__(self, args, name, language=None):
        self.args = argparse.Namespace(**vars(args))
        self.feed = os.path.join(args.work, name + "-feed.xml")
        shutil.copyfile(SAMPLE, self.feed)
        setup, options = SETUP, []
        if language:
            setup += "OSDLanguage = %s\n" % language
            options = ["--localedir=" + driver.german_locale_dir(args)]
        self.vdr = Vdr(self.args, name, "Dozovid-Bote: file://%s\n" % self.feed, setup=setup, options=options)
        if args.private_tmp:
            self.args.private_tmp = args.private_tmp + [
                "sh", "-c", 'mount -t tmpfs -o size=%s tmpfs "$0" && exec "$@"' % VIDEO_DISK,
                os.path.join(self.vdr.dir, "video")]
        self.pictures = []

    def shoot(self, name, flushed=False):
        """Saves the screen once the OSD has been flushed after what
        vdr.until saw drawn; flushed: it has been already (a message, which
        VDR flushes before it tells the status monitors and then holds its
        main loop)."""
        path = driver.save(self.vdr, name, flushed)
        if time.monotonic() - self.vdr.started > CLOCK_SECONDS:
            raise Failure("the run took over %ds: VDR's clock may show a later minute" % CLOCK_SECONDS)
        self.pictures.append(path)
        print("saved " + name)

    def main_menu(self):
        """Opens VDR's main menu and moves the cursor to the plugin's row."""
        main = driver.main_menu(self.vdr)
        row = driver.plugin_row(main)
        if row < 0:
            raise Failure("no Deverezu entry in the main menu: %r" % main["rows"])
        driver.move_cursor(self.vdr, row, main)

    def list_and_page(self, list_picture, row, page_picture):
        """Presses Ok on the plugin's row and shoots the item list, then the
        page of the item in row."""
        self.vdr.key("Ok")
        rows = self.vdr.until("the item list", lambda st: len(st["rows"]) == SAMPLE_ITEMS and st["text"] is None)["rows"]
        self.shoot(list_picture)
        driver.move_cursor(self.vdr, row)
        self.vdr.key("Ok")
        self.vdr.until("the page of " + rows[row],
                       lambda st: st["text"] is not None and "\n\n%s\n\n" % rows[row] in st["text"])
        self.shoot(page_picture)

    def stop(self):
        code = self.vdr.stop()
        if code != 0:
            raise Failure("VDR exit status %s" % code)


def english(args):
    cam = Camera(args, "en")
    with driver.running(cam.vdr):
        cam.main_menu()
        cam.shoot("main-menu.png")
        cam.list_and_page("item-list.png", ITEM_PAGE_ROW, "item-page.png")
        cam.vdr.key("Blue")
        driver.until_text(cam.vdr, "the notice", driver.NOTICE_TITLE)
        cam.shoot("notice.png")
        for _ in range(3):  # notice, item page, item list
            cam.vdr.key("Back")
        cam.vdr.until("the main menu again", driver.is_main_menu)
        os.remove(cam.feed)
        cam.vdr.key("Ok")
        driver.wait_for("the download error", driver.STEP_TIMEOUT,
                        lambda: cam.vdr.state()["message"] == driver.CANT_DOWNLOAD)
        cam.shoot("download-error.png", flushed=True)
        cam.stop()
    return cam.pictures


def german(args):
    cam = Camera(args, "de", "de_DE")
    with driver.running(cam.vdr):
        cam.main_menu()
        cam.list_and_page("item-list-de.png", ITEM_PAGE_ROW_DE, "item-page-de.png")
        cam.stop()
    return cam.pictures


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vdr", default="vdr")
    p.add_argument("--lib", required=True, help="directory with the three plugin libraries")
    p.add_argument("--shim", required=True, help="what to preload: the syslog shim and libfaketime")
    p.add_argument("--work", required=True, help="an empty directory for the runs")
    p.add_argument("--out", required=True, help="where the pictures go")
    p.add_argument("--locale", required=True, help="the locale directory the plugin's catalogues were installed into")
    p.add_argument("--domain", required=True, help="the plugin's translation domain (make -s print-domain)")
    p.add_argument("--vdr-locale", required=True, help="VDR's locale directory, with its own catalogues (vdr.mo)")
    args = p.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    args.lib = os.path.abspath(args.lib)
    args.work = os.path.abspath(args.work)
    args.private_tmp = driver.private_tmp_prefix()
    if not args.private_tmp:
        print("note: no private mount namespace: the main menu shows the real video disk's figures")
    try:
        pictures = english(args) + german(args)
    except Failure as e:
        print("FAIL " + str(e))
        return 1
    big = [(os.path.basename(p), os.path.getsize(p)) for p in pictures if os.path.getsize(p) >= MAX_BYTES]
    if big:
        print("FAIL pictures of 100 KB or more: %r" % big)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for path in pictures:
        shutil.copyfile(path, os.path.join(args.out, os.path.basename(path)))
        print("%s: %d bytes" % (os.path.join(args.out, os.path.basename(path)), os.path.getsize(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
