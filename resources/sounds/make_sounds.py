#!/usr/bin/env python3
"""Writes the station's alarm sounds as looping WAV files.

The patterns follow IEC 60601-1-8: pulses of 75 to 250 ms with a fundamental
between 150 and 1000 Hz and four harmonics, a high-priority burst of ten
pulses (3 + 2, pause, 3 + 2) repeating every few seconds, a medium-priority
burst of three pulses and a low-priority burst of two, with at least 2.5 s
(high, medium) or 15 s (low) of silence between bursts. Each file starts and
ends in silence, so it loops without a click. The output depends on nothing
but this file:  python3 make_sounds.py [folder]
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 16000
HARMONICS = (1.0, 0.55, 0.35, 0.25, 0.18)  # fundamental and four harmonics
RAMP = 0.015  # seconds of rise and fall, against clicks


def pulse(freq, length):
    n = int(RATE * length)
    ramp = int(RATE * RAMP)
    norm = sum(HARMONICS)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(HARMONICS)) / norm
        env = min(1.0, i / ramp, (n - 1 - i) / ramp)
        out.append(v * env)
    return out


def silence(length):
    return [0.0] * int(RATE * length)


def burst(steps, period):
    """steps: (frequency, pulse length, gap after it); padded to `period` seconds."""
    samples = []
    for freq, length, gap in steps:
        samples += pulse(freq, length) + silence(gap)
    total = int(RATE * period)
    assert len(samples) <= total, "burst longer than its period"
    return samples + [0.0] * (total - len(samples))


def high_priority(freqs, length, period):
    # x-x-x--x-x, pause, x-x-x--x-x
    gaps = (0.10, 0.10, 0.30, 0.10, 0.45, 0.10, 0.10, 0.30, 0.10, 0.0)
    return burst([(freqs[i % len(freqs)], length, g) for i, g in enumerate(gaps)], period)


SOUNDS = {
    # High priority: alarm of a patient or a device.
    "alarm.wav": high_priority((523.25,), 0.15, 6.0),
    # Code blue: high priority as well, told apart by alternating pitches.
    "code_blue.wav": high_priority((880.0, 659.25), 0.15, 5.7),
    # Help call between stations: medium priority, three pulses.
    "help.wav": burst([(392.0, 0.20, 0.12), (392.0, 0.20, 0.12), (392.0, 0.20, 0.0)], 5.0),
    # Lost connection to the central service: low priority, two pulses.
    "disconnection.wav": burst([(329.63, 0.25, 0.15), (261.63, 0.25, 0.0)], 16.0),
}


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(round(s * 0.8 * 32767))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    folder.mkdir(parents=True, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(folder / name, samples)


if __name__ == "__main__":
    main()
