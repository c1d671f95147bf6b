#!/usr/bin/env python3
"""The page's own server (scripts/webserve.py) against a small site folder: gzip only when
asked and only where it helps, the types a browser needs, the worker never cached, and nothing
outside the folder: no climbing paths, no links out, no special files."""

import gzip
import http.client
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import webserve  # noqa: E402


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="vm-webserve-")
        cls.site = os.path.join(cls.top, "site")
        os.makedirs(os.path.join(cls.site, "sub"))
        cls.secret = b"outside the site\n"
        with open(os.path.join(cls.top, "secret.txt"), "wb") as f:
            f.write(cls.secret)
        cls.pack = bytes(range(256)) * 64 + b"\0" * 65536  # compresses well
        files = {"index.html": b"<!DOCTYPE html><title>x</title>" + b" " * 400,
                 "marivo.wasm": b"\0asm\1\0\0\0" + b"\0" * 600,
                 "marivo.gfx": cls.pack,
                 "sw.js": b"// worker\n" * 50,
                 "random.bin": os.urandom(4096),  # does not compress
                 "sub/index.html": b"<p>sub</p>",
                 "sub/page.js": b"var a = 1;\n"}
        for name, body in files.items():
            with open(os.path.join(cls.site, name), "wb") as f:
                f.write(body)
        cls.files = files
        os.symlink("marivo.gfx", os.path.join(cls.site, "inside-link.gfx"))
        os.symlink(os.path.join(cls.top, "secret.txt"), os.path.join(cls.site, "out.txt"))
        os.symlink(cls.top, os.path.join(cls.site, "up"))
        os.mkfifo(os.path.join(cls.site, "fifo.js"))
        cls.log = os.path.join(cls.top, "requests.log")
        cls.server = webserve.Server(("127.0.0.1", 0), cls.site, cls.log)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.top, ignore_errors=True)

    def request(self, path, method="GET", headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        # The path goes out exactly as written, as a hostile client would send it.
        connection.putrequest(method, path, skip_accept_encoding=True)
        for k, v in (headers or {}).items():
            connection.putheader(k, v)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def test_gzip_only_when_asked_and_only_where_it_helps(self):
        cases = [
            # (path, Accept-Encoding, expect gzip)
            ("/marivo.gfx", "gzip, deflate, br", True),
            ("/marivo.gfx", "br;q=1.0, gzip;q=0.5", True),
            ("/marivo.gfx", "*", True),
            ("/marivo.gfx", None, False),
            ("/marivo.gfx", "gzip;q=0", False),
            ("/marivo.gfx", "br, deflate", False),
            ("/random.bin", "gzip", False),  # would only grow
            ("/marivo.wasm", "gzip", True),
        ]
        for path, accept, packed in cases:
            with self.subTest(path=path, accept=accept):
                response, body = self.request(path, headers={"Accept-Encoding": accept} if accept else {})
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
                expected = self.files[path[1:]]
                if packed:
                    self.assertEqual(response.getheader("Content-Encoding"), "gzip")
                    self.assertLess(len(body), len(expected))
                    self.assertEqual(gzip.decompress(body), expected)
                else:
                    self.assertIsNone(response.getheader("Content-Encoding"))
                    self.assertEqual(body, expected)

    def test_types_caching_and_revalidation(self):
        response, _ = self.request("/marivo.wasm")
        self.assertEqual(response.getheader("Content-Type"), "application/wasm")
        self.assertNotIn("no-cache", response.getheader("Cache-Control"))
        response, _ = self.request("/sw.js")
        self.assertTrue(response.getheader("Content-Type").startswith("text/javascript"))
        self.assertEqual(response.getheader("Cache-Control"), "no-cache")
        # The compressed and the plain answer are told apart by their tags.
        plain, _ = self.request("/marivo.gfx")
        packed, _ = self.request("/marivo.gfx", headers={"Accept-Encoding": "gzip"})
        self.assertNotEqual(plain.getheader("ETag"), packed.getheader("ETag"))
        again, body = self.request("/marivo.gfx", headers={"Accept-Encoding": "gzip",
                                                           "If-None-Match": packed.getheader("ETag")})
        self.assertEqual((again.status, body), (304, b""))
        other, body = self.request("/marivo.gfx", headers={"If-None-Match": packed.getheader("ETag")})
        self.assertEqual((other.status, body), (200, self.pack))
        head, body = self.request("/marivo.gfx", method="HEAD")
        self.assertEqual((head.status, body, int(head.getheader("Content-Length"))), (200, b"", len(self.pack)))

    def test_folders_index_and_redirect(self):
        response, body = self.request("/")
        self.assertEqual((response.status, body), (200, self.files["index.html"]))
        response, body = self.request("/sub/?x=1")
        self.assertEqual((response.status, body), (200, self.files["sub/index.html"]))
        response, _ = self.request("/sub")
        self.assertEqual((response.status, response.getheader("Location")), (301, "/sub/"))
        response, body = self.request("/sub/page.js#frag")
        self.assertEqual((response.status, body), (200, self.files["sub/page.js"]))

    def test_nothing_outside_the_folder(self):
        hostile = [
            "/../secret.txt", "/..%2fsecret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt",
            "/sub/%2E%2E/%2E%2E/secret.txt", "//../secret.txt", "/..\\secret.txt",
            "/%5c..%5csecret.txt", "/secret.txt%00.html", "/%ff%fe", "/out.txt", "/up/secret.txt",
            "/fifo.js", "http://127.0.0.1/../secret.txt", "secret.txt",
            "/" + "a/" * 2000 + "x",
        ]
        for path in hostile:
            with self.subTest(path=path):
                response, body = self.request(path)
                self.assertIn(response.status, (400, 404, 414))
                self.assertNotIn(self.secret, body)
        # A link that stays inside the folder is as good as the file.
        response, body = self.request("/inside-link.gfx")
        self.assertEqual((response.status, body), (200, self.pack))

    def test_other_methods_refused_and_log_written(self):
        response, _ = self.request("/index.html", method="POST")
        self.assertEqual(response.status, 405)
        self.assertEqual(response.getheader("Allow"), "GET, HEAD")
        self.request("/marivo.gfx", headers={"Accept-Encoding": "gzip"})
        # Each request is logged by its own thread once its answer has gone: wait for both.
        end = time.time() + 10
        while True:
            with open(self.log, encoding="utf-8") as f:
                lines = f.read().splitlines()
            logged = [line.rsplit(" ", 1)[0] for line in lines]
            if ("POST /index.html 405 -" in logged and
                    any(line.startswith("GET /marivo.gfx 200 gzip ") for line in lines)) or time.time() > end:
                break
            time.sleep(0.05)
        self.assertIn("POST /index.html 405 -", logged)
        packed = [line for line in lines if line.startswith("GET /marivo.gfx 200 gzip ")]
        self.assertTrue(packed)
        self.assertLess(int(packed[-1].split()[-1]), len(self.pack))


if __name__ == "__main__":
    unittest.main()
