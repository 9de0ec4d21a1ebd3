#!/usr/bin/env bash
# Renders a tour of the game for people to look at: the login screen, the
# start screen, the character wizard, a game of each mode with its window,
# the map window, the level editor with a level open and the launcher's
# window, each saved as a PNG, with an index page listing them.
# Usage: scripts/tour.sh [folder]   (default /tmp/mirelune-tour)
# The folder must lie outside the tree. The game runs on a virtual display
# with the software renderer, in scratch game folders of the shipped content,
# so nothing in the tree's game folder changes.
set -euo pipefail
# A relative folder is taken from where the script was started.
folder=$(realpath -m "${1:-/tmp/mirelune-tour}")
cd "$(dirname "$0")/.."
root=$(pwd -P)
case "$folder/" in
  "$root"/*)
    echo "tour.sh: $folder lies inside the tree; give a folder outside it" >&2
    exit 2 ;;
esac

if [ -z "${MIRELUNE_TOUR_DISPLAY:-}" ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh release
  # Always a display of its own: the tour's windows never open on the
  # desktop of the person who runs it, and every run draws the same size.
  export MIRELUNE_TOUR_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/tour.sh" "$folder"
fi

mkdir -p "$folder/logs"
rm -f "$folder"/[0-9][0-9]-*.png "$folder/index.html" "$folder/captions.txt" "$folder"/logs/*.log

export LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true MIRELUNE_NO_DIALOGS=1
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
tour=$root/build/release/tools/tour
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=()
for leg in login game edit launcher; do
  # A fresh game folder for each leg: what one leg saves (settings, the
  # log) does not change what the next one shows.
  game=$scratch/$leg
  mkdir -p "$game"
  for sub in data levels system localCharacters; do
    ln -s "$root/game/$sub" "$game/$sub"
  done
  echo "tour: $leg"
  if ! (cd "$game" && "$tour" "$leg" "$folder") >"$folder/logs/$leg-output.log" 2>&1; then
    failed+=("$leg")
    tail -n 5 "$folder/logs/$leg-output.log" >&2
  fi
  for log in application.log launcher.log; do
    if [ -f "$game/$log" ]; then cp "$game/$log" "$folder/logs/$leg-$log"; fi
  done
done

python3 - "$folder" <<'PY'
import html, os, struct, sys, zlib
folder = sys.argv[1]

# The driver stores its pictures' pixels uncompressed; packed here they take
# a tenth of the room.
def pack(path):
    data = open(path, 'rb').read()
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    pixels = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    out = data[:8] + chunk(b'IHDR', chunks[0][1]) + chunk(b'IDAT', zlib.compress(pixels, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(out)

shots = []
captions = os.path.join(folder, 'captions.txt')
if os.path.exists(captions):
    for line in open(captions, encoding='utf-8'):
        name, _, caption = line.rstrip('\n').partition('\t')
        if name and os.path.exists(os.path.join(folder, name)):
            pack(os.path.join(folder, name))
            shots.append((name, caption))
shots.sort()
with open(os.path.join(folder, 'index.html'), 'w', encoding='utf-8') as page:
    page.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>A tour of Mirelune</title></head><body>\n')
    page.write('<h1>A tour of Mirelune</h1>\n<ul>\n')
    for name, caption in shots:
        page.write('<li><a href="%s">%s</a>: %s</li>\n' % (html.escape(name), html.escape(name), html.escape(caption)))
    page.write('</ul>\n')
    for name, caption in shots:
        page.write('<figure><img src="%s" alt="%s"><figcaption>%s</figcaption></figure>\n'
                   % (html.escape(name), html.escape(caption), html.escape(caption)))
    page.write('</body></html>\n')
print('%d pictures in %s/index.html' % (len(shots), folder))
PY

if [ ${#failed[@]} -gt 0 ]; then
  echo "tour.sh: these legs did not finish: ${failed[*]} (see $folder/logs/)" >&2
  exit 1
fi
