#!/usr/bin/env python3
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
"""End-to-end test of the plugin in the real VDR host.

Starts VDR (--vdr) headless in a private directory, under a generated UTF-8
locale (RUN_LOCALE), with three plugins from --lib: deverezu (the one under
test), nulldevice (the device VDR insists on, with a screen for the OSD that
it saves as PNG) and osdrecorder (a status monitor that reports the OSD over
SVDRP). Keys go in with SVDRP HITK; every wait polls the recorded OSD with a
bound. VDR's log comes from the preloaded syslog shim, its standard output
and error from files. VDR keeps its default message time. Five runs: without
a list file; with one that names a feed on a loopback server, which is
stopped for the last check so its port is closed; the loading notice while a
feed answers late; the screen capture, once per way a skin draws; the OSD in
German, French, Italian and Polish, with the catalogues from --localedir
(what the plugin shows is what its catalogues say), and German once more
with VDR under the Latin-9 locale of tests/vdr/run-locale, where the page
shows an item's umlauts, the euro sign and the stand-ins for what Latin-9
lacks. A run that fails, VDR
crashing or leaving included, is a failed check and the next run still
goes; the last line is "N failed". With --hostile, VDR with
--watchdog=60 opens each hostile document and then a typical feed again.
With --list, a further run reads
that list through a link, as Debian's VDR reads an installed one; its first
entry is fetched through a loopback proxy. --runs picks some of them.
"""

import argparse
import contextlib
import gettext
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

from feedserver import FeedServer
import pngread

HERE = os.path.dirname(os.path.abspath(__file__))

LIST_TITLE = "Select Deverezu item"
PAGE_TITLE = "Deverezu item"
NOTICE_TITLE = "Deverezu-Impressum"
LOADING = "Loading Deverezu items ..."
NOT_FOUND = "ConfigFile deverezu.conf not found!"
CANT_DOWNLOAD = "Can't download Deverezu item!"
CANT_PARSE = "Can't parse Deverezu item!"

# What the fixture feed's items become on screen (UTF-8 system, tags
# stripped, references decoded).
ITEMS = [
    ("Mon, 01 Jan 2024 08:00:00 +0000", "First headline from the loopback feed",
     "The first story: Grüße, 5 € • mehr … „Zitat“ – Ende."),
    ("Tue, 02 Jan 2024 09:30:00 +0000", "Second headline, the one the test opens",
     "A bold claim & a plain one."),
    ("Wed, 03 Jan 2024 10:45:00 +0000", "Third headline: Grüße aus Köln", "Last story."),
]
TITLES = [t for _, t, _ in ITEMS]
# The first item's page in an ISO-8859-15 system: its letters and the euro
# sign as they are, the stand-ins for what the set lacks, no "?".
LATIN9_FIRST = (ITEMS[0][0], ITEMS[0][1], 'The first story: Grüße, 5 € * mehr ... "Zitat" - Ende.')


def run_locales():
    """The locales VDR runs under, as tests/vdr/run-locale names them: the
    UTF-8 one of every run, and the Latin-9 one of a language pass."""
    with open(os.path.join(HERE, "run-locale"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


RUN_LOCALE, LATIN9_LOCALE = run_locales()[:2]

START_TIMEOUT = 20
STEP_TIMEOUT = 10
STOP_TIMEOUT = 15


class Failure(Exception):
    """A run cannot go on; the check that failed is named in the text."""


class Terminated(Failure):
    """The driver was told to stop (SIGTERM, the caller's time limit)."""


def terminate(*_):
    raise Terminated("terminated by SIGTERM")


class Checks:
    def __init__(self):
        self.failed = []

    def check(self, name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name + ("" if ok or not detail else "\n     " + detail))
        if not ok:
            self.failed.append(name)
        return ok

    def equal(self, name, got, want):
        return self.check(name, got == want, "got  %r\n     want %r" % (got, want))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, timeout, probe):
    """Polls probe() until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(0.05)


class Svdrp:
    """A connection to VDR's SVDRP port; its replies are in VDR's encoding."""

    def __init__(self, port, encoding="utf-8"):
        self.encoding = encoding
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT)
        self.file = self.sock.makefile("rwb")
        code, lines = self.reply()
        if code != 220:
            raise Failure("SVDRP greeting: %d %s" % (code, lines))

    def reply(self):
        lines = []
        while True:
            raw = self.file.readline()
            if not raw:
                raise Failure("SVDRP connection closed")
            line = raw.decode(self.encoding, "surrogateescape").rstrip("\r\n")
            lines.append(line[4:])
            if len(line) < 4 or line[3] != "-":
                return int(line[:3]), lines

    def command(self, text):
        self.file.write(text.encode() + b"\r\n")
        self.file.flush()
        return self.reply()

    def close(self):
        try:
            self.command("QUIT")
        except (Failure, OSError):
            pass
        self.sock.close()


class Vdr:
    """One VDR process in its own directory under work."""

    def __init__(self, args, name, list_file=None, setup="", options=(), env=None, run_locale=RUN_LOCALE):
        self.args = args
        self.run_locale = run_locale
        # What VDR writes (the OSD's texts, its log and output) is in its
        # locale's character set.
        self.encoding = "iso-8859-15" if run_locale == LATIN9_LOCALE else "utf-8"
        self.options = list(options)
        self.dir = os.path.join(args.work, name)
        self.conf = os.path.join(self.dir, "conf")
        self.tmp = os.path.join(self.dir, "tmp")
        for d in ("conf/plugins", "cache", "video", "tmp"):
            os.makedirs(os.path.join(self.dir, d))
        with open(os.path.join(self.conf, "svdrphosts.conf"), "w") as f:
            f.write("127.0.0.1\n")
        # VDR's own default message time: a message holds its main loop
        # for that long, as it does for viewers.
        with open(os.path.join(self.conf, "setup.conf"), "w") as f:
            f.write(setup)
        self.list_path = os.path.join(self.conf, "plugins", "deverezu.conf")
        if list_file is not None:
            with open(self.list_path, "w") as f:
                f.write(list_file)
        self.syslog = os.path.join(self.dir, "syslog")
        self.stdout = os.path.join(self.dir, "stdout")
        self.stderr = os.path.join(self.dir, "stderr")
        self.env = env or {}
        self.proc = None
        self.svdrp = None
        self.drawn = None  # the last state until() waited for
        self.device = "nulldevice"  # the device plugin with its arguments

    def start(self):
        self.started = time.monotonic()
        self.port = free_port()
        cmd = [self.args.vdr, "-c", self.conf, "-v", os.path.join(self.dir, "video"),
               "--cachedir=" + os.path.join(self.dir, "cache"), "-L", self.args.lib,
               "-D-", "--no-kbd", "-E-", "-p", str(self.port), "-l", "3"] + self.options + [
               "-P", "deverezu", "-P", self.device, "-P", "osdrecorder"]
        env = dict(os.environ, LC_ALL=self.run_locale, LANG=self.run_locale,
                   LD_PRELOAD=self.args.shim, E2E_SYSLOG_FILE=self.syslog, **self.env)
        env.pop("LANGUAGE", None)
        if self.args.private_tmp:
            # The plugin writes its copy of the feed to the fixed name
            # /tmp/deverezu.vdr: give this VDR a /tmp of its own, so the test
            # neither clobbers nor races with anyone else's copy. What the
            # run reads from under /tmp is bound into it at the same names.
            cmd = self.args.private_tmp + [
                "sh", "-c", PRIVATE_TMP, "sh", self.tmp] + tmp_entries(self.paths()) + ["--"] + cmd
        with open(self.stdout, "wb") as out, open(self.stderr, "wb") as err:
            self.proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=err, env=env, cwd=self.dir)

        def connected():
            if self.proc.poll() is not None:
                raise Failure("VDR exited during start-up")
            try:
                self.svdrp = Svdrp(self.port, self.encoding)
                return True
            except OSError:
                return False
        wait_for("VDR's SVDRP port", START_TIMEOUT, connected)
        wait_for("the OSD recorder", STEP_TIMEOUT, lambda: self.command("PLUG osdrecorder STATE")[0] == 900)

    def paths(self):
        """The files and directories this run reads."""
        a = self.args
        found = [shutil.which(a.vdr) or a.vdr, a.lib, a.work] + a.shim.split(":")
        found += [getattr(a, name, None) for name in ("locale", "vdr_locale", "list")]
        found += [o.split("=", 1)[1] for o in self.options if o.startswith("--localedir=")]
        return [p for p in found if p and os.path.exists(p)]

    def command(self, text):
        return self.svdrp.command(text)

    def state(self):
        code, lines = self.command("PLUG osdrecorder STATE")
        if code != 900:
            raise Failure("osdrecorder STATE answered %d %s" % (code, lines))
        try:
            return json.loads(lines[0])
        except ValueError as e:
            raise Failure("osdrecorder STATE is no JSON (%s): %s" % (e, lines[0][:120]))

    def current_index(self, st):
        """Index of the current row; VDR reports the current row by its text."""
        if st["current"] is None:
            return -1
        hits = [i for i, r in enumerate(st["rows"]) if r == st["current"]]
        return hits[0] if len(hits) == 1 else -2

    def until(self, what, pred, timeout=STEP_TIMEOUT):
        """Waits for a complete state (VDR's main thread has gone to sleep
        since it drew it) that shows no message and satisfies pred; keeps it
        as self.drawn."""
        last = {}

        def probe():
            st = self.state()
            last["st"] = st
            return st if st["settled"] and st["message"] is None and pred(st) else None
        try:
            self.drawn = wait_for(what, timeout, probe)
            return self.drawn
        except Failure:
            print("last OSD state: " + json.dumps(last.get("st"), ensure_ascii=False, indent=1))
            raise

    def key(self, name):
        # A key sent while a message is up only ends the message.
        self.until("no message on screen", lambda st: True)
        code, lines = self.command("HITK " + name)
        if code != 250:
            raise Failure("HITK %s: %d %s" % (name, code, lines))

    def log(self):
        """The log as (priority, text) pairs, without the thread-id prefix."""
        lines = []
        if os.path.exists(self.syslog):
            with open(self.syslog, encoding=self.encoding, errors="replace") as f:
                for line in f:
                    prio, _, text = line.rstrip("\n").partition(" ")
                    text = text.replace("\\\\", "\0").replace("\\n", "\n").replace("\0", "\\")
                    if text.startswith("[") and "] " in text:
                        text = text.split("] ", 1)[1]
                    lines.append((int(prio), text))
        return lines

    def stop(self):
        """Stops VDR by its PID; returns its exit status."""
        if self.svdrp:
            self.svdrp.close()
            self.svdrp = None
        if self.proc is None or self.proc.poll() is not None:
            return self.proc.returncode if self.proc else None
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(5)
            raise Failure("VDR did not stop within %ss of SIGTERM" % STOP_TIMEOUT)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def ended(self):
        """How VDR ended, for a failure's text; empty while it runs (a
        crash closes the socket a moment before the exit is seen)."""
        try:
            status = self.proc.wait(2) if self.proc else None
        except subprocess.TimeoutExpired:
            return ""
        if status is None:
            return ""
        if status < 0:
            return "; VDR was killed by %s" % signal.Signals(-status).name
        return "; VDR exited with status %d" % status

    def dump(self):
        for label, path in (("stderr", self.stderr), ("log", self.syslog)):
            if os.path.exists(path):
                text = self.read(path).decode("utf-8", "replace").splitlines()
                print("--- %s of %s (last 40 lines)" % (label, self.dir))
                print("\n".join(text[-40:]))


# Runs as "sh -c PRIVATE_TMP sh TMP ENTRY... -- COMMAND...": binds each
# ENTRY, a name at the top of /tmp, to the same name in the directory TMP,
# then TMP with them over /tmp, and runs COMMAND.
PRIVATE_TMP = """
tmp=$1; shift
while [ "$1" != -- ]; do
  name=${1#/tmp/}
  if [ -d "$1" ]; then mkdir -p "$tmp/$name"; else : >"$tmp/$name"; fi
  mount --bind "$1" "$tmp/$name" || exit
  shift
done
shift
mount --rbind "$tmp" /tmp && exec "$@"
"""


def tmp_entries(paths):
    """The names at the top of /tmp through which paths (or what their links
    point to) are reached."""
    found = set()
    for p in paths:
        for q in (os.path.abspath(p), os.path.realpath(p)):
            parts = q.split(os.sep)
            if len(parts) > 2 and parts[1] == "tmp":
                found.add("/tmp/" + parts[2])
    return sorted(found)


def is_main_menu(st):
    return st["title"] is not None and st["title"].startswith("VDR") and len(st["rows"]) >= 6


def main_menu(vdr):
    """Opens VDR's main menu; returns its state once a row is current."""
    vdr.key("Menu")
    return vdr.until("the main menu", lambda st: is_main_menu(st) and vdr.current_index(st) >= 0)


def plugin_row(main):
    """The index of the Deverezu row in the main menu's state, or -1."""
    return next((i for i, r in enumerate(main["rows"]) if r.strip().endswith("Deverezu")), -1)


def move_cursor(vdr, row, st=None):
    """Moves the cursor to row, a key at a time, from where st (without it,
    the next state with a current row) shows it."""
    if st is None:
        st = vdr.until("a current row", lambda st: vdr.current_index(st) >= 0)
    cur = vdr.current_index(st)
    while cur != row:
        step = 1 if cur < row else -1
        vdr.key("Down" if step > 0 else "Up")
        cur += step
        vdr.until("cursor on row %d" % cur, lambda st, i=cur: vdr.current_index(st) == i)


def open_plugin(vdr, c, main=None):
    """Opens VDR's main menu (unless main, its state, says it is open), moves
    the cursor to the Deverezu row and presses Ok; returns the main menu."""
    if main is None:
        main = main_menu(vdr)
    row = plugin_row(main)
    c.check("main menu lists Deverezu", row >= 0, "rows %r" % main["rows"])
    if row < 0:
        raise Failure("no Deverezu entry in the main menu")
    move_cursor(vdr, row, main)
    vdr.key("Ok")
    return main


def until_list(vdr, what, title=LIST_TITLE):
    """Waits for a menu with title whose rows are as many as the fixture
    feed's items."""
    return vdr.until(what, lambda st: st["title"] == title and len(st["rows"]) == len(TITLES))


def until_text(vdr, what, title):
    """Waits for a text page with title."""
    return vdr.until(what, lambda st: st["title"] == title and st["text"] is not None)


def fixture_feed():
    """The body of the fixture feed, feed.xml."""
    with open(os.path.join(HERE, "feed.xml"), "rb") as f:
        return f.read()


@contextlib.contextmanager
def running(vdr, *servers):
    """Starts vdr for the block; on a Failure, or an error on the socket to
    vdr (which may have crashed or exited), prints vdr's standard error and
    log and raises a Failure that also says how vdr ended, if it did.
    However the block ends, stops vdr, then the servers."""
    try:
        vdr.start()
        yield vdr
    except Terminated:
        vdr.dump()
        raise
    except (Failure, OSError) as e:
        vdr.dump()
        raise Failure(str(e) + vdr.ended()) from e
    finally:
        vdr.stop()
        for server in servers:
            server.stop()


def run_without_list(args, c):
    print("== VDR without a list file")
    vdr = Vdr(args, "nolist")
    with running(vdr):
        log = vdr.log()
        c.check("start-up message logged as info",
                (6, "info: " + NOT_FOUND) in log, "log has %r" % [t for _, t in log if "deverezu" in t.lower()])
        c.check("plugin started although the list is missing",
                (6, "starting plugin: deverezu") in log)
        c.check("the list loader's standard-error line",
                ("vdr: error while reading '%s'" % vdr.list_path).encode() in vdr.read(vdr.stderr))
        c.check("the plugin's own error line: the path and why",
                (3, "Deverezu: cPluginDeverezuReader::Start(): couldn't read the feed list %s: missing"
                 % vdr.list_path) in log, "log has %r" % [t for p, t in log if p == 3])

        main = open_plugin(vdr, c)
        c.equal("built-in entries first, then the plugin with its hotkey digit",
                [r.strip() for r in main["rows"][:5]],
                ["1 Schedule", "2 Channels", "3 Timers", "4 Recordings", "5 Deverezu"])
        st = vdr.until("the empty item list", lambda st: st["title"] == LIST_TITLE)
        c.equal("empty list: no rows", st["rows"], [])
        c.equal("empty list: blue button only", st["buttons"], [None, None, None, "Impressum"])
        c.equal("empty list: only the start-up message (nothing to load), no error", st["messages"], [NOT_FOUND])
        c.equal("VDR exit status", vdr.stop(), 0)


def run_with_feed(args, c):
    print("== VDR with a list file naming a loopback feed")
    body = fixture_feed()
    server = FeedServer({"/feed.xml": ("application/rss+xml", body),
                         "/other.xml": ("application/rss+xml", body)}).start()
    list_file = ("# feeds for the end-to-end test\n"
                 "Loopback feed: %s\n"
                 "Second feed, never fetched: %s\n" % (server.url("/feed.xml"), server.url("/other.xml")))
    vdr = Vdr(args, "feed", list_file)
    with running(vdr, server):
        c.check("no start-up message with a readable list",
                not any(NOT_FOUND in t for _, t in vdr.log()))

        open_plugin(vdr, c)
        st = until_list(vdr, "the item list")
        c.equal("item list rows are the feed's titles in order", st["rows"], TITLES)
        c.equal("item list: VDR makes the first row current", vdr.current_index(st), 0)
        c.equal("item list: blue button only", st["buttons"], [None, None, None, "Impressum"])
        c.equal("only the first list entry is fetched", server.requests, ["/feed.xml"])
        copy = os.path.join(vdr.tmp if args.private_tmp else "/tmp", "deverezu.vdr")
        c.check("the copy file holds the feed's body",
                os.path.exists(copy) and vdr.read(copy) == body,
                "%s: %s" % (copy, "missing" if not os.path.exists(copy) else "%d bytes" % len(vdr.read(copy))))

        vdr.key("Down")
        vdr.until("cursor on the second item", lambda st: vdr.current_index(st) == 1)
        vdr.key("Ok")
        st = until_text(vdr, "the item page", PAGE_TITLE)
        date, title, desc = ITEMS[1]
        c.equal("Ok on the second row: date, blank line, title, blank line, description",
                st["text"], date + "\n\n" + title + "\n\n" + desc)
        c.equal("item page: blue button only", st["buttons"], [None, None, None, "Impressum"])

        # The page scrolls itself and tells the status monitors: Up counts as
        # up, Down, Left and Right as down.
        for k in ("Up", "Down", "Left", "Right"):
            vdr.key(k)
        st = vdr.until("four scroll notes", lambda st: sum(st["scroll"]) == 4)
        c.equal("arrow keys on the page: scroll notes [up, down]", st["scroll"], [1, 3])
        c.equal("arrow keys leave the page open", st["title"], PAGE_TITLE)

        vdr.key("Back")
        st = until_list(vdr, "the item list again")
        c.equal("Back returns to the list", st["rows"], TITLES)
        c.equal("the list keeps the row that was opened", vdr.current_index(st), 1)

        vdr.key("Blue")
        st = until_text(vdr, "the notice", NOTICE_TITLE)
        notice = st["text"]
        c.equal("notice: 1529 bytes", len(notice.encode("utf-8", "surrogateescape")), 1529)
        c.equal("notice: four paragraphs between two blank lines each",
                [p != "" and "\n\n\n" not in p for p in notice.split("\n\n\n")], [True] * 4)

        vdr.key("Back")
        st = vdr.until("the item list after the notice", lambda st: st["title"] == LIST_TITLE)
        c.equal("Back from the notice returns to the list", st["rows"], TITLES)

        # Close the feed's port, leave the plugin's menu, open it anew.
        server.stop()
        vdr.key("Back")
        main = vdr.until("the main menu after the list", is_main_menu)
        c.equal("Back from the list returns to VDR's main menu, cursor on the plugin",
                main["current"].strip(), "5 Deverezu")
        before = len(main["messages"])
        open_plugin(vdr, c, main)
        st = vdr.until("the item list of the unreachable feed", lambda st: st["title"] == LIST_TITLE)
        c.equal("closed port: the loading notice, then the error", st["messages"][before:],
                [LOADING, CANT_DOWNLOAD])
        c.equal("closed port: no rows", st["rows"], [])
        log = vdr.log()
        c.check("closed port: error logged by the host's message facility",
                (3, "ERROR: " + CANT_DOWNLOAD) in log)
        c.check("closed port: the parser's own error line",
                (3, "Deverezu: cParser::DownloadAndParse(): couldn't download the stream") in log)

        c.equal("VDR exit status", vdr.stop(), 0)
        # The notice echo reaches standard output once VDR has flushed it at
        # exit: "XX: <notice>\n\n\n XXX: <translation>\n", both the same here.
        out = vdr.read(vdr.stdout).decode("utf-8", "surrogateescape")
        want = "XX: %s\n\n\n XXX: %s\n" % (notice, notice)
        c.check("the text shown is the notice the plugin echoes", want in out,
                "stdout starts %r" % out[:200])


def run_loading_notice(args, c):
    print("== VDR with its default message time: the loading notice")
    body = fixture_feed()
    server = FeedServer({"/feed.xml": ("application/rss+xml", body)}).start()
    vdr = Vdr(args, "notice", "Loopback feed: %s\n" % server.url("/feed.xml"))
    with running(vdr, server):
        open_plugin(vdr, c)
        st = until_list(vdr, "the item list")
        c.equal("Ok on the entry shows the list", st["rows"], TITLES)
        c.equal("the notice came and went, no other message", st["messages"], [LOADING])
        c.check("the notice is not logged as an info message",
                not any("info: " + LOADING in t for _, t in vdr.log()))

        # A feed that answers after 2 s: the status line says why nothing moves.
        server.routes["/feed.xml"] = ("application/rss+xml", body, 2.0)
        vdr.key("Back")
        main = vdr.until("the main menu", is_main_menu)
        open_plugin(vdr, c, main)
        wait_for("the second request", STEP_TIMEOUT, lambda: len(server.requests) == 2)
        held = [vdr.state()["message"]]
        time.sleep(1.0)
        held.append(vdr.state()["message"])
        c.equal("while the feed answers: the status line holds the notice", held, [LOADING, LOADING])
        st = until_list(vdr, "the item list of the slow feed")
        c.equal("the slow feed's list, the notice taken down", (st["rows"], st["message"]), (TITLES, None))
        c.equal("VDR exit status", vdr.stop(), 0)


# The OSD languages of the language runs: VDR's name for each and whether
# the legal notice's text is translated (a legal text needs a lawyer's
# translation; outside German it stays in English). What the plugin shows
# in them is what its installed catalogues say.
# The language passes: their name (--languages), the OSD language, whether
# the notice is translated, the locale VDR runs under and the first item's
# page there.
LANGUAGES = [
    ("de_DE", "de_DE", True, RUN_LOCALE, ITEMS[0]),
    ("fr_FR", "fr_FR", False, RUN_LOCALE, ITEMS[0]),
    ("it_IT", "it_IT", False, RUN_LOCALE, ITEMS[0]),
    ("pl_PL", "pl_PL", False, RUN_LOCALE, ITEMS[0]),
    ("de_DE-latin9", "de_DE", True, LATIN9_LOCALE, LATIN9_FIRST),
]
BLUE_LABEL = "Impressum"
# The German texts word for word: the German run compares the screen with
# these, not with the catalogue, so a wrong translation there is caught.
GERMAN = {
    LIST_TITLE: "Deverezu-Beitrag auswählen",
    PAGE_TITLE: "Deverezu-Beitrag",
    NOTICE_TITLE: "Deverezu-Impressum",
    BLUE_LABEL: "Impressum",
    LOADING: "Deverezu-Beiträge werden geladen ...",
    NOT_FOUND: "Konfigurationsdatei deverezu.conf nicht gefunden!",
    CANT_DOWNLOAD: "Fehler beim Laden der Deverezu-Beiträge!",
    CANT_PARSE: "Fehler beim Lesen der Deverezu-Beiträge!",
}


def catalogue(path):
    """The compiled catalogue at path, as a function from a text to its
    translation there, None where the catalogue has none."""
    class Untranslated(gettext.NullTranslations):
        def gettext(self, message):
            return None
    with open(path, "rb") as f:
        found = gettext.GNUTranslations(f)
    found.add_fallback(Untranslated())
    return found.gettext


def locale_dir(args, lang):
    """The locale directory of the language runs, with lang's catalogues in
    it: VDR's own from --vdr-locale (VDR offers a language only where it
    has one) and the plugin's from --locale."""
    messages = os.path.join(args.work, "locale", lang, "LC_MESSAGES")
    os.makedirs(messages, exist_ok=True)
    for where, name in ((args.vdr_locale, "vdr.mo"), (args.locale, args.domain + ".mo")):
        path = os.path.join(where, lang, "LC_MESSAGES", name)
        if not os.path.exists(path):
            raise Failure("the catalogue %s is missing" % path)
        shutil.copy(path, messages)
    return os.path.join(args.work, "locale")


def german_locale_dir(args):
    return locale_dir(args, "de_DE")


def run_language(args, c, name, lang, notice_translated, run_locale, first):
    print("== VDR with the OSD in %s under %s, catalogues from --localedir" % (lang, run_locale))
    localedir = locale_dir(args, lang)
    messages = os.path.join(localedir, lang, "LC_MESSAGES")
    tr = catalogue(os.path.join(messages, args.domain + ".mo"))
    tr_vdr = catalogue(os.path.join(messages, "vdr.mo"))
    want = {text: tr(text) for text in
            (LIST_TITLE, PAGE_TITLE, NOTICE_TITLE, BLUE_LABEL, LOADING, NOT_FOUND, CANT_DOWNLOAD, CANT_PARSE)}
    untranslated = [text for text, found in want.items() if found is None]
    if not c.equal(name + ": the plugin's catalogue has every text shown", untranslated, []):
        return
    if lang == "de_DE":
        want = GERMAN
    blue = [None, None, None, want[BLUE_LABEL]]

    body = fixture_feed()
    server = FeedServer({"/feed.xml": ("application/rss+xml", body)}).start()
    # The bad first line gives the start-up message; the feed is still read.
    vdr = Vdr(args, name, "no colon here\nLoopback feed: %s\n" % server.url("/feed.xml"),
              setup="OSDLanguage = %s\n" % lang, options=["--localedir=" + localedir], run_locale=run_locale)
    with running(vdr, server):
        c.check(name + ": start-up message", (6, "info: " + want[NOT_FOUND]) in vdr.log(),
                "log has %r" % [t for _, t in vdr.log() if "info:" in t])
        main = open_plugin(vdr, c)
        c.check(name + ": VDR's own menu is in that language too",
                tr_vdr("Setup") in [r.strip()[2:] for r in main["rows"]], "rows %r" % main["rows"])
        st = until_list(vdr, name + ": the item list", want[LIST_TITLE])
        c.equal(name + ": list: the feed's titles as they are", st["rows"], TITLES)
        c.equal(name + ": list: blue label", st["buttons"], blue)
        c.equal(name + ": loading notice", st["messages"][-1:], [want[LOADING]])

        vdr.key("Ok")
        st = until_text(vdr, name + ": the item page", want[PAGE_TITLE])
        c.equal(name + ": page: the first item's text", st["text"], "\n\n".join(first))
        c.equal(name + ": page: blue label", st["buttons"], blue)
        vdr.key("Blue")
        st = until_text(vdr, name + ": the notice", want[NOTICE_TITLE])
        notice = st["text"]
        c.equal(name + ": notice: four paragraphs", len(notice.split("\n\n\n")), 4)

        # A body that isn't XML: the parse error.
        server.routes["/feed.xml"] = ("application/rss+xml", b"<rss><channel><item>")
        vdr.key("Back")
        vdr.key("Back")
        vdr.until(name + ": the list again", lambda st: st["title"] == want[LIST_TITLE])
        vdr.key("Back")
        main = vdr.until("the main menu", is_main_menu)
        before = len(main["messages"])
        open_plugin(vdr, c, main)
        st = vdr.until(name + ": the list of the broken feed",
                       lambda st: st["title"] == want[LIST_TITLE] and len(st["messages"]) >= before + 2)
        c.equal(name + ": loading notice, then the parse error", st["messages"][before:],
                [want[LOADING], want[CANT_PARSE]])

        server.stop()
        vdr.key("Back")
        main = vdr.until("the main menu", is_main_menu)
        before = len(main["messages"])
        open_plugin(vdr, c, main)
        st = vdr.until(name + ": the list of the unreachable feed", lambda st: st["title"] == want[LIST_TITLE])
        c.equal(name + ": loading notice, then the download error", st["messages"][before:],
                [want[LOADING], want[CANT_DOWNLOAD]])
        c.equal(name + ": VDR exit status", vdr.stop(), 0)

    # The notice's own text, its translation key, is echoed on standard
    # output ("XX: <key>\n\n\n XXX: <translation>\n") once VDR has exited.
    out = vdr.read(vdr.stdout).decode(vdr.encoding, "surrogateescape")
    key = out.partition("XX: ")[2].partition("\n\n\n XXX: ")[0]
    if c.check(name + ": the notice is echoed on standard output", key != "", "stdout starts %r" % out[:200]):
        if notice_translated:
            c.equal(name + ": notice: the catalogue's translation", notice, tr(key))
        else:
            c.equal(name + ": notice: in English, untranslated", (notice, tr(key) in (None, key)), (key, True))


# Skins that draw the two ways VDR has (true-colour pixmaps when the OSD
# offers them, else palette bitmaps of 8 bits at most), the screen size
# the device is given and the title colour of their default theme (osd.h's
# clrCyan and clrYellow).
CAPTURE_SKINS = [
    ("classic", False, (1280, 720), (0x00, 0xFC, 0xFC)),
    ("sttng", True, (1920, 1080), (0xFC, 0xC0, 0x24)),
]


def flushes(vdr):
    """The device's count of OSD flushes, how the last one drew and when
    (time.monotonic's clock)."""
    code, lines = vdr.command("PLUG nulldevice FLUSHES")
    if code != 900:
        raise Failure("FLUSHES: %d %s" % (code, lines))
    count, kind, at = lines[0].split()
    return int(count), kind, float(at)


def save(vdr, name, flushed=False):
    """Has the device write the screen to the PNG name in vdr's directory
    once the OSD has been flushed after what vdr.until saw drawn (flushed:
    it has been already); returns the file's path."""
    if not flushed:
        drawn = vdr.drawn["settled_at"]
        wait_for("a flush of the OSD after the drawing", STEP_TIMEOUT, lambda: flushes(vdr)[2] > drawn)
    path = os.path.join(vdr.dir, name)
    code, lines = vdr.command("PLUG nulldevice SAVE " + path)
    if code != 900:
        raise Failure("SAVE %s: %d %s" % (path, code, lines))
    return path


def save_screen(vdr, c, name):
    """save, then reads the file."""
    path = save(vdr, name)
    try:
        return pngread.read(path)
    except pngread.PngError as e:
        c.check("%s is a readable PNG" % name, False, str(e))
        raise Failure("unreadable capture")


def colour_bands(pic, colour):
    """Runs of rows (first, last) in which most pixels of the OSD's width,
    0.4 of the screen's, have colour."""
    bands = []
    for y, row in enumerate(pic.rows):
        if row.count(colour) > 0.4 * pic.width:
            if bands and bands[-1][1] == y - 1:
                bands[-1][1] = y
            else:
                bands.append([y, y])
    return [tuple(b) for b in bands]


def run_capture(args, c):
    for skin, true_colour, size, title_colour in CAPTURE_SKINS:
        how = "pixmaps" if true_colour else "bitmaps"
        print("== screen capture: skin %s (%s), screen %dx%d" % (skin, how, size[0], size[1]))
        # From loopback: VDR's private /tmp hides a checkout under /tmp.
        server = FeedServer({"/feed.xml": ("application/rss+xml", fixture_feed())}).start()
        vdr = Vdr(args, "capture-" + skin, "Feed: %s\n" % server.url("/feed.xml"),
                  setup="OSDSkin = %s\nOSDTheme = default\n" % skin)
        vdr.device = "nulldevice --size=%dx%d" % size
        with running(vdr, server):
            open_plugin(vdr, c)
            until_list(vdr, "the item list")
            pic = save_screen(vdr, c, "list.png")
            c.equal(skin + ": the picture has the screen's size", (pic.width, pic.height), size)
            # The title bar is the OSD's top: the first row that is not black.
            top = next((y for y, row in enumerate(pic.rows) if any(p != (0, 0, 0) for p in row)), None)
            c.check(skin + ": the picture is not all black", top is not None)
            bands = colour_bands(pic, title_colour)
            c.check(skin + ": the title area has the theme's title colour",
                    top is not None and bands and bands[0][0] == top,
                    "bands in that colour: %r, OSD top %r" % (bands, top))
            c.equal(skin + ": how the OSD drew", flushes(vdr)[1], how)
            if not true_colour:
                colours = len(set(p for row in pic.rows for p in row))
                c.check(skin + ": a picture of at most 256 colours is written as a palette PNG",
                        colours <= 256 and pic.colour_type == pngread.PALETTE,
                        "%d colours, PNG colour type %d" % (colours, pic.colour_type))

            # The current row is drawn in the title colour too: the second
            # band, which must move down with the cursor.
            vdr.key("Down")
            vdr.until("cursor on the second item", lambda st: vdr.current_index(st) == 1)
            moved = colour_bands(save_screen(vdr, c, "down.png"), title_colour)
            c.check(skin + ": after Down the picture shows the cursor a row lower",
                    len(bands) >= 2 and len(moved) >= 2 and moved[0] == bands[0] and moved[1][0] > bands[1][1],
                    "title-coloured bands before %r, after %r" % (bands, moved))

            if skin == "classic":
                code, _ = vdr.command("PLUG nulldevice SAVE")
                c.equal("SAVE without a file name is refused", code, 501)
                bad = os.path.join(vdr.dir, "missing", "x.png")
                code, lines = vdr.command("PLUG nulldevice SAVE " + bad)
                c.check("SAVE into a missing directory fails and says why",
                        code == 554 and "No such file" in lines[0] and not os.path.exists(bad),
                        "%d %r" % (code, lines))
            c.equal(skin + ": VDR exit status", vdr.stop(), 0)


def first_entry_url(path):
    """The URL of the list's first entry: the first line with a colon once
    comments and white space are cut, the text after that colon."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if ":" in line:
                return line.split(":", 1)[1].strip()
    return None


# --- The hostile documents: VDR's watchdog must never fire ---------------------

CANT_PARSE = "Can't parse Deverezu item!"
PARSE_ERROR = "Deverezu: cParser::DownloadAndParse(): Parse error at line "
# Beyond a document's own bound: VDR's message time and the polling.
HOSTILE_SLACK = 5.0


def hostile_table(directory):
    """The table tests/vdr/dumphostile wrote: (name, result, bound line,
    items, seconds, megabytes, body) per document."""
    table = []
    with open(os.path.join(directory, "hostile.tsv"), encoding="utf-8") as f:
        for line in f:
            name, rc, bound, items, seconds, megabytes = line.rstrip("\n").split("\t")
            with open(os.path.join(directory, name + ".xml"), "rb") as doc:
                body = doc.read()
            table.append((name, int(rc), bound, int(items), float(seconds), int(megabytes), body))
    return table


def resident_bytes(vdr):
    """VDR's resident size, from /proc."""
    with open("/proc/%d/status" % vdr.proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise Failure("no VmRSS for VDR's process %d" % vdr.proc.pid)


def run_hostile(args, c):
    print("== VDR with --watchdog=60: the hostile documents")
    table = hostile_table(args.hostile)
    typical = ("application/rss+xml", fixture_feed())
    server = FeedServer({"/feed.xml": typical}).start()
    vdr = Vdr(args, "hostile", "Feed: %s\n" % server.url("/feed.xml"), options=["--watchdog=60"])
    with running(vdr, server):
        open_plugin(vdr, c)
        until_list(vdr, "the item list of the typical feed")
        vdr.key("Back")
        main = vdr.until("the main menu", is_main_menu)
        before = resident_bytes(vdr)
        for name, rc, bound, items, seconds, megabytes, body in table:
            server.routes["/feed.xml"] = ("application/rss+xml", body)
            shown, logged = len(main["messages"]), len(vdr.log())
            started = time.monotonic()
            open_plugin(vdr, c, main)
            st = vdr.until("the list of " + name, lambda st: st["title"] == LIST_TITLE,
                           timeout=seconds + HOSTILE_SLACK + STEP_TIMEOUT)
            took = time.monotonic() - started
            c.check(name + ": the list within %.0f s of Ok" % (seconds + HOSTILE_SLACK),
                    took <= seconds + HOSTILE_SLACK, "took %.1f s" % took)
            grown = resident_bytes(vdr) - before
            print("     %s: %.2f s from Ok to the list, resident size %+d KB" % (name, took, grown >> 10))
            c.check(name + ": VDR's resident size at most %d MB above the typical feed's" % megabytes,
                    grown <= megabytes << 20, "%d KB more" % (grown >> 10))
            errors = [t for p, t in vdr.log()[logged:] if p == 3 and t.startswith("Deverezu:")]
            if rc == 0:
                c.equal(name + ": every item listed, no error", (len(st["rows"]), errors), (items, []))
            else:
                c.equal(name + ": the parse error on screen, no rows", (st["messages"][shown:], st["rows"]),
                        ([LOADING, CANT_PARSE], []))
                c.check(name + ": the parse-error line, then the bound's",
                        len(errors) == 2 and errors[0].startswith(PARSE_ERROR) and errors[1] == bound,
                        "logged %r" % errors)
            vdr.key("Back")
            main = vdr.until("the main menu after " + name, is_main_menu)

        # A typical feed again: VDR answers the key, its memory is back.
        server.routes["/feed.xml"] = typical
        open_plugin(vdr, c, main)
        st = until_list(vdr, "the typical feed after the hostile ones")
        c.equal("after the hostile documents VDR answers the key with the typical list", st["rows"], TITLES)
        grown = resident_bytes(vdr) - before
        print("     typical feed again: resident size %+d KB" % (grown >> 10))
        c.check("VDR's resident size within 10 MB of its level before the hostile documents",
                grown <= 10 << 20, "%d KB more" % (grown >> 10))
        c.check("no watchdog panic", not any("PANIC" in t for _, t in vdr.log()))
        c.equal("VDR exit status", vdr.stop(), 0)


def run_with_list_link(args, c):
    print("== VDR reading %s through a link" % args.list)
    url = first_entry_url(args.list)
    if not url or not url.startswith("http://"):
        raise Failure("the list's first entry is no http URL: %r" % url)
    body = fixture_feed()
    # As a proxy the server is asked for the whole URL, so no name is looked up.
    server = FeedServer({url: ("application/rss+xml", body)}).start()
    proxy = server.url("")
    vdr = Vdr(args, "listlink", env={"http_proxy": proxy, "HTTP_PROXY": proxy, "no_proxy": "", "NO_PROXY": ""})
    os.symlink(args.list, vdr.list_path)
    with running(vdr, server):
        c.check("the linked list is read without an error",
                (6, "loading " + vdr.list_path) in vdr.log() and not any(NOT_FOUND in t for _, t in vdr.log()))
        open_plugin(vdr, c)
        st = until_list(vdr, "the item list")
        c.equal("the list's first entry is the feed fetched", server.requests, [url])
        c.equal("its items are listed", st["rows"], TITLES)
        c.equal("VDR exit status", vdr.stop(), 0)


def run_languages(args, c):
    for name, lang, notice_translated, run_locale, first in LANGUAGES:
        if name in args.languages:
            attempt(c, name, run_language, args, c, name, lang, notice_translated, run_locale, first)


def attempt(c, name, run, *args):
    """Calls run(*args); a Failure in it (but the driver's termination) is
    a failed check of that name, and the next run still goes."""
    try:
        run(*args)
    except Terminated:
        raise
    except Failure as e:
        c.check("%s: run completed" % name, False, str(e))


RUNS = [("nolist", run_without_list), ("feed", run_with_feed), ("notice", run_loading_notice),
        ("capture", run_capture), ("languages", run_languages), ("hostile", run_hostile),
        ("listlink", run_with_list_link)]


def has_locale(name):
    """Whether the locale name has been generated (locale -a writes
    en_US.UTF-8 as en_US.utf8)."""
    def norm(n):
        return n.lower().replace("-", "")
    listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, universal_newlines=True).stdout
    return norm(name) in (norm(n) for n in listed.split())


def private_tmp_prefix():
    """A command prefix that gives VDR a private mount namespace, or None."""
    for prefix in (["unshare", "--mount", "--propagation", "private"],
                   ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"]):
        if shutil.which(prefix[0]) and subprocess.run(
                prefix + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return prefix
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--vdr", default="vdr")
    p.add_argument("--lib", required=True, help="directory with the three plugin libraries")
    p.add_argument("--shim", required=True, help="the syslog shim to preload")
    p.add_argument("--work", required=True, help="an empty directory for the runs")
    p.add_argument("--locale", required=True, help="the locale directory the plugin's catalogues were installed into")
    p.add_argument("--domain", required=True, help="the plugin's translation domain (make -s print-domain)")
    p.add_argument("--vdr-locale", required=True, help="VDR's locale directory, with its own catalogues (vdr.mo)")
    p.add_argument("--list", help="also run VDR with this list, linked into its plugin configuration directory")
    p.add_argument("--hostile", help="the directory tests/vdr/dumphostile wrote (the hostile run needs it)")
    p.add_argument("--runs", default=",".join(n for n, _ in RUNS),
                   help="the runs to make, in their order, separated by commas (default: all; listlink needs --list)")
    p.add_argument("--languages", default=",".join(row[0] for row in LANGUAGES),
                   help="the passes of the languages run, separated by commas (default: %(default)s)")
    args = p.parse_args()
    args.runs = args.runs.split(",")
    args.languages = args.languages.split(",")
    unknown = [r for r in args.runs if r not in dict(RUNS)]
    if unknown:
        p.error("unknown runs: " + ", ".join(unknown))
    unknown = [lang for lang in args.languages if lang not in [row[0] for row in LANGUAGES]]
    if unknown:
        p.error("unknown languages: " + ", ".join(unknown))
    # A SIGTERM (the caller's time limit) unwinds, so VDR is still stopped.
    signal.signal(signal.SIGTERM, terminate)
    args.lib = os.path.abspath(args.lib)
    args.shim = os.path.abspath(args.shim)
    args.private_tmp = private_tmp_prefix()
    if not args.private_tmp:
        print("note: no private mount namespace here; VDR uses the shared /tmp")

    c = Checks()
    started = time.monotonic()
    needed = [RUN_LOCALE] + sorted({row[3] for row in LANGUAGES
                                    if row[0] in args.languages and "languages" in args.runs} - {RUN_LOCALE})
    if all([c.check("the locale %s is there" % name, has_locale(name),
                    "locale -a lists no %s; scripts/install-deps.sh makes it" % name) for name in needed]):
        try:
            for name, run in RUNS:
                if name in args.runs and (name != "listlink" or args.list) and (name != "hostile" or args.hostile):
                    attempt(c, name, run, args, c)
        except Terminated as e:
            c.check("the runs completed", False, str(e))
    print("%d failed, %.1fs" % (len(c.failed), time.monotonic() - started))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
