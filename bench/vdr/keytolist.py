#!/usr/bin/env python3
# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
"""The real-VDR benchmark stage (see keytolist.sh): in VDR with its default
message time, presses Ok on " 5 Deverezu" in the main menu, waits for the
item list, goes back, and again, per input. Key to list runs from just
before the key goes out over SVDRP to the end of the main-loop pass that
drew the list (the OSD recorder's settled time); DownloadAndParse is timed
by the preloaded timer in the same openings, and the transfer inside it
(curl_easy_perform). Prints medians, and the first opening's
DownloadAndParse apart."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "vdr"))
import driver  # noqa: E402
from feedserver import FeedServer  # noqa: E402

TARGET_OVER = 0.100  # key to list may exceed DownloadAndParse by this much


class NativeServer:
    """The in-process benchmark's loopback server (bench/vdr/feedserve)
    serving the file Path at /feed.xml, with FeedServer's url and stop."""

    def __init__(self, program, path):
        self.proc = subprocess.Popen([program, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.base = self.proc.stdout.readline().strip()
        if not self.base:
            self.proc.wait(5)
            raise driver.Failure("%s did not start" % program)

    def url(self, path):
        return self.base + path

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(5)


def measure(args, name, path, body):
    times = os.path.join(args.work, name + ".dap")
    if args.server == "native":
        server = NativeServer(args.feedserve, path)
    else:
        server = FeedServer({"/feed.xml": ("application/rss+xml", body)}).start()
    vdr = driver.Vdr(args, name, "Bench: %s\n" % server.url("/feed.xml"), options=["-l", str(args.log_level)],
                     env={"DAP_TIMES_FILE": times})
    key_to_list = []
    with driver.running(vdr, server):
        main = driver.main_menu(vdr)
        row = next(i for i, r in enumerate(main["rows"]) if r.strip() == "5 Deverezu")
        driver.move_cursor(vdr, row, main)
        for _ in range(args.openings):
            vdr.until("nothing on screen but the main menu", lambda st: driver.is_main_menu(st))
            pressed = time.monotonic()
            code, lines = vdr.command("HITK Ok")
            if code != 250:
                raise driver.Failure("HITK Ok: %d %s" % (code, lines))
            st = vdr.until("the item list", lambda st: st["title"] == driver.LIST_TITLE and st["rows"], timeout=60)
            key_to_list.append(st["settled_at"] - pressed)
            vdr.key("Back")
            vdr.until("the main menu again", lambda st: driver.is_main_menu(st) and vdr.current_index(st) == row)
        if vdr.stop() != 0:
            raise driver.Failure("VDR did not exit cleanly")
    with open(times) as f:
        calls = [[float(v) for v in line.split()] for line in f]
    if len(calls) != args.openings:
        raise driver.Failure("%s: %d DownloadAndParse calls timed for %d openings" % (name, len(calls), args.openings))
    dap = [end - start for start, end, _ in calls]
    transfer = [t for _, _, t in calls]
    return statistics.median(key_to_list), statistics.median(dap), dap[0], statistics.median(transfer)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--vdr", default="vdr")
    p.add_argument("--lib", required=True)
    p.add_argument("--shim", required=True, help="the libraries to preload, colon-separated")
    p.add_argument("--work", required=True)
    p.add_argument("--inputs", required=True, help="directory with typical.xml and max.xml")
    p.add_argument("--openings", type=int, default=10)
    p.add_argument("--log-level", type=int, default=3, help="VDR's -l: 3 logs the debug lines, 2 does not")
    p.add_argument("--server", choices=("python", "native"), default="python",
                   help="serve the feeds from the end-to-end test's server or the in-process benchmark's")
    p.add_argument("--feedserve", help="the native server program (bench/vdr/feedserve.cpp)")
    args = p.parse_args()
    args.private_tmp = driver.private_tmp_prefix()
    if args.server == "native" and not args.feedserve:
        p.error("--server native needs --feedserve")
    print("VDR log level %d, %s feed server" % (args.log_level, args.server))
    print("%-8s %9s %12s %8s %12s %13s %12s  %s" % (
        "input", "body B", "key->list ms", "DAP ms", "over DAP ms", "first DAP ms", "transfer ms", "target"))
    for name in ("typical", "max"):
        path = os.path.join(args.inputs, name + ".xml")
        with open(path, "rb") as f:
            body = f.read()
        try:
            k, d, first, transfer = measure(args, name, path, body)
        except driver.Failure as e:
            print("FAIL %s: %s" % (name, e))
            return 1
        print("%-8s %9d %12.1f %8.1f %12.1f %13.1f %12.1f  %s" % (
            name, len(body), k * 1000, d * 1000, (k - d) * 1000, first * 1000, transfer * 1000,
            "<= %d ms over: %s" % (TARGET_OVER * 1000, "met" if k - d <= TARGET_OVER else "missed")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
