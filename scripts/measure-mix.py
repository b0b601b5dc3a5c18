#!/usr/bin/env python3
"""Measures the story's mix at the player's head: reads the capture (a 16-bit stereo WAV from
--audio-capture) and the trace of the same run, finds each beat's time in the trace and prints the
levels a player hears there, each with the figure it must reach. Exits 1 when one misses.

Usage: measure-mix.py CAPTURE.wav TRACE.jsonl
"""
import array
import json
import math
import sys
import wave


def load(path):
    with wave.open(path, "rb") as file:
        if file.getnchannels() != 2 or file.getsampwidth() != 2:
            sys.exit(f"{path}: expected 16-bit stereo")
        rate = file.getframerate()
        samples = array.array("h", file.readframes(file.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return rate, samples


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rate, samples = load(sys.argv[1])
    frames = len(samples) // 2
    events = [json.loads(line) for line in open(sys.argv[2])]

    def rms(start, seconds):
        first = max(0, int(start * rate))
        last = min(frames, int((start + seconds) * rate))
        if last <= first:
            return -math.inf
        total = sum(s * s for s in samples[2 * first:2 * last])
        mean = total / (2 * (last - first)) / (32768.0 * 32768.0)
        return 10 * math.log10(mean) if mean > 0 else -math.inf

    def tone(start, seconds, hertz):
        # Goertzel on the channels' sum: the level of one frequency, dBFS of a sine's RMS.
        first, last = int(start * rate), min(frames, int((start + seconds) * rate))
        coefficient = 2 * math.cos(2 * math.pi * hertz / rate)
        s1 = s2 = 0.0
        for i in range(first, last):
            x = (samples[2 * i] + samples[2 * i + 1]) / 65536.0
            s1, s2 = x + coefficient * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
        amplitude = 2 * math.sqrt(max(power, 0)) / max(1, last - first)
        return 20 * math.log10(amplitude / math.sqrt(2)) if amplitude > 0 else -math.inf

    def first(match):
        return next((e for e in events if match(e)), None)

    def started(clip):
        event = first(lambda e: e["event"] == "audio" and e["action"] in ("play", "oneShot") and e["clip"] == clip)
        return event["time"] if event else None

    def loaded(scene, after=-1.0):
        event = first(lambda e: e["event"] == "scene_loaded" and e["scene"] == scene and e["time"] > after)
        return event["time"] if event else None

    rows = []

    def check(what, value, low=None, high=None, unit="dBFS"):
        ok = value is not None and (low is None or value >= low) and (high is None or value <= high)
        bound = " and ".join(b for b in (f">= {low}" if low is not None else "", f"<= {high}" if high is not None else "") if b)
        shown = "missing" if value is None else f"{value:7.1f}"
        rows.append(ok)
        print(f"{'ok  ' if ok else 'MISS'} {what:58s} {shown} {unit} (wants {bound})")

    room, menu_again = loaded("EscapeRoom"), None
    if room is None:
        sys.exit("the trace has no load of EscapeRoom")
    menu_again = loaded("MainMenu", room) or frames / rate

    for clip, what in (("audio/uv-reveal-stinger.ogg", "ceiling monster's stinger"),
                       ("audio/behind-you-stinger.ogg", "behind-you stinger"),
                       ("audio/thunder.ogg", "window lightning's thunder")):
        at = started(clip)
        check(f"{what}, first 0.5 s", at is not None and rms(at, 0.5) or None, low=-20)
    # The breathing once the suspense sting under it has ended, and the scream's first second.
    sting_end = first(lambda e: e["event"] == "audio" and e["action"] == "end" and e["clip"] == "audio/suspense.ogg")
    breathing_end = first(lambda e: e["event"] == "audio" and e["action"] == "end" and e["clip"] == "audio/breathing.ogg")
    if sting_end and breathing_end:
        check("ending's breathing, alone", rms(sting_end["time"], breathing_end["time"] - sting_end["time"]), low=-26)
    else:
        check("ending's breathing, alone", None, low=-26)
    at = started("audio/scream.ogg")
    check("ending's scream, first 1 s", at is not None and rms(at, 1.0) or None, low=-26)

    # The narration over the music: the intro's level against the music alone, heard in the
    # narration's silent tail (the last 0.3 s before the load).
    intro = started("audio/intro-narration.ogg")
    music_alone = rms(room - 0.35, 0.3)
    with_voice = rms(intro + 0.5, room - intro - 1.5)
    voice_power = 10 ** (with_voice / 10) - 10 ** (music_alone / 10)
    check("narration above the menu music", 10 * math.log10(voice_power) - music_alone if voice_power > 0 else None,
          low=10, unit="dB")
    # Ambience: every 1 s stretch of the room; the quietest, and the quietest quarter's loudest
    # (the rest carry the scares' sounds on top).
    windows = sorted(rms(room + 1 + i, 1.0) for i in range(int(menu_again - room - 2)))
    check("room ambience, quietest second", windows[0], low=-46)
    check("room ambience, quietest quarter", windows[len(windows) // 4], low=-46, high=-34)

    # The music fades out over the load instead of stopping in one sample: within 8 dB of its
    # level a quarter of a second after it, still above the room's ambience at 0.4-0.5 s, and
    # gone a second after it.
    check("menu music 0.2-0.3 s after the load, against before", rms(room + 0.2, 0.1) - music_alone, low=-8, unit="dB")
    check("menu music 0.4-0.5 s after the load, above the ambience", rms(room + 0.4, 0.1) - windows[0], low=3, unit="dB")
    check("menu music 1.0-1.5 s after the load, against before", rms(room + 1.0, 0.5) - music_alone, high=-10, unit="dB")

    # Digital silence: the longest run of zero samples (both channels) in the room.
    longest = run = 0
    for i in range(int(room * rate), min(frames, int(menu_again * rate))):
        if samples[2 * i] == 0 and samples[2 * i + 1] == 0:
            run += 1
            longest = max(longest, run)
        else:
            run = 0
    check("longest digital silence in the room", longest / rate, high=0.5, unit="s")

    # The sting's whine: the 1760 Hz level against the sting's whole level.
    sting = started("audio/suspense.ogg")
    if sting is not None:
        check("suspense sting's 1760 Hz tone against its level", tone(sting + 2.5, 2.5, 1760) - rms(sting + 2.5, 2.5),
              high=-30, unit="dB")

    # Pick-up and put-down sounds of the things the player carries, from the trace.
    for thing in ("UV Torch", "Room/Matchbox", "Room/Door Key"):
        grabs = sum(1 for e in events if e["event"] == "audio" and e["object"] == thing and e["clip"] == "audio/grab.wav" and e["action"] == "oneShot")
        drops = sum(1 for e in events if e["event"] == "audio" and e["object"] == thing and e["clip"] == "audio/release.wav" and e["action"] == "oneShot")
        print(f"     {thing}: {grabs} pick-up and {drops} put-down sounds")
    return 0 if all(rows) else 1


if __name__ == "__main__":
    sys.exit(main())
