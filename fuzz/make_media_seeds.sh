#!/bin/sh
# Makes the seeds of the metadata fuzz targets with Debian's tools: photos
# (ImageMagick, exiftool) and songs (lame, id3v2, flac, metaflac, oggenc,
# vorbiscomment, opusenc), each with tags, in OUT/photo and OUT/audio.
# Usage: make_media_seeds.sh OUT
set -eu
out=$1
rm -rf "$out/photo" "$out/audio"
mkdir -p "$out/photo" "$out/audio"
tags='-DateTimeOriginal=2005:03:09 14:05:09'
for format in jpg tif png webp; do
  convert -size 16x12 xc:#3366cc "$out/photo/seed.$format"
  exiftool -q -q -overwrite_original "$tags" -Make=Brand -Model=M/1 -LensModel=L -ISO=400 \
    -FNumber=2.8 -ExposureTime=1/250 -FocalLength=35 -Orientation#=6 "$out/photo/seed.$format"
done
convert -size 16x12 xc:red "$out/photo/plain.jpg"

raw=$out/audio/silence.raw
head -c 1600 /dev/zero > "$raw"
lame --quiet -r -s 8 --bitwidth 16 --signed --little-endian -m m "$raw" "$out/audio/id3v2.mp3"
id3v2 -a Artist -A Album -t Title -T 7/12 -y 1997 -g Rock --TPE2 Various --TPOS 2/3 \
  "$out/audio/id3v2.mp3"
lame --quiet -r -s 8 --bitwidth 16 --signed --little-endian -m m "$raw" "$out/audio/id3v1.mp3"
id3v2 -1 -a Artist -t Title "$out/audio/id3v1.mp3"
flac --silent --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 \
  --sample-rate=8000 -o "$out/audio/seed.flac" "$raw"
metaflac --set-tag=ARTIST=Artist --set-tag=TRACKNUMBER=7 --set-tag=DISCNUMBER=2 \
  "$out/audio/seed.flac"
oggenc --quiet -r -B 16 -C 1 -R 8000 -o "$out/audio/seed.ogg" "$raw"
vorbiscomment -w -t ARTIST=Artist -t TITLE=Title "$out/audio/seed.ogg"
opusenc --quiet --raw --raw-bits 16 --raw-rate 8000 --raw-chan 1 --artist Artist \
  --comment TRACKNUMBER=7 "$raw" "$out/audio/seed.opus"
rm -f "$raw"
