# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
"""Loopback HTTP server for the end-to-end test: serves fixed bodies by path
on 127.0.0.1 (a free port) and records the paths asked for, as each request
arrives. A route (content type, body[, delay]) may answer only after delay
seconds. Stopping it closes the port, so a later fetch is refused."""

import http.server
import threading
import time


class FeedServer:
    def __init__(self, routes):
        self.routes = dict(routes)  # path -> (content type, body bytes[, delay seconds])
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                route = server.routes.get(self.path)
                if route is None:
                    self.send_error(404)
                    return
                ctype, body = route[:2]
                if len(route) > 2:
                    time.sleep(route[2])
                self.send_response(200)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.stopped = False

    def start(self):
        self.thread.start()
        return self

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def stop(self):
        """Closes the port; once stopped, a no-op."""
        if self.stopped:
            return
        self.stopped = True
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(5)
