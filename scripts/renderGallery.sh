#!/usr/bin/env bash
# Draws the shipped valley the way the frame tests do (each shader quality,
# reflections, grass, swaying trees, shadows, depth of field) and writes
# every frame as a picture with an index page, for people to look at.
# Usage: scripts/renderGallery.sh [folder]   (default build/test/gallery)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-build/test/gallery}")
mkdir -p "$folder"
rm -f "$folder"/*.bmp "$folder"/*.png "$folder"/index.html
bash scripts/build.sh test >/dev/null
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true MIRELUNE_NO_DIALOGS=1
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0
export MIRELUNE_GALLERY="$folder"
run=(build/test/tests/test_client --gtest_filter='ShippedLevelFrame.*')
if [ -z "${DISPLAY:-}" ]; then
  (cd build/test && xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]#build/test/}") >"$folder/tests.log" 2>&1 || true
else
  (cd build/test && "${run[@]#build/test/}") >"$folder/tests.log" 2>&1 || true
fi
python3 - "$folder" <<'PY'
import os, struct, sys, zlib
folder = sys.argv[1]
def to_png(source, target):
    data = open(source, 'rb').read()
    width, height = struct.unpack('<ii', data[18:26])
    offset = struct.unpack('<I', data[10:14])[0]
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride: offset + (height - 1 - y) * stride + width * 3]
        rows.append(b'\0' + bytes(b for x in range(width) for b in (row[3 * x + 2], row[3 * x + 1], row[3 * x])))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b'')
    open(target, 'wb').write(png)
names = sorted(n for n in os.listdir(folder) if n.endswith('.bmp'))
with open(os.path.join(folder, 'index.html'), 'w') as page:
    page.write('<html><body><h1>Frames of the shipped valley</h1>\n')
    for name in names:
        png = name[:-4] + '.png'
        to_png(os.path.join(folder, name), os.path.join(folder, png))
        page.write('<figure style="display:inline-block"><img src="%s"><figcaption>%s</figcaption></figure>\n' % (png, name[:-4]))
    page.write('</body></html>\n')
print('%d frames in %s/index.html' % (len(names), folder))
PY
