#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a layer above its own. The layers, lowest
# first: platform (no Qt), then platform/qt, storage and prefs, then book, ui and app; each
# may include its own headers and those of the layers it stands on, nothing above.
#   check-layers.sh [SRC]        (SRC defaults to the src folder beside this script's)
set -euo pipefail
src=${1:-$(dirname "$0")/../src}

# The folders a layer may include from, as prefixes of the quoted include's path.
allowed() {
  case $1 in
    platform) echo "platform/[^/]*$" ;;
    platform/qt) echo "platform/" ;;
    storage) echo "platform/[^/]*$ storage/" ;;
    prefs) echo "platform/[^/]*$ prefs/" ;;
    book) echo "platform/[^/]*$ storage/ book/" ;;
    ui) echo "platform/ storage/ prefs/ book/ ui/" ;;
    app) echo "platform/ storage/ prefs/ book/ ui/ app/" ;;
    *) return 1 ;;
  esac
}

failed=0
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  layer=${relative%/*}
  case $layer in platform/qt | platform/qt/*) layer=platform/qt ;; */*) layer=${layer%%/*} ;; esac
  patterns=$(allowed "$layer") || { echo "$relative: in no known layer" >&2; failed=1; continue; }
  while IFS= read -r line; do
    included=${line#*\"}
    included=${included%%\"*}
    # A header of the file's own folder, named without a folder.
    [[ $included != */* ]] && continue
    ok=0
    for pattern in $patterns; do
      [[ $included =~ ^$pattern ]] && { ok=1; break; }
    done
    if [ $ok -eq 0 ]; then
      echo "$relative includes \"$included\", which lies above the $layer layer" >&2
      failed=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  # The layers below the windows link no Qt, so they include none of its headers either.
  case $layer in
    platform | storage | prefs | book)
      if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
        echo "$relative includes a Qt header, but the $layer layer links no Qt" >&2
        failed=1
      fi ;;
  esac
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0)
exit $failed
