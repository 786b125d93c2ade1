#!/usr/bin/env bash
# Shows that a change kept the program's behaviour: builds COMMIT (default HEAD) in a side worktree and
# the working tree as it stands, runs the same fixed set of runs with both programs, each run in its own
# folder, and compares every file they leave (output files, standard output and error, exit status) byte
# for byte. Prints one line per output, "identical" or "DIFFERS" with the first differing line (text) or
# byte (pictures), and exits with status 1 when any output differs.
#
#   bash tools/compare_outputs.sh [COMMIT]
#
# The outputs stay in build-compare/outputs/{base,work} for a closer look.
# Every run sees the same frozen clock (faketime): the Time and System dialogs fill in today's date, and
# a headless run shows a screen in the middle of a run only when a frame's time has come, so a running
# clock would make the screens differ from one run to the next.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify --quiet "${1:-HEAD}^{commit}") || {
  echo "compare_outputs: no commit \"${1:-HEAD}\"" >&2
  exit 2
}
command -v faketime >/dev/null || {
  echo "compare_outputs: needs faketime (bash tools/setup.sh installs it)" >&2
  exit 2
}
kClock="2022-06-17 12:00:00"
outputs=$root/build-compare/outputs
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quelvor-compare.XXXXXX")
cleanup() {
  git -C "$root" worktree remove --force "$scratch/base" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Builds only the program of the tree $1 into $1/build-compare. With each tree as ccache's base folder
# and the build folder left out of the hash, the second tree reuses the first one's compilations.
build() {
  local options=(-DQUELVOR_TESTS=OFF -DQUELVOR_BENCH=OFF
    -DCMAKE_INSTALL_PREFIX="$root/build-compare/nothing-installed")  # data from the tree, not an install
  if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  echo "Building $2"
  CCACHE_BASEDIR=$1 CCACHE_NOHASHDIR=1 bash "$1/tools/build.sh" build-compare "${options[@]}" >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log" >&2; exit 2; }
}

short=$(git -C "$root" rev-parse --short "$commit")
git -C "$root" worktree add --quiet --detach "$scratch/base" "$commit"
build "$scratch/base" "$short"
build "$root" "the working tree"

# The inputs, the same for both programs: the working tree's test data.
data=$root/tests/data
catalogue=$data/catalogue-1000.tle
mkdir -p "$scratch/inputs"
awk '/^1 / { printf "STR3 SET %d\n", ++n } /^[12] /' "$data/str3.txt" >"$scratch/inputs/str3.tle"
start=(--start 2022-06-17T00:00:00)

# The key script of the headless run: every menu and dialog of the main menu.
item() { local k='<Home>'; for ((i = 1; i < $1; i++)); do k+='<Down>'; done; printf '%s<Enter>' "$k"; }
menu() { local k='<Home>'; for ((i = 1; i < $1; i++)); do k+='<Right>'; done; printf '%s<Enter>' "$k"; }
field() { printf '<Home><Ctrl+End>%s<Enter>' "$1"; }
k=""
# System: the program date and time first, then printer, colour, shell (COMSPEC=/bin/true), land.
k+=$(menu 2)$(item 1)'06/17/22<Enter>'
k+=$(menu 2)$(item 2)'12:00:00<Enter>'
k+=$(menu 2)$(item 3)'06/17/22<Enter>12:00:00<Enter>'
k+=$(menu 2)$(item 4)$(item 3)
k+=$(menu 2)$(item 5)$(item 4)
k+=$(menu 2)$(item 6)
k+=$(menu 2)$(item 7)$(item 1)
# File: each dialog, with its error box where it has one; the viewer pages once, then Q.
k+=$(menu 1)$(item 1)$(field NOSUCH.TLE)' '$(field CAT.TLE)' '
k+=$(menu 1)$(item 2)$(field NOSUCHSAT)' '
k+=$(menu 1)$(item 2)$(field ISS)$(item 2)
k+=$(menu 1)$(item 3)'<Enter> '
k+=$(menu 1)$(item 4)$(field NOSUCHPLACE)' '
k+=$(menu 1)$(item 4)$(field CAMBRIDGE)$(item 2)$(field 20)$(field 0)
k+=$(menu 1)$(item 5)$(field NOSUCH.TXT)' '
k+=$(menu 1)$(item 5)$(field CAT.TLE)'<PgDn>q'
k+=$(menu 1)$(item 6)' '
# Real Time Mode; Analytical Solution (which unloads the satellite) refused by Run in Real Time.
k+=$(menu 3)$(item 1)
k+=$(menu 4)$(item 1)$(item 1)$(item 1)$(item 2)
k+=$(menu 6)' '
# Delta Time Mode: a bad date, a stop before the start, then 10 minutes (and the no-satellite warning).
k+=$(menu 3)$(item 2)'13/45/22<Enter> 06/17/22<Enter>00:00:00<Enter>00:00:00:00<Enter>'$(field 1)' '
k+='<Enter>00:00:00<Enter>00:00:10:00<Enter>'$(field 1)' '
# Output: the multi-satellite names and a run that is not offered, then each single-satellite mode.
k+=$(menu 4)$(item 2)$(item 3)' '
k+=$(menu 4)$(item 2)$(item 2)
k+=$(menu 6)' '
k+=$(menu 4)$(item 1)$(item 2)$(item 1)$(item 1)$(item 3)$(item 2)
k+=$(menu 4)$(item 1)$(item 3)
k+=$(menu 4)$(item 1)$(item 5)$(item 3)$(item 2)$(item 6)
k+=$(menu 4)$(item 1)$(item 6)$(item 1)$(item 2)
# Visibility: Optical with the twilight warning, then HAM with a frequency; Tabular warns of Ra & Dec.
k+=$(menu 5)$(item 1)$(item 2)$(item 3)' '
k+=$(menu 5)$(item 2)$(item 3)$(field 145800000)
k+=$(menu 4)$(item 1)$(item 4)$(item 1)' '$(item 1)
# Run: a tabular run to the screen, then a ground-track run saved once with P; Quit and save.
k+=$(menu 1)$(item 2)$(field ISS)$(item 2)
k+=$(menu 6)'<idle 100> '
k+=$(menu 4)$(item 1)$(item 2)$(item 1)$(item 2)$(item 1)
k+=$(menu 6)'<idle 5>p<idle 3><Esc>'
k+=$(menu 7)$(item 1)'Y<Enter>'
keys=$k

# One run of program $1 in the folder $2/$3 with the arguments after them.
one() {
  local program=$1 dir=$2/$3 status=0
  shift 3
  mkdir -p "$dir"
  (cd "$dir" && TZ=UTC COMSPEC=/bin/true timeout 300 faketime -f "$kClock" "$program" "$@" \
    >stdout 2>stderr </dev/null) || status=$?
  echo "$status" >"$dir/status"
}

# The fixed set of runs, with program $1, into the folder $2.
runs() {
  local q=$1 out=$2 adapter ega satellite name visibility coordinates
  for adapter in vga ega; do
    ega=()
    if [[ $adapter == ega ]]; then ega=(--ega); fi
    for satellite in ISS "MOLNIYA 1-S"; do  # a low orbit and a high one
      name=${satellite%% *}
      one "$q" "$out" "map-${name,,}-$adapter" run --mode map --png map.png "${ega[@]}" \
        --elements "$catalogue" --satellite "$satellite" "${start[@]}" --length 00:12:00:00 --step 2
    done
  done
  one "$q" "$out" passes-cambridge-los run --mode passes --elements "$catalogue" --station cambridge,gb \
    "${start[@]}" --length 01:00:00:00 --passes all --output -
  one "$q" "$out" passes-sydney-optical run --mode passes --elements "$catalogue" --lat -33.87 --lon 151.21 \
    --alt 50 --utc-offset 10 --visibility optical "${start[@]}" --length 01:00:00:00 --output -
  for visibility in los optical ham; do
    for coordinates in radec latlon; do
      one "$q" "$out" "table-$visibility-$coordinates" run --mode tabular --elements "$catalogue" --satellite ISS \
        --station cambridge,gb --visibility "$visibility" --frequency 145800000 --coordinates "$coordinates" \
        "${start[@]}" --length 00:06:00:00 --step 1 --passes all --output -
    done
  done
  one "$q" "$out" batch run --mode batch --elements "$catalogue" --station cambridge,gb "${start[@]}" \
    --length 00:00:30:00
  for name in 1 2; do
    one "$q" "$out" "propagate-str3-$name" propagate --elements "$scratch/inputs/str3.tle" \
      --satellite "STR3 SET $name" --minutes -1440,0,360,720,1080,1440,10000
  done
  mkdir -p "$out/menus" && cp "$catalogue" "$out/menus/CAT.TLE"
  one "$q" "$out" menus --headless --keys "$keys" --screens screens.txt
  rm "$out/menus/CAT.TLE"
}

rm -rf "$outputs" && mkdir -p "$outputs"
runs "$scratch/base/build-compare/app/quelvor" "$outputs/base"
runs "$root/build-compare/app/quelvor" "$outputs/work"

# "line L (frame F): <base line> | <working tree line>" for text, "byte N" for pictures.
first_difference() {
  local at line
  at=$(cmp "$1" "$2" 2>&1 || true)
  if [[ $at == *EOF* ]]; then
    local who="the working tree"
    if [[ $at == *"EOF on $1 "* ]]; then who=$short; fi
    if [[ $at == *empty* ]]; then echo "empty in $who"; else echo "ends first in $who, after ${at##*after }"; fi
    return
  fi
  at=$(grep -o 'byte [0-9]*, line [0-9]*' <<<"$at")
  case $3 in
  *.png | *.PNG) echo "${at%%,*}" ;;
  *)
    line=${at##* }
    printf 'line %s' "$line"
    grep -q '^=== frame' "$1" && printf ' (frame %s)' "$(head -n "$line" "$1" | grep -c '^=== frame')"
    printf ': %.60s | %.60s\n' "$(sed -n "${line}p" "$1")" "$(sed -n "${line}p" "$2")"
    ;;
  esac
}

differ=0
while IFS= read -r f; do
  a=$outputs/base/$f b=$outputs/work/$f
  if [[ ! -e $a || ! -e $b ]]; then
    echo "DIFFERS    $f: made by $([[ -e $a ]] && echo "$short" || echo "the working tree") only"
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "identical  $f"
  else
    echo "DIFFERS    $f: $(first_difference "$a" "$b" "$f")"
    differ=1
  fi
done < <({ (cd "$outputs/base" && find . -type f) && (cd "$outputs/work" && find . -type f); } | sed 's|^\./||' | sort -u)
exit $differ
