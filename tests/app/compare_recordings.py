#!/usr/bin/env python3
"""Compares what the standalone app recorded through JACK with what the renderer
wrote for the same input and sound.

  compare_recordings.py exact RECORDED.wav RENDERED.wav
  compare_recordings.py envelope RECORDED.wav RENDERED.wav MAX_DB

The recording starts in the cycle the probe began playing, so it is the
rendered output delayed by the graph's latency (zero or a few periods): that
offset is found first. "exact" then demands equal samples; "envelope" compares
the two outputs' loudness in 50 ms windows and demands they differ by at most
MAX_DB wherever the rendered output is above -60 dBFS.
"""
import struct
import sys

import numpy as np

MAX_OFFSET = 4096


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    pos, channels, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            audio_format, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if bits != 32 or audio_format not in (3, 0xFFFE):
                sys.exit(f"{path} does not hold 32-bit float samples")
        elif tag == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        pos += 8 + size + (size & 1)
    return samples.reshape(-1, channels), rate


def aligned(recorded, rendered):
    """The offset of the rendered output in the recording (the one where the two
    agree best) and the two outputs cut to the same frames."""
    length = min(len(recorded) - MAX_OFFSET, len(rendered))
    errors = [np.abs(recorded[d:d + length] - rendered[:length]).max() for d in range(MAX_OFFSET)]
    offset = int(np.argmin(errors))
    return offset, recorded[offset:offset + length], rendered[:length]


def window_db(signal, rate):
    size = int(0.05 * rate)
    count = len(signal) // size
    frames = signal[:count * size].reshape(count, size, -1)
    rms = np.sqrt(np.mean(frames.astype(np.float64) ** 2, axis=(1, 2)))
    return 20 * np.log10(np.maximum(rms, 1e-12))


def main():
    mode, recorded_path, rendered_path = sys.argv[1:4]
    recorded, rate = read_float_wav(recorded_path)
    rendered, rendered_rate = read_float_wav(rendered_path)
    if rate != rendered_rate:
        sys.exit(f"rates differ: {rate} and {rendered_rate}")
    offset, recorded, rendered = aligned(recorded, rendered)
    peak = np.abs(rendered).max()
    if peak == 0:
        sys.exit("the rendered output is silent")
    print(f"offset {offset} samples; compared {len(rendered)} frames; rendered peak {20 * np.log10(peak):.1f} dBFS")

    if mode == "exact":
        differing = int(np.count_nonzero(recorded != rendered))
        largest = float(np.abs(recorded - rendered).max())
        print(f"samples that differ: {differing}; largest difference {largest:g}")
        return 0 if differing == 0 else 1

    max_db = float(sys.argv[4])
    recorded_db, rendered_db = window_db(recorded, rate), window_db(rendered, rate)
    heard = rendered_db > -60
    worst = float(np.abs(recorded_db - rendered_db)[heard].max())
    total = 10 * np.log10(np.sum(recorded.astype(np.float64) ** 2) / np.sum(rendered.astype(np.float64) ** 2))
    print(f"50 ms loudness: largest difference {worst:.2f} dB over {int(heard.sum())} windows "
          f"(bound {max_db} dB); total energy differs by {total:+.2f} dB")
    return 0 if worst <= max_db else 1


if __name__ == "__main__":
    sys.exit(main())
