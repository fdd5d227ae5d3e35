#!/bin/sh
# Makes the audio files that the tests put under a pack's sounds folder: a
# tenth of a second of a tone each, at 8000 samples a second, made with
# Debian's sox, vorbis-tools (oggenc), opus-tools (opusenc), flac and lame;
# and long.ogg, twelve seconds of a quiet tone in mono Vorbis of the lowest
# quality, longer than the first 4 KiB that tell its kind.
# The files are kept in the repository; run this only to make them anew.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for channels in 1 2 6; do
    sox -n -r 8000 -b 16 -c "$channels" "$tmp/tone$channels.wav" synth 0.1 sine 440
done
oggenc -Q --serial 1 -o mono.ogg "$tmp/tone1.wav"
oggenc -Q --serial 2 -o stereo.ogg "$tmp/tone2.wav"
oggenc -Q --serial 3 -o six.ogg "$tmp/tone6.wav"
sox -n -r 8000 -b 16 -c 1 "$tmp/long.wav" synth 12 sine 440 vol 0.1
oggenc -Q -q -1 --serial 6 -o long.ogg "$tmp/long.wav"
opusenc --quiet --serial 4 "$tmp/tone1.wav" opus.ogg
flac -s -f --ogg --serial-number=5 -o oggflac.ogg "$tmp/tone1.wav"
flac -s -f -o flac.flac "$tmp/tone1.wav"
cp "$tmp/tone1.wav" wave.wav
lame --quiet -b 32 "$tmp/tone1.wav" frames.mp3
lame --quiet -b 32 --add-id3v2 --tt tone "$tmp/tone1.wav" id3.mp3
