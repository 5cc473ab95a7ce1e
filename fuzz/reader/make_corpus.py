#!/usr/bin/env python3
"""Writes the seed corpus: framing cases, each behind a split prefix
(split-size count, repeat count, split sizes; see fuzz_frame_reader.cpp)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
N = b"\0"

streams = {
    "plain": b"MESSAGE\ndestination:/topic/alarm\nf:1||||-1|0|||||\n\n" + N,
    "heartbeats": b"\n\n\nMESSAGE\n\none" + N + b"\n\nMESSAGE\n\ntwo" + N + b"\n",
    "length": b"MESSAGE\ncontent-length:5\n\na" + N + b"bcd" + N + b"MESSAGE\n\nnext" + N,
    "two_lengths": b"MESSAGE\ncontent-length:3\ncontent-length:1\n\na" + N + b"b" + N,
    "wrong_length": b"MESSAGE\ncontent-length:2\n\nabcd" + N + b"MESSAGE\n\nok" + N,
    "bad_length": b"MESSAGE\ncontent-length:x1\n\nab" + N + b"MESSAGE\ncontent-length:-1\n\n" + N,
    "no_blank_line": b"\x01\x02garbage" + N + b"MESSAGE\nnocolon\n\nx" + N,
    "utf8": "MESSAGE\ncontent-length:17\n\nZoë Ünal 患者".encode() + N + b"MESSAGE\n\nA\xff\xfeB" + N,
    "error": b"ERROR\nmessage:Unknown destination\n\ndetails" + N,
}
# (split sizes, repeats): one byte at a time, odd sizes, everything at once.
prefixes = {"bytes": ([1], 1), "odd": ([3, 7, 2], 4), "whole": ([0], 4096)}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, stream in streams.items():
    for kind, (splits, repeats) in prefixes.items():
        prefix = bytes([len(splits) - 1, repeats.bit_length() - 1]) + bytes(splits)
        with open(os.path.join(HERE, "corpus", f"{name}_{kind}"), "wb") as f:
            f.write(prefix + stream)
