#!/usr/bin/env bash
# Makes the game's sound files in assets/audio/ from noise, tones and envelopes (sox) and a
# synthetic voice (espeak-ng). The files are committed, so a build or a run needs neither program;
# run this only to change a sound. Needs: sox, libsox-fmt-all (Ogg Vorbis), espeak-ng.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/assets/audio"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in sox espeak-ng; do
  command -v "$tool" >/dev/null || { echo "make-sounds: $tool is not installed" >&2; exit 1; }
done

# Every file is mono. Short sounds are 48 kHz WAV; longer ones Ogg Vorbis to keep the folder small.
# -R seeds the noise generators and -D leaves out dither, so the WAV files come out the same each run.
sox_() { sox -R -D -V1 "$@"; }

# loop_ IN OUT SECONDS: OUT is the first SECONDS of IN (which runs 0.5 s longer), its last half
# second cross-faded into the sound after it, so the file loops without a click.
loop_() {
  sox_ "$1" "$work/loop-head.wav" trim 0 0.5 fade t 0.5 0 0
  sox_ "$1" "$work/loop-body.wav" trim 0.5 "$3"
  sox_ "$work/loop-body.wav" "$work/loop-tail.wav" trim "$(awk -v s="$3" 'BEGIN { print s - 0.5 }')" 0.5 fade t 0 0.5 0.5
  sox_ "$work/loop-body.wav" "$work/loop-main.wav" trim 0 "$(awk -v s="$3" 'BEGIN { print s - 0.5 }')"
  sox_ -m "$work/loop-tail.wav" "$work/loop-head.wav" "$work/loop-seam.wav"
  sox_ "$work/loop-main.wav" "$work/loop-seam.wav" -C 2 "$2"
}

# captions_ CLIP "START|END|TEXT"...: the clip's caption track, CLIP.captions.json beside it: what
# is said or heard from START to END seconds of the clip. Texts come from what the sound is made
# of (the words spoken, the sound made), so they say what a listener would catch.
captions_() {
  local clip="$1" file="${1%.*}.captions.json" separator="" cue
  shift
  {
    printf '{\n  "captions": [\n'
    for cue in "$@"; do
      IFS='|' read -r start end text <<<"$cue"
      printf '%s    {"start": %s, "end": %s, "text": "%s"}' "$separator" "$start" "$end" "$text"
      separator=$',\n'
    done
    printf '\n  ]\n}\n'
  } >"$out/$file"
}

# Torch switch: two tiny clicks of a plastic switch, 60 ms.
sox_ -n -r 48000 -c 1 "$work/click-a.wav" synth 0.012 square 2600 highpass 1200 fade 0 0.012 0.010 gain -6
sox_ -n -r 48000 -c 1 "$work/click-b.wav" synth 0.020 noise highpass 3000 fade 0 0.020 0.018 gain -10
# Full level: the click has to be heard over the room's rain and wind.
sox_ "$work/click-a.wav" -p pad 0 0.028 | sox_ - "$work/click-b.wav" "$out/torch-click.wav" pad 0 0.01 norm -1

# Ceiling monster's bone crack: a run of sharp noise snaps over a low knock, 0.7 s.
parts=()
for i in 0 1 2 3 4 5; do
  start=$(awk -v i="$i" 'BEGIN { printf "%.3f", i * 0.07 + (i % 2) * 0.013 }')
  sox_ -n -r 48000 -c 1 "$work/snap-$i.wav" synth 0.035 whitenoise bandpass $((1800 + i * 350)) 600 \
    fade 0 0.035 0.032 gain -$((3 + i)) pad "$start" 0
  parts+=("$work/snap-$i.wav")
done
sox_ -n -r 48000 -c 1 "$work/knock.wav" synth 0.25 brownnoise lowpass 300 fade 0 0.25 0.22 gain 2
sox_ -m "${parts[@]}" "$work/knock.wav" "$work/crack.wav"
sox_ "$work/crack.wav" "$out/bone-crack.wav" pad 0 0.25 norm -1

# UV reveal stinger: a harsh stab that hits at once, then a dissonant cluster with a shimmer
# that rings on, 2.5 s. The stab carries the scare: the player hears it the moment the mark shows.
sox_ -n -r 48000 -c 1 "$work/stab.wav" synth 0.7 sawtooth 233 sawtooth 311 sawtooth 466 sawtooth 659 remix - \
  lowpass 3500 fade 0.005 0.7 0.6 norm -2
sox_ -n -r 48000 -c 1 "$work/stab-hit.wav" synth 0.3 brownnoise lowpass 300 fade 0 0.3 0.28 norm -3
sox_ -n -r 48000 -c 1 "$work/cluster.wav" synth 2.5 sine 220 sine 233 sine 311 sine 466 remix - \
  tremolo 7 40 fade q 0.1 2.5 1.2 norm -3
sox_ -n -r 48000 -c 1 "$work/shimmer.wav" synth 2.5 pinknoise highpass 5000 fade q 1.0 2.5 1.0 gain -24
sox_ -m "$work/stab.wav" "$work/stab-hit.wav" "$work/cluster.wav" "$work/shimmer.wav" "$work/uv.wav" \
  pad 0 1.8 trim 0 2.5
sox_ "$work/uv.wav" -C 4 "$out/uv-reveal-stinger.ogg" reverb 60 compand 0.005,0.3 -60,-60,-30,-12,0,-3 0 -90 0.02 \
  norm -1

# Footsteps: one heavy step (a thud and a scuff), and a loop of four uneven steps, 2 s.
sox_ -n -r 48000 -c 1 "$work/thud.wav" synth 0.18 brownnoise lowpass 400 fade 0.003 0.18 0.16
sox_ -n -r 48000 -c 1 "$work/scuff.wav" synth 0.12 pinknoise bandpass 2500 1500 fade 0.01 0.12 0.1 gain -14 pad 0.03 0
sox_ -m "$work/thud.wav" "$work/scuff.wav" "$out/footstep.wav" pad 0 0.05 norm -3
steps=()
for i in 0 1 2 3; do
  start=$(awk -v i="$i" 'BEGIN { printf "%.3f", i * 0.5 + (i % 2) * 0.04 }')
  sox_ "$out/footstep.wav" "$work/step-$i.wav" pitch $(( (i % 2) * 80 - 40 )) gain -$(( i % 3 )) pad "$start" 0
  steps+=("$work/step-$i.wav")
done
sox_ -m "${steps[@]}" -C 3 "$out/footsteps-loop.ogg" pad 0 0.5 trim 0 2.0 norm -3

# Behind-you stinger: a rising shriek over a hit, with a whispered "behind you", 1.8 s.
sox_ -n -r 48000 -c 1 "$work/shriek.wav" synth 1.8 sawtooth 300-1400 sawtooth 317-1480 remix - \
  lowpass 4000 fade 0.02 1.8 0.9 norm -4
sox_ -n -r 48000 -c 1 "$work/hit.wav" synth 0.5 brownnoise lowpass 250 fade 0 0.5 0.45 norm -2
espeak-ng -v en+whisper -s 120 -p 20 -w "$work/whisper-22k.wav" "behind you"
sox_ "$work/whisper-22k.wav" -r 48000 "$work/whisper.wav" gain -4 pad 0.9 0
# Compressed hard: the monster is a metre away when it sounds, and it must hit like a shout.
sox_ -m "$work/shriek.wav" "$work/hit.wav" "$work/whisper.wav" -C 4 "$out/behind-you-stinger.ogg" \
  trim 0 1.8 compand 0.002,0.15 -70,-70,-40,-8,-20,-3,0,-1 0 -90 0.005 norm -0.3
captions_ behind-you-stinger.ogg "0.9|1.8|(whispering) Behind you."

# Note slide: paper drawn over wood, 0.75 s.
sox_ -n -r 48000 -c 1 "$out/note-slide.wav" synth 0.75 pinknoise bandpass 3200 2400 tremolo 23 30 \
  fade q 0.03 0.75 0.3 compand 0.002,0.08 -70,-70,-40,-9,-20,-4,0,-1 0 -90 0.002 norm -1

# Thunder: a crack and a long rolling rumble, 5 s.
sox_ -n -r 48000 -c 1 "$work/rumble.wav" synth 5 brownnoise lowpass 180 tremolo 1.3 60 fade q 0.05 5 3.5 norm -2
sox_ -n -r 48000 -c 1 "$work/crack-t.wav" synth 0.4 whitenoise lowpass 2500 fade 0 0.4 0.38 gain -8
sox_ -m "$work/rumble.wav" "$work/crack-t.wav" -C 3 "$out/thunder.ogg" reverb 40 norm -1
captions_ thunder.ogg "0|4|[Thunder cracks and rolls outside]"

# Rain on the window: soft noise, 4 s, its ends cross-faded so it loops without a click.
sox_ -n -r 48000 -c 1 "$work/rain.wav" synth 4.5 pinknoise lowpass 6000 highpass 300 norm -14
sox_ "$work/rain.wav" "$work/rain-head.wav" trim 0 0.5 fade t 0.5 0 0
sox_ "$work/rain.wav" "$work/rain-body.wav" trim 0.5 4.0
sox_ "$work/rain-body.wav" "$work/rain-tail.wav" trim 3.5 0.5 fade t 0 0.5 0.5
sox_ "$work/rain-body.wav" "$work/rain-main.wav" trim 0 3.5
sox_ -m "$work/rain-tail.wav" "$work/rain-head.wav" "$work/rain-seam.wav"
sox_ "$work/rain-main.wav" "$work/rain-seam.wav" -C 2 "$out/rain-loop.ogg"

# Wind round the house: low noise that gusts slowly, 8 s, looping.
sox_ -n -r 48000 -c 1 "$work/wind.wav" synth 8.5 brownnoise lowpass 700 highpass 60 tremolo 0.25 70 \
  norm -12
sox_ -n -r 48000 -c 1 "$work/gust.wav" synth 8.5 pinknoise bandpass 900 400 tremolo 0.125 90 gain -26
sox_ -m "$work/wind.wav" "$work/gust.wav" "$work/wind-mixed.wav" norm -12
loop_ "$work/wind-mixed.wav" "$out/wind-loop.ogg" 8

# The house settling: two slow creaks of old wood and a dull knock in the walls over the faint
# tone of an empty room, 12 s, looping.
sox_ -n -r 48000 -c 1 "$work/room-tone.wav" synth 12.5 brownnoise lowpass 400 gain -40
sox_ -n -r 48000 -c 1 "$work/creak-1.wav" synth 0.7 sawtooth 180-150 sawtooth 187-158 remix - bandpass 1100 600 \
  tremolo 19 80 fade q 0.1 0.7 0.3 norm -16 pad 2.5 0
sox_ -n -r 48000 -c 1 "$work/creak-2.wav" synth 0.9 sawtooth 130-165 sawtooth 136-171 remix - bandpass 900 500 \
  tremolo 13 80 fade q 0.2 0.9 0.4 norm -19 pad 8.1 0
sox_ -n -r 48000 -c 1 "$work/wall-knock.wav" synth 0.2 brownnoise lowpass 250 fade 0 0.2 0.18 norm -18 pad 5.3 0
sox_ -m -v 1 "$work/room-tone.wav" -v 1 "$work/creak-1.wav" -v 1 "$work/creak-2.wav" -v 1 "$work/wall-knock.wav" \
  "$work/settling.wav" reverb 40 trim 0 12.5
loop_ "$work/settling.wav" "$out/house-settling-loop.ogg" 12

# --- The door lock, the door and the ending ------------------------------------------------------

# Key inserted: a metal scrape into the keyhole ending in a seat click, 0.35 s.
sox_ -n -r 48000 -c 1 "$work/scrape.wav" synth 0.25 whitenoise bandpass 4200 1800 tremolo 60 50 \
  fade 0.01 0.25 0.05 gain -14
sox_ -n -r 48000 -c 1 "$work/seat.wav" synth 0.03 square 1900 highpass 900 fade 0 0.03 0.025 gain -6 pad 0.25 0
sox_ -m "$work/scrape.wav" "$work/seat.wav" "$out/lock-insert.wav" pad 0 0.07 norm -3

# Lock turn: a dry ratchet under the turn and the heavy click of the bolt, 0.45 s.
ticks=()
for i in 0 1 2 3; do
  sox_ -n -r 48000 -c 1 "$work/tick-$i.wav" synth 0.012 square $((2200 + i * 150)) highpass 1000 \
    fade 0 0.012 0.01 gain -$((12 - i)) pad "$(awk -v i="$i" 'BEGIN { printf "%.3f", i * 0.07 }')" 0
  ticks+=("$work/tick-$i.wav")
done
sox_ -n -r 48000 -c 1 "$work/bolt.wav" synth 0.08 brownnoise lowpass 900 fade 0 0.08 0.07 gain 4 pad 0.33 0
sox_ -n -r 48000 -c 1 "$work/bolt-click.wav" synth 0.015 square 1400 fade 0 0.015 0.012 gain -4 pad 0.33 0
sox_ -m "${ticks[@]}" "$work/bolt.wav" "$work/bolt-click.wav" "$out/lock-turn.wav" pad 0 0.03 norm -2

# Door creak: a slow, wavering groan of a hinge over the swing, 2.2 s.
sox_ -n -r 48000 -c 1 "$work/groan.wav" synth 2.2 sawtooth 140-95 sawtooth 147-101 remix - \
  bandpass 900 700 tremolo 11 70 fade q 0.15 2.2 0.8 norm -4
sox_ -n -r 48000 -c 1 "$work/creak-air.wav" synth 2.2 pinknoise bandpass 1600 900 fade q 0.3 2.2 1 gain -20
sox_ -m "$work/groan.wav" "$work/creak-air.wav" -C 3 "$out/door-creak.ogg" reverb 30 norm -2

# Suspense: a low drone that swells under a thin, breathy hiss, 6 s. The hiss is a band of
# noise, not a held tone: a steady sine up there is heard as a whine, not as dread.
sox_ -n -r 48000 -c 1 "$work/drone.wav" synth 6 sine 55 sine 58.3 sine 82.5 remix - tremolo 0.4 40 \
  fade q 1.5 6 2 norm -4
sox_ -n -r 48000 -c 1 "$work/hiss.wav" synth 6 pinknoise bandpass 1300 900 tremolo 0.7 50 fade q 3 6 2 gain -30
sox_ -m "$work/drone.wav" "$work/hiss.wav" -C 3 "$out/suspense.ogg" reverb 50 norm -3

# Breathing voice line: ragged breaths around a whispered plea, about 3 s.
for i in 0 1 2; do
  sox_ -n -r 48000 -c 1 "$work/breath-$i.wav" synth 0.55 pinknoise bandpass $((700 + i * 120)) 500 \
    fade q 0.2 0.55 0.3 gain -4 pad "$(awk -v i="$i" 'BEGIN { printf "%.2f", i * 0.6 }')" 0
done
espeak-ng -v en+whisper -s 95 -p 35 -w "$work/plea-22k.wav" "is someone there"
sox_ "$work/plea-22k.wav" -r 48000 "$work/plea.wav" gain -3 pad 1.7 0
# Compressed, so the breaths are heard close in the dark and not only the plea's peaks.
sox_ -m "$work/breath-0.wav" "$work/breath-1.wav" "$work/breath-2.wav" "$work/plea.wav" -C 3 \
  "$out/breathing.ogg" compand 0.01,0.25 -70,-70,-50,-24,-30,-12,0,-4 0 -90 0.02 norm -1
captions_ breathing.ogg "0|1.7|[Ragged breathing in the dark]" \
  "1.7|$(soxi -D "$out/breathing.ogg")|(whispering) Is someone there?"

# Scream: a voice cry pitched up into a ragged shriek that is cut off, 1.6 s.
espeak-ng -v en+f3 -s 110 -p 90 -w "$work/cry-22k.wav" "aaaaaaah"
sox_ "$work/cry-22k.wav" -r 48000 "$work/cry.wav" pitch 500 overdrive 20 trim 0 1.4 fade 0 1.4 0.3
sox_ -n -r 48000 -c 1 "$work/rasp.wav" synth 1.4 sawtooth 620-880 sawtooth 655-930 remix - \
  bandpass 2000 1500 tremolo 17 60 fade 0.02 1.4 0.3 gain -8
sox_ -m "$work/cry.wav" "$work/rasp.wav" -C 4 "$out/scream.ogg" pad 0 0.2 reverb 35 norm -1
captions_ scream.ogg "0|1.6|[A scream, cut off]"

# Ending sting: a deep hit and a falling chord that rings out, 4 s.
sox_ -n -r 48000 -c 1 "$work/boom.wav" synth 0.8 brownnoise lowpass 120 fade 0 0.8 0.7 norm -1
sox_ -n -r 48000 -c 1 "$work/chord.wav" synth 4 sine 196-185 sine 233-220 sine 294-277 remix - \
  fade 0.01 4 3 norm -5
sox_ -m "$work/boom.wav" "$work/chord.wav" -C 3 "$out/ending-sting.ogg" reverb 70 norm -1

# ---------------------------------------------------------------------------------------------
# Main menu: the intro's narrator and the music under the menu and the intro.
# The narrator speaks the crawl's text (the menu scene shows the same words); the intro lasts as
# long as this clip.
crawl="The house was sealed after the last family vanished. Tonight you wake inside it, locked in, \
with only a torch that shows what the dark hides. Find the key. Do not look back."
espeak-ng -v en-us -s 150 -p 30 -w "$work/narration-22k.wav" "$crawl"
# Compressed to an even, close voice that stands clear of the music under it.
sox_ "$work/narration-22k.wav" -r 48000 "$work/narration.wav" pad 0.3 0.5 \
  compand 0.01,0.2 -70,-70,-45,-24,-25,-12,0,-5 0 -90 0.01 norm -1
sox_ "$work/narration.wav" -C 3 "$out/intro-narration.ogg"
# One caption per sentence. Each sentence spoken alone gives its length; the whole crawl, spoken
# at once, runs a little longer, so the lengths are scaled to it. A caption stays up through the
# pause after its sentence, until the next begins (the clip starts with 0.3 s of silence).
sentences=("The house was sealed after the last family vanished."
  "Tonight you wake inside it, locked in, with only a torch that shows what the dark hides."
  "Find the key." "Do not look back.")
lengths=()
for i in "${!sentences[@]}"; do
  espeak-ng -v en-us -s 150 -p 30 -w "$work/sentence-$i.wav" "${sentences[$i]}"
  lengths+=("$(soxi -D "$work/sentence-$i.wav")")
done
scale=$(awk -v whole="$(soxi -D "$work/narration-22k.wav")" -v lengths="${lengths[*]}" \
  'BEGIN { n = split(lengths, parts, " "); for (i = 1; i <= n; i++) total += parts[i]; print whole / total }')
cues=()
start=0
for i in "${!sentences[@]}"; do
  end=$(awk -v start="$start" -v seconds="${lengths[$i]}" -v scale="$scale" 'BEGIN { print start + seconds * scale }')
  cues+=("$(awk -v from="$start" -v to="$end" 'BEGIN { printf "%.2f|%.2f", from + 0.3, to + 0.3 }')|${sentences[$i]}")
  start="$end"
done
captions_ intro-narration.ogg "${cues[@]}"

# Menu music: a low, slowly pulsing drone, 8 s. Every tone fits a whole number of cycles in the
# loop and the pulse a whole number of periods, so it loops without a seam.
sox_ -n -r 48000 -c 1 "$work/drone.wav" synth 8 sine 55 sine 82.5 sine 110 sine 165 remix - \
  tremolo 0.25 50 lowpass 900 norm -10
sox_ "$work/drone.wav" -C 3 "$out/menu-music.ogg"
# ---------------------------------------------------------------------------------------------

ls -l "$out"
du -ch "$out"/* | tail -1

# ---- Drawers, grabbed objects and the interaction library's actions ----

# Drawer sliding: wood runners rubbing, 0.4 s, played once as each pull or push begins.
sox_ -n -r 48000 -c 1 "$out/drawer-slide.wav" synth 0.4 brownnoise bandpass 900 700 tremolo 31 45 \
  fade q 0.04 0.4 0.15 norm -10
# Drawer reaching its open end: a light wooden knock with a short rattle, 0.25 s.
sox_ -n -r 48000 -c 1 "$work/knock-open.wav" synth 0.12 brownnoise lowpass 900 fade 0 0.12 0.1 gain -2
sox_ -n -r 48000 -c 1 "$work/rattle.wav" synth 0.2 pinknoise bandpass 3000 1200 tremolo 40 80 \
  fade 0.005 0.2 0.18 gain -16
sox_ -m "$work/knock-open.wav" "$work/rattle.wav" "$out/drawer-open.wav" pad 0 0.05 norm -4
# Drawer shutting: a duller, heavier thud, 0.3 s.
sox_ -n -r 48000 -c 1 "$out/drawer-close.wav" synth 0.3 brownnoise lowpass 350 fade 0 0.3 0.26 norm -2
# Picking an object up: a soft tap of fingers on wood, 0.1 s.
sox_ -n -r 48000 -c 1 "$out/grab.wav" synth 0.1 pinknoise bandpass 1500 900 fade 0.002 0.1 0.09 norm -9
# Putting it down: a lower, softer knock, 0.15 s.
sox_ -n -r 48000 -c 1 "$out/release.wav" synth 0.15 brownnoise lowpass 600 fade 0 0.15 0.13 norm -8
# Something appearing (a spawned ball): a quick rising pop, 0.2 s.
sox_ -n -r 48000 -c 1 "$out/spawn-pop.wav" synth 0.2 sine 300-900 fade 0.005 0.2 0.15 norm -6
# Teleport: a short airy whoosh under the fade, 0.5 s.
sox_ -n -r 48000 -c 1 "$out/teleport-whoosh.wav" synth 0.5 pinknoise bandpass 2400 1800 \
  tremolo 3 60 fade q 0.15 0.5 0.3 norm -8
ls -l "$out"/drawer-*.wav "$out"/grab.wav "$out"/release.wav "$out"/spawn-pop.wav "$out"/teleport-whoosh.wav

# ---------------------------------------------------------------------------------------------
# The interaction library's sounds, for the stations that show its sound actions.
# ---------------------------------------------------------------------------------------------

# A machine hum that loops without a click: a low chord of whole cycles (50, 100 and 150 Hz all
# fit 2 s exactly), 2 s.
sox_ -n -r 48000 -c 1 "$out/machine-hum-loop.ogg" synth 2 sine 50 sine 100 sine 150 remix - gain -12

# A short blip for one-shots at a varied pitch, 80 ms.
sox_ -n -r 48000 -c 1 "$out/blip.wav" synth 0.08 sine 1200 fade 0 0.08 0.06 gain -8

# Three chimes for stepping through a list: a rising triad, 0.6 s each.
chime=1
for note in 660 830 990; do
  sox_ -n -r 48000 -c 1 "$out/chime-$chime.wav" synth 0.6 pluck "$note" fade 0 0.6 0.5 gain -6
  chime=$((chime + 1))
done

ls -l "$out"/machine-hum-loop.ogg "$out"/blip.wav "$out"/chime-*.wav
