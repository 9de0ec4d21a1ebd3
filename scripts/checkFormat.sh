#!/usr/bin/env bash
# checkFormat.sh: checks every C++ source of the tree (*.h, *.cpp) against the
# committed .clang-format without changing anything. Lists the files that
# differ and exits 1 when there is any; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Another version of clang-format lays some code out differently: 14 is the
# one the tree is formatted with.
formatter=${CLANG_FORMAT:-$(command -v clang-format-14 || echo clang-format)}
if ! command -v "$formatter" >/dev/null; then
  echo "checkFormat: $formatter not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# Tracked files and new ones not yet added, but nothing git ignores (build
# trees); without git, every source outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp')
else
  mapfile -d '' files < <(find . -path ./build -prune -o -path './.*' -prune -o \
    -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
fi

# A file listed by git but deleted in the work tree is not checked.
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "checkFormat: no source files found" >&2
  exit 2
fi

# One clang-format per file, in parallel; each prints the name of a file it
# would change.
jobs=${MIRELUNE_JOBS:-$(nproc)}
bad=$(printf '%s\0' "${present[@]}" |
  xargs -0 -n 1 -P "$jobs" sh -c '"$0" --dry-run --Werror --ferror-limit=1 "$1" >/dev/null 2>&1 || echo "$1"' \
    "$formatter" | sort)

if [ -n "$bad" ]; then
  count=$(printf '%s\n' "$bad" | wc -l)
  echo "checkFormat: $count of ${#present[@]} files are not formatted with .clang-format:"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi
echo "checkFormat: ${#present[@]} files formatted"
