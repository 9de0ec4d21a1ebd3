#!/usr/bin/env bash
# checkNaming.sh [build dir]: runs clang-tidy's checks of .clang-tidy (the
# naming rules, and the bugprone and performance checks that the tree passes)
# over the game and platform code, using the compile commands of a configured
# build (build/test by default; scripts/build.sh test makes it). Prints each
# fault once and exits 1 when there is any.
# Tests, tools, benchmarks and fuzz targets are left out: their record tables
# and the names GoogleTest, Google Benchmark and libFuzzer impose follow other
# rules.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/test}

tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || echo clang-tidy)}
if ! command -v "$tidy" >/dev/null; then
  echo "checkNaming: $tidy not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "checkNaming: no $build/compile_commands.json (build first: scripts/build.sh test)" >&2
  exit 2
fi

skipped='tests|tools|benchmarks|fuzz|build'
# The checked folders: every top-level folder with C++ sources but the
# skipped ones. Headers are checked where they are included from.
folders=$(git ls-files -- '*.h' '*.cpp' | sed -n 's|^\([^/]*\)/.*|\1|p' | sort -u |
  grep -vxE "$skipped" | paste -sd '|' -)
if [ -z "$folders" ]; then
  echo "checkNaming: no source folders found" >&2
  exit 2
fi

mapfile -t units < <(python3 - "$build/compile_commands.json" "$root" "$folders" <<'EOF'
import json, re, sys
commands, root, folders = sys.argv[1:]
wanted = re.compile("^" + re.escape(root) + "/(" + folders + ")/")
for entry in json.load(open(commands)):
    path = entry["file"]
    if not path.startswith("/"):
        path = entry["directory"] + "/" + path
    if wanted.match(path):
        print(path)
EOF
)
if [ ${#units[@]} -eq 0 ]; then
  echo "checkNaming: $build/compile_commands.json lists none of the checked files" >&2
  exit 2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs=${MIRELUNE_JOBS:-$(nproc)}
# Each clang-tidy writes its findings to a file of its own; a header included
# by many files is reported once per file, so the findings are merged.
# -Wno-unknown-warning-option: the commands are the compiler's, whose warning
# options clang does not all know.
printf '%s\n' "${units[@]}" | xargs -P "$jobs" -I{} sh -c \
  'log="$4/$(echo "$3" | tr / _)"
   "$0" -p "$1" --quiet --header-filter="$2" --extra-arg=-Wno-unknown-warning-option "$3" >"$log.txt" 2>&1
   echo "$?" >"$log.rc"' \
  "$tidy" "$build" "^$root/($folders)/" {} "$out"

# A unit that does not parse fails the check too, or its names would go
# unchecked: clang's errors are faults like the naming ones, and so is a
# clang-tidy that failed without saying where.
faults=$(cat "$out"/*.txt | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): |^Error while processing' |
  sed "s|^$root/||" | sort -u || true)
for rc in "$out"/*.rc; do
  log=${rc%.rc}.txt
  if [ "$(cat "$rc")" != 0 ] && ! grep -qE '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log"; then
    faults+=$'\n'"clang-tidy failed: $(tail -n 3 "$log" | tr '\n' ' ')"
  fi
done
faults=$(printf '%s\n' "$faults" | sed '/^$/d')
if [ -n "$faults" ]; then
  count=$(printf '%s\n' "$faults" | wc -l)
  printf '%s\n' "$faults"
  echo "checkNaming: $count faults in the game and platform code (.clang-tidy gives the rules)"
  exit 1
fi
echo "checkNaming: ${#units[@]} files checked, names and code as the rules ask"
