#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/audio/ (16-bit mono WAV, 22050 Hz).

Run again after changing a recipe; the files are checked in so a build needs no Python.
Every sound is soft-edged (no clicks at either end), kept well under full scale and
rounded off at the top, so that many of them overlapping in play stay pleasant.

engine.wav is a seamless one-second loop of the tractor at idle (IDLE_HZ firings a
second); the player speeds it up and down with the vehicle, so its length and firing
rate are part of its contract with src/desktop/player/engine_sound.cpp.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
IDLE_HZ = 30  # firings a second in engine.wav; the loop holds a whole number of them
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "audio")
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*layers):
    n = max(len(l) for l in layers)
    out = [0.0] * n
    for l in layers:
        for i, v in enumerate(l):
            out[i] += v
    return out


def at(seconds, samples):
    return silence(seconds) + samples


def scaled(samples, g):
    return [v * g for v in samples]


def fades(samples, attack, release):
    """Linear-in, raised-cosine-out edges so nothing starts or stops with a click."""
    n = len(samples)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = list(samples)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(r, n)):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    return out


def bell(freq, seconds, decay, partials=((1, 1.0), (2, 0.25), (3, 0.08)), attack=0.004):
    """A struck, ringing tone: a few partials, each dying away exponentially."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for k, amp in partials:
            v += amp * math.exp(-t * decay * (1 + 0.6 * (k - 1))) * math.sin(TAU * freq * k * t)
        out.append(v)
    return fades(out, attack, min(0.05, seconds / 4))


def noise(seconds, seed):
    rnd = random.Random(seed)
    return [rnd.random() * 2 - 1 for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [v - l for v, l in zip(samples, low)]


def bandpass(samples, low, high):
    return lowpass(highpass(samples, low), high)


def resonator(samples, freq, q):
    """Two-pole resonant band-pass (a vowel's formant)."""
    w = TAU * freq / RATE
    alpha = math.sin(w) / (2 * q)
    b0, a0, a1, a2 = alpha, 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def envelope(samples, points):
    """Multiplies by a piecewise-linear envelope of (seconds, gain) points."""
    out = []
    for i, v in enumerate(samples):
        t = i / RATE
        g = points[-1][1]
        for (t0, g0), (t1, g1) in zip(points, points[1:]):
            if t0 <= t <= t1:
                g = g0 + (g1 - g0) * (t - t0) / (t1 - t0) if t1 > t0 else g1
                break
        out.append(v * g)
    return out


def normalised(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def soft(v):
    # A gentle round-off at the top instead of a hard clip.
    return math.tanh(1.2 * v) / math.tanh(1.2)


def write(name, samples, peak):
    os.makedirs(OUT, exist_ok=True)
    samples = normalised(samples, 1.0)
    data = b"".join(struct.pack("<h", int(round(soft(v) * peak * 32767))) for v in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def note(n):
    """Frequency of a note, counted in semitones from A4."""
    return 440.0 * 2 ** (n / 12)


def click():
    # A soft wooden tock: a short high bell over a tiny low knock.
    tock = bell(1250, 0.07, 70, ((1, 1.0), (2.7, 0.2)))
    knock = bell(300, 0.07, 55, ((1, 1.0),))
    return mix(tock, scaled(knock, 0.5))


def pickup():
    # The stop watch: two quick chime notes, a fifth apart, the second left to ring.
    a = bell(note(10), 0.22, 14)  # G5
    b = bell(note(15), 0.55, 7)   # C6
    return mix(a, at(0.09, b))


def hitch():
    # The implement coupling on: a low thud, then the pin's metallic clink.
    thud = mix(bell(95, 0.25, 22, ((1, 1.0), (2, 0.3))),
               scaled(envelope(lowpass(noise(0.25, 2), 500), [(0, 1), (0.08, 0.2), (0.25, 0)]), 0.6))
    clink = bell(1480, 0.35, 16, ((1, 1.0), (2.76, 0.35), (5.4, 0.12)))
    return mix(thud, at(0.07, scaled(clink, 0.55)))


def patch():
    # A patch worked: a soft crumble of earth with a low, muffled bump.
    crumble = envelope(bandpass(noise(0.22, 7), 180, 1400), [(0, 0), (0.015, 1), (0.08, 0.45), (0.22, 0)])
    bump = bell(70, 0.2, 25, ((1, 1.0),))
    return fades(mix(crumble, scaled(bump, 0.7)), 0.01, 0.05)


def spray():
    # The boom's mist: a soft, airy hiss that overlaps itself when repeated.
    hiss = bandpass(noise(1.3, 3), 900, 5500)
    flutter = [1 + 0.12 * math.sin(TAU * 5 * i / RATE) for i in range(len(hiss))]
    return fades([h * f for h, f in zip(hiss, flutter)], 0.25, 0.3)


def cut():
    # Stalks through the blade: a short rustling swish.
    swish = bandpass(noise(0.26, 4), 1200, 4800)
    return envelope(swish, [(0, 0), (0.03, 1), (0.1, 0.5), (0.26, 0)])


def thresher():
    # The threshing drum: a low hum with a beat of eight knocks a second and chaff noise.
    n = int(1.0 * RATE)
    hum = []
    for i in range(n):
        t = i / RATE
        beat = 0.6 + 0.4 * math.sin(TAU * 8 * t) ** 2
        v = sum(math.sin(TAU * 55 * k * t) / k ** 1.3 for k in range(1, 7))
        hum.append(v * beat)
    chaff = bandpass(noise(1.0, 5), 600, 3000)
    return fades(mix(hum, scaled(chaff, 0.5)), 0.12, 0.15)


def moo():
    # A cow: a buzzing voice gliding up and down through two vowel formants.
    n = int(1.3 * RATE)
    phase, voice = 0.0, []
    for i in range(n):
        t = i / RATE
        f = 118 + 22 * math.sin(math.pi * min(1.0, t / 1.1)) - 12 * max(0.0, t - 0.8)
        f *= 1 + 0.012 * math.sin(TAU * 5.5 * t)
        phase += TAU * f / RATE
        voice.append(sum(math.sin(k * phase) / k for k in range(1, 14)))
    vowel = mix(resonator(voice, 520, 4), scaled(resonator(voice, 900, 5), 0.6), scaled(lowpass(voice, 300), 0.5))
    return envelope(vowel, [(0, 0), (0.18, 1), (0.9, 0.85), (1.3, 0)])


def complete():
    # The job done: a rising major arpeggio that settles on a ringing chord.
    notes = [note(3), note(7), note(10), note(15)]  # C5 E5 G5 C6
    layers = [at(0.11 * k, scaled(bell(f, 1.4 - 0.11 * k, 3.2), 0.8 if k < 3 else 1.0)) for k, f in enumerate(notes)]
    return fades(mix(*layers), 0.004, 0.3)


def fail():
    # Not this time: three soft notes falling to a minor third, round and unhurried.
    notes = [(0.0, note(-2)), (0.22, note(-5)), (0.44, note(-9))]  # G4 E4 C4
    layers = [at(t, bell(f, 0.9 - t, 4.5, ((1, 1.0), (2, 0.12)))) for t, f in notes]
    return fades(mix(*layers), 0.01, 0.25)


def engine():
    # The tractor at idle, one second that loops without a seam: every part repeats a
    # whole number of times in it. Each firing is a damped knock; a slower half-rate
    # sway gives a four-stroke's unevenness; a little periodic rumble gives body.
    n = RATE
    rnd = random.Random(6)
    rumble_parts = [(k, rnd.random() * TAU, rnd.random() / k ** 0.7) for k in range(40, 400, 3)]
    out = []
    period = RATE / IDLE_HZ
    for i in range(n):
        t = i / RATE
        since = (i % period) / RATE
        knock = math.exp(-since * 95) * (math.sin(TAU * 160 * since) + 0.5 * math.sin(TAU * 310 * since))
        body = sum(math.sin(TAU * IDLE_HZ * k * t) / k ** 1.5 for k in range(1, 8))
        sway = 1 + 0.18 * math.sin(TAU * (IDLE_HZ / 2) * t)
        out.append((0.9 * knock + 0.45 * body) * sway)
    rumble = [sum(a * math.sin(TAU * k * i / RATE + p) for k, p, a in rumble_parts) for i in range(0, n)]
    rumble = normalised(rumble, 0.12)
    return [v + r for v, r in zip(normalised(out, 1.0), rumble)]


if __name__ == "__main__":
    write("click", click(), 0.30)
    write("pickup", pickup(), 0.40)
    write("hitch", hitch(), 0.45)
    write("patch", patch(), 0.25)
    write("spray", spray(), 0.22)
    write("cut", cut(), 0.22)
    write("thresher", thresher(), 0.32)
    write("moo", moo(), 0.42)
    write("complete", complete(), 0.42)
    write("fail", fail(), 0.40)
    write("engine", engine(), 0.50)
