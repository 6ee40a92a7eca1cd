#!/usr/bin/env python3
"""Writes the program's own alert sounds: 16-bit mono PCM WAV files of a few short tones.

alert.wav: two falling beeps for a bid change. woohoo.wav: a rising fanfare for a won auction.
Run from anywhere; the files land beside this script.
"""
import math
import os
import struct
import wave

RATE = 22050


def tone(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    fade = int(RATE * 0.01)
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - i) / fade) if fade else 1.0
        out.append(volume * env * math.sin(2 * math.pi * freq * i / RATE))
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


write("alert.wav", tone(880, 0.15) + silence(0.06) + tone(660, 0.2))
write("woohoo.wav", tone(523, 0.12) + tone(659, 0.12) + tone(784, 0.12) + silence(0.04) + tone(1047, 0.35))
