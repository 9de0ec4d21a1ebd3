#!/usr/bin/env bash
# The tour's driver for two of its pictures, the login form and the
# launcher's window, into a scratch folder: both must be well-formed PNG
# files that show something, and listed for the index page.
# Usage: scripts/tourSmokeTest.sh <tour program> <scratch folder>
set -euo pipefail
tour=$(realpath "$1")
scratch=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/.." && pwd -P)
rm -rf "$scratch"
mkdir -p "$scratch/pictures"
for leg in login launcher; do
  game=$scratch/$leg
  mkdir -p "$game"
  for sub in data levels system localCharacters; do
    ln -s "$root/game/$sub" "$game/$sub"
  done
  (cd "$game" && "$tour" "$leg" "$scratch/pictures")
done
python3 - "$scratch/pictures" 01-login.png 12-launcher.png <<'PY'
import os, struct, sys, zlib
folder, names = sys.argv[1], sys.argv[2:]
listed = [line.split('\t')[0] for line in open(os.path.join(folder, 'captions.txt'))]
failures = []
for name in names:
    if name not in listed:
        failures.append('%s is not in captions.txt' % name)
    data = open(os.path.join(folder, name), 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        failures.append('%s is not a PNG file' % name)
        continue
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack('>I', data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xffffffff != crc:
            failures.append('%s: the CRC of a %s chunk is wrong' % (name, kind.decode()))
        chunks.append((kind, body))
        at += 12 + length
    width, height, depth, colour = struct.unpack('>IIBB', chunks[0][1][:10])
    rows = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
    stride = 1 + 3 * width
    if (depth, colour) != (8, 2) or len(rows) != stride * height:
        failures.append('%s: %dx%d, but %d bytes of rows' % (name, width, height, len(rows)))
        continue
    colours = {rows[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]
               for y in range(0, height, 7) for x in range(0, width, 7)}
    if len(colours) < 2:
        failures.append('%s is blank' % name)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
PY
