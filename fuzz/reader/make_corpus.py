#!/usr/bin/env python3
"""Writes the seed corpus: framing cases, each behind a prefix (frame limit
and split-size count, large read size, split sizes; see fuzz_frame_reader.cpp)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
N = b"\0"
ALARM = b"MESSAGE\ndestination:/topic/alarm\nf:1||||-1|0|||||\n\n" + N + b"\n"

streams = {
    "plain": ALARM,
    "heartbeats": b"\n\n\nMESSAGE\n\none" + N + b"\n\nMESSAGE\n\ntwo" + N + b"\n",
    "length": b"MESSAGE\ncontent-length:5\n\na" + N + b"bcd" + N + b"MESSAGE\n\nnext" + N,
    "two_lengths": b"MESSAGE\ncontent-length:3\ncontent-length:1\n\na" + N + b"b" + N,
    "short_length": b"MESSAGE\ncontent-length:2\n\nabcd" + N + ALARM,
    "long_length": b"MESSAGE\ncontent-length:40\n\nabcd" + N + b"\n" + ALARM + ALARM,
    "huge_length": b"MESSAGE\ncontent-length:2000000000\n\nabcd" + N + ALARM,
    "bad_length": b"MESSAGE\ncontent-length:x1\n\nab" + N + b"MESSAGE\ncontent-length:-1\n\n" + N + ALARM,
    "nul_in_header": b"MESSAGE\ndestination:/topic/alarm\nnote:a" + N + b"b\nid:7\n\nbody" + N + b"\n" + ALARM,
    "no_colon": b"MESSAGE\nnocolon\n\nx" + N + ALARM,
    "no_blank_line": b"\x01\x02garbage" + N + b"MESSAGE\nnocolon\n\nx" + N,
    "oversize": b"MESSAGE\n\n" + b"x" * 5000 + N + ALARM,
    "utf8": "MESSAGE\ncontent-length:17\n\nZoë Ünal 患者".encode() + N + b"MESSAGE\n\nA\xff\xfeB" + N,
    "error": b"ERROR\nmessage:Unknown destination\n\ndetails" + N,
}
# (frame limit index, split sizes, the odd large read size): one byte at a
# time, odd sizes, everything at once. Which inputs are also read past the
# compaction threshold follows from a digest of the whole input.
prefixes = {"bytes": (3, [1], False), "odd": (1, [3, 7, 2], False), "whole": (2, [0], True)}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for old in os.listdir(os.path.join(HERE, "corpus")):
    os.remove(os.path.join(HERE, "corpus", old))
for name, stream in streams.items():
    for kind, (limit, splits, repeated) in prefixes.items():
        prefix = bytes([limit | (len(splits) - 1) << 2, 1 if repeated else 0]) + bytes(splits)
        with open(os.path.join(HERE, "corpus", f"{name}_{kind}"), "wb") as f:
            f.write(prefix + stream)
