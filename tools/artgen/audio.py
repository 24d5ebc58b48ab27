# Kibbo's two sounds, synthesised: IDR_WAVE1 (a double bark, "woof-woof") and
# IDR_WAVE2 (a whimper). Start at generate(); bark() and whimper() describe each
# sound as a pitch contour, a voice and formant resonators.
#
# Both files are 11025 Hz, 8-bit unsigned mono PCM with an exact sample count
# and an INFO list of exact size, so the program's resources keep fixed sizes.
import math
import os
import struct

RATE = 11025
NYQUIST = RATE / 2


class Rng:
    """xorshift32: our own fixed-seed noise, the same on every machine."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self):  # -1 .. 1
        return self.next() / 2147483648.0 - 1.0


class Resonator:
    """Two-pole band-pass (unit gain at the centre), retunable per sample."""

    def __init__(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def step(self, x, freq, bw):
        freq = min(freq, NYQUIST * 0.9)
        w = 2 * math.pi * freq / RATE
        q = max(freq / bw, 0.3)
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        y = (alpha * x - alpha * self.x2 + 2 * math.cos(w) * self.y1 - (1 - alpha) * self.y2) / a0
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def lerp_curve(points, t):
    """Piecewise-linear curve through (time, value) points, held at the ends."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return points[-1][1]


def voice(n, f0_at, amp_at, formants_at, rng, tilt, breath, jitter=0.0, burst=None,
          rough_at=None):
    """A harmonic voice (band-limited pulse train, upper harmonics tilted down) plus
    breath noise, through parallel formant resonators.

    f0_at(t), amp_at(t): pitch in Hz and loudness 0..1 at time t seconds.
    formants_at(t): list of (freq, bandwidth, gain).
    burst: (length s, level, centre Hz) of a noise burst at the onset: the
    breathy catch in the throat that starts a bark.
    rough_at(t): 0..1, how strongly every other glottal pulse is weakened; the
    period doubling gives the harsh, growly edge of a bark.
    """
    out = [0.0] * n
    phase = 0.0
    res = None
    burst_res = Resonator()
    wob = 0.0
    for i in range(n):
        t = i / RATE
        amp = amp_at(t)
        formants = formants_at(t)
        if res is None:
            res = [Resonator() for _ in formants]
        # Slow random wobble of the pitch: a voice is never a steady oscillator.
        wob = 0.995 * wob + 0.005 * rng.uniform()
        f0 = f0_at(t) * (1.0 + jitter * wob * 8)
        phase += 2 * math.pi * f0 / RATE
        if phase > 2 * math.pi * 1000:
            phase -= 2 * math.pi * 1000
        src = 0.0
        k = 1
        while k * f0 < NYQUIST * 0.92:
            src += math.sin(k * phase) / (k ** tilt)
            k += 1
        if rough_at:
            src *= 1.0 - rough_at(t) * (0.5 + 0.5 * math.cos(0.5 * phase))
        # Breath: noise that pulses with the glottal cycle.
        pulse = 0.5 + 0.5 * math.cos(phase)
        src += breath * rng.uniform() * (0.4 + pulse)
        y = 0.0
        for r, (f, bw, g) in zip(res, formants):
            y += g * r.step(src, f, bw)
        if burst and t < burst[0]:
            e = 1.0 - t / burst[0]
            y += burst[1] * e * e * burst_res.step(rng.uniform(), burst[2], burst[2] * 0.8)
        out[i] = y * amp
    return out


def envelope(attack, hold, decay):
    """Fast rise, a short hold, then an exponential fall."""
    def amp(t):
        if t < 0:
            return 0.0
        if t < attack:
            return math.sin(0.5 * math.pi * t / attack)
        if t < attack + hold:
            return 1.0
        return math.exp(-(t - attack - hold) / decay)
    return amp


def one_bark(rng, pitch, length):
    """A single "woof": pitch jumps up at the onset and falls, the mouth opens
    from a rounded "w" into an open "oof"."""
    n = int(length * RATE)
    f0 = [(0.0, pitch * 0.80), (0.025, pitch * 1.12), (0.09, pitch * 1.0),
          (0.20, pitch * 0.70), (length, pitch * 0.55)]
    f1 = [(0.0, 420), (0.04, 780), (0.14, 700), (length, 520)]
    f2 = [(0.0, 900), (0.05, 1350), (0.15, 1250), (length, 1000)]
    amp = envelope(0.012, 0.05, 0.055)

    def formants(t):
        return [(lerp_curve(f1, t), 160, 1.0),
                (lerp_curve(f2, t), 220, 0.75),
                (2650, 350, 0.35),
                (3900, 500, 0.15)]

    rough = [(0.0, 0.7), (0.08, 0.5), (0.2, 0.1)]
    return voice(n, lambda t: lerp_curve(f0, t), amp, formants, rng,
                 tilt=1.0, breath=1.3, jitter=0.03, burst=(0.02, 3.0, 2200),
                 rough_at=lambda t: lerp_curve(rough, t))


def mix(total, parts):
    out = [0.0] * total
    for start, samples in parts:
        s = int(start * RATE)
        for i, v in enumerate(samples):
            if 0 <= s + i < total:
                out[s + i] += v
    return out


def room(samples, delays=((0.031, 0.22), (0.047, 0.15), (0.073, 0.09))):
    """A few early echoes so the barks sound like they are in a room."""
    out = list(samples)
    for d, g in delays:
        k = int(d * RATE)
        for i in range(k, len(out)):
            out[i] += g * out[i - k]
    return out


def bark(samples):
    rng = Rng(0x0B0A4C01)
    first = one_bark(rng, 520, 0.32)
    second = one_bark(rng, 470, 0.36)
    return room(mix(samples, [(0.03, first), (0.44, second)]))


def whimper(samples):
    """A high nasal whine that rises a little, then falls and wavers."""
    rng = Rng(0x00C4E002)
    length = samples / RATE
    contour = [(0.0, 980), (0.07, 1180), (0.20, 1120), (0.42, 860), (length, 720)]

    def f0(t):
        vibrato = 1.0 + 0.05 * math.sin(2 * math.pi * 7.5 * t) * min(1.0, t / 0.12)
        return lerp_curve(contour, t) * vibrato

    def amp(t):
        rise = min(1.0, t / 0.06)
        fall = min(1.0, (length - t) / 0.18)
        tremolo = 0.85 + 0.15 * math.sin(2 * math.pi * 7.5 * t + 1.0)
        return rise * rise * max(fall, 0.0) * tremolo

    def formants(t):
        return [(1500, 400, 1.0), (2900, 500, 0.45), (4300, 600, 0.12)]

    return voice(samples, f0, amp, formants, rng, tilt=1.9, breath=0.08, jitter=0.006)


def to_pcm8(signal, peak, rng):
    """Scale to the given peak (of 127) and quantise to unsigned 8 bits around
    128, with a little triangular dither so quiet tails do not buzz."""
    top = max(abs(v) for v in signal) or 1.0
    gain = peak / top
    out = bytearray(len(signal))
    for i, v in enumerate(signal):
        d = (rng.uniform() + rng.uniform()) * 0.5
        s = int(math.floor(128.5 + v * gain + (d if abs(v * gain) > 0.5 else 0.0)))
        out[i] = min(255, max(0, s))
    return bytes(out)


def riff_wave(pcm, info, info_size):
    """RIFF/WAVE file: fmt (PCM, mono, 8 bits), data, and a LIST of INFO text
    subchunks padded so the LIST holds exactly info_size bytes."""
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    body = b"INFO"
    for tag, text in info:
        raw = text.encode("ascii") + b"\0"
        if len(raw) % 2:
            raw += b"\0"
        body += tag + struct.pack("<I", len(raw)) + raw
    if len(body) != info_size:
        raise ValueError(f"INFO list is {len(body)} bytes, needs {info_size}")
    chunks = (b"fmt " + struct.pack("<I", len(fmt)) + fmt
              + b"data" + struct.pack("<I", len(pcm)) + pcm
              + b"LIST" + struct.pack("<I", len(body)) + body)
    if len(pcm) % 2:
        raise ValueError("odd sample count would need a pad byte")
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


SOUNDS = [
    # file, samples, synthesiser, peak, INFO texts, INFO list size
    ("IDR_WAVE1.wav", 15230, bark, 118,
     [(b"INAM", "Kibbo: woof-woof"),
      (b"ICMT", "A short double bark, synthesised for Kibbo.")], 82),
    ("IDR_WAVE2.wav", 5994, whimper, 104,
     [(b"INAM", "Kibbo: whimper"),
      (b"ICMT", "A high, falling whimper, synthesised for Kibbo.")], 84),
]


def generate(root):
    folder = os.path.join(root, "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples, synth, peak, info, info_size in SOUNDS:
        pcm = to_pcm8(synth(samples), peak, Rng(0x5EED0000 + samples))
        data = riff_wave(pcm, info, info_size)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    import sys
    generate(sys.argv[1] if len(sys.argv) > 1 else
             os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
