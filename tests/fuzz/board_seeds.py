#!/usr/bin/env python3
"""Writes the seeds of the board's request fuzzer: requests around one recording file.

    python3 tests/fuzz/board_seeds.py RECORDING tests/fuzz/corpus/board_request
"""
import os
import sys


def post(name, body, extra=b""):
    return (b"POST /api/v1/scores?name=" + name + b" HTTP/1.1\r\nHost: board\r\n"
            b"Content-Type: application/octet-stream\r\n" + extra +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


def main():
    recording = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    chunked = (b"POST /api/v1/scores?name=Anna HTTP/1.1\r\nHost: b\r\n"
               b"Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n" +
               b"%x\r\n" % len(recording) + recording + b"\r\n0\r\n\r\n")
    seeds = {
        "submit": post(b"Frosch%20K%C3%B6nig", recording),
        "submit-twice": post(b"A", recording) + post(b"B", recording),
        "submit-chunked": chunked,
        "submit-bad-name": post(b"a%01b", recording),
        "submit-truncated": post(b"Anna", recording[: len(recording) // 2]),
        "list": b"GET /api/v1/scores?limit=10&offset=0 HTTP/1.1\r\nHost: b\r\n\r\n",
        "one": b"GET /api/v1/scores/1 HTTP/1.1\r\nHost: b\r\n\r\n",
        "recording": b"GET /api/v1/scores/1/recording HTTP/1.1\r\nHost: b\r\n\r\n",
        "page": b"GET /weltrangliste HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n",
        "info": b"GET /api/v1/ HTTP/1.1\r\nHost: b\r\n\r\n",
        "range": b"GET /weltrangliste.css HTTP/1.1\r\nHost: b\r\nRange: bytes=5-10,20-\r\n\r\n",
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
