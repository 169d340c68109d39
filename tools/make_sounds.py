#!/usr/bin/env python3
"""Synthesises the game's small sound effects into assets/audio/ (16-bit mono WAV).

Run again after changing a recipe; the files are checked in so a build needs no Python.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "audio")


def envelope(i, n, attack=0.01, release=0.3):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / (release * RATE)) if release > 0 else 1.0
    return a * r


def tone(freqs, seconds, wobble=0.0, noise=0.0, seed=1, attack=0.01, release=0.2):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        f = freqs[min(len(freqs) - 1, int(i * len(freqs) / n))]
        v = math.sin(2 * math.pi * f * t + wobble * math.sin(2 * math.pi * 6 * t))
        v = (1 - noise) * v + noise * (rnd.random() * 2 - 1)
        out.append(v * envelope(i, n, attack, release))
    return out


def write(name, samples, gain=0.6):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))


write("pickup", tone([880, 1320, 1760], 0.25))
write("click", tone([1200], 0.05, release=0.04))
write("hitch", tone([220, 180], 0.35, noise=0.5, seed=2))
write("complete", tone([523, 659, 784, 1046], 0.8, release=0.3))
write("fail", tone([392, 330, 262], 0.7, release=0.3))
write("spray", tone([300], 0.6, noise=0.9, seed=3, attack=0.05))
write("cut", tone([140], 0.3, noise=0.7, seed=4))
write("thresher", tone([90, 95], 1.0, wobble=2.0, noise=0.4, seed=5, attack=0.1))
write("moo", tone([160, 150, 140], 0.6, wobble=1.5, attack=0.08))
