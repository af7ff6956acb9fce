#!/usr/bin/python3
"""Writes the default ring sound, Wav/Audio.wav beside the program: two
short bursts of a 440 Hz and 480 Hz tone pair, 16-bit mono PCM at 8 kHz.

usage: make_ring_wav.py OUTPUT
"""
import math
import os
import struct
import sys
import wave

RATE = 8000


def ring_samples():
    samples = []
    for burst, pause in ((0.4, 0.2), (0.4, 0.6)):
        for i in range(int(burst * RATE)):
            t = i / RATE
            fade = min(1.0, i / 200, (burst * RATE - i) / 200)
            value = 0.35 * fade * (math.sin(2 * math.pi * 440 * t) + math.sin(2 * math.pi * 480 * t))
            samples.append(int(value * 32767 / 2))
        samples.extend([0] * int(pause * RATE))
    return samples


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in ring_samples()))


if __name__ == "__main__":
    main()
