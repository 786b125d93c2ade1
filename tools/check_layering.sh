#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it, or of a sibling, in the layering
#   platform <- foundation <- orbit <- runs <- graphics, textui, hardcopy <- app
# (graphics, textui and hardcopy include none of each other; tests/ and bench/ may include anything).
# Prints one line per wrong include, "file:line: folder includes folder/header".
#
#   bash tools/check_layering.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# What each folder may include besides itself.
declare -A below=(
  [platform]=""
  [foundation]="platform"
  [orbit]="platform foundation"
  [runs]="platform foundation orbit"
  [graphics]="platform foundation orbit runs"
  [textui]="platform foundation orbit runs"
  [hardcopy]="platform foundation orbit runs"
  [app]="platform foundation orbit runs graphics textui hardcopy"
)

wrong=0
for folder in "${!below[@]}"; do
  [[ -d $root/$folder ]] || continue
  allowed=" $folder ${below[$folder]} "
  while IFS=: read -r file line included; do
    target=${included%%/*}
    # Only the project's own folders are layered (and tests/ and bench/ belong to no library).
    [[ -d $root/$target ]] || continue
    if [[ $allowed != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $folder includes $included"
      wrong=1
    fi
  done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' \
    "$root/$folder" | sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"$/:\1/')
done
if ((wrong)); then
  echo "check_layering: includes against platform <- foundation <- orbit <- runs <- graphics, textui, hardcopy <- app" >&2
  exit 1
fi
echo "check_layering: every include follows the layering"
