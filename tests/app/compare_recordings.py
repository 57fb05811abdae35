#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares what the standalone app recorded through JACK with what the renderer
wrote for the same input and sound.

  compare_recordings.py exact RECORDED.wav RENDERED.wav
  compare_recordings.py envelope RECORDED.wav RENDERED.wav OFFSET MAX_WINDOW_DB MAX_TOTAL_DB

The recording starts in the cycle the probe began playing, so it is the
rendered output delayed by the graph's latency (zero or a few periods).
"exact" finds that offset (the one where the two agree best), prints it and
demands equal samples there. "envelope" takes the offset "exact" found for
the same graph and demands that the two outputs' loudness differs by at most
MAX_WINDOW_DB in every 250 ms window where the rendered output is above
-60 dBFS, and their whole energy by at most MAX_TOTAL_DB.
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


def compared_length(recorded, rendered):
    return min(len(recorded) - MAX_OFFSET, len(rendered))


def best_offset(recorded, rendered):
    length = compared_length(recorded, rendered)
    errors = [np.abs(recorded[d:d + length] - rendered[:length]).max() for d in range(MAX_OFFSET)]
    return int(np.argmin(errors))


def window_db(signal, rate):
    size = int(0.25 * rate)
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
    offset = best_offset(recorded, rendered) if mode == "exact" else int(sys.argv[4])
    length = compared_length(recorded, rendered)
    recorded, rendered = recorded[offset:offset + length], rendered[:length]
    peak = np.abs(rendered).max()
    if peak == 0:
        sys.exit("the rendered output is silent")
    print(f"offset {offset} samples; compared {length} frames; rendered peak {20 * np.log10(peak):.1f} dBFS")

    if mode == "exact":
        differing = int(np.count_nonzero(recorded != rendered))
        largest = float(np.abs(recorded - rendered).max())
        print(f"samples that differ: {differing}; largest difference {largest:g}")
        return 0 if differing == 0 else 1

    max_window_db, max_total_db = float(sys.argv[5]), float(sys.argv[6])
    recorded_db, rendered_db = window_db(recorded, rate), window_db(rendered, rate)
    heard = rendered_db > -60
    difference = np.abs(recorded_db - rendered_db)[heard]
    total = 10 * np.log10(np.sum(recorded.astype(np.float64) ** 2) / np.sum(rendered.astype(np.float64) ** 2))
    print(f"250 ms loudness over {int(heard.sum())} windows: largest difference {difference.max():.2f} dB "
          f"(bound {max_window_db} dB); whole energy {total:+.2f} dB (bound {max_total_db} dB)")
    return 0 if difference.max() <= max_window_db and abs(total) <= max_total_db else 1

if __name__ == "__main__":
    sys.exit(main())
