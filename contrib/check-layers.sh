#!/usr/bin/env bash
# Checks the layering of src/: a file in a layer folder may include only its
# own layer and the layers before it (the order below and in src/README.md),
# spelled "folder/file.h", and no components include one another in a loop
# (a component is a folder/name pair, its .h and .cpp together), and every
# source file sits in a layer folder. Inside qt/ only the models (a name
# containing "model": qt/walletmodel.cpp, qt/transactiontablemodel.h), the
# transaction table model's parts (its rows qt/transactionrecord and details
# qt/transactiondesc) and the core bridge qt/corebridge include the layers
# below qt/; pages, widgets and the rest of the GUI include only qt/ (and Qt
# through <...>), besides the headers uic generates from the forms
# ("ui_aboutdialog.h").
# Tests are not checked: a test binary may combine layers.
#   contrib/check-layers.sh [src-dir]     exit 1 on any finding
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
layers=(support hashes crypto ruvedize common primitives script net chain wallet node rpc qt programs)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# Whether a qt/ component may include the layers below qt/.
reaches_core() {
  local name=${1#qt/}
  case $1 in
    qt/corebridge | qt/transactionrecord | qt/transactiondesc) return 0 ;;
  esac
  [[ $name == *model* ]]
}

declare -A edges  # component -> included components, space separated
status=0
for layer in "${layers[@]}"; do
  [ -d "$src/$layer" ] || continue
  while IFS= read -r file; do
    rel=${file#"$src/"}
    comp=${rel%.*}
    while IFS= read -r inc; do
      [ -n "$inc" ] || continue
      # The headers uic generates from qt/forms live in the build tree.
      [[ $layer = qt && $inc == ui_*.h ]] && continue
      top=${inc%%/*}
      if [ "$top" = "$inc" ] || [ -z "${rank[$top]+x}" ]; then
        echo "$rel: #include \"$inc\" is not spelled from a layer folder" >&2
        status=1
      elif [ "${rank[$top]}" -gt "${rank[$layer]}" ]; then
        echo "$rel: #include \"$inc\": $top is a later layer than $layer" >&2
        status=1
      elif [ "$layer" = qt ] && [ "$top" != qt ] && ! reaches_core "$comp"; then
        echo "$rel: #include \"$inc\": in qt/ only the models and qt/corebridge include the core" >&2
        status=1
      fi
      target=${inc%.*}
      [ "$target" = "$comp" ] || edges[$comp]+=" $target"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$src/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# Every source file sits in a layer folder (or in the tests).
while IFS= read -r file; do
  rel=${file#"$src/"}
  top=${rel%%/*}
  if [ "$top" = "$rel" ] || { [ "$top" != test ] && [ -z "${rank[$top]+x}" ]; }; then
    echo "$rel: not in a layer folder" >&2
    status=1
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# Include loops: depth-first search, colouring components grey while on the path.
declare -A colour
path=()
visit() {
  local comp=$1 next
  colour[$comp]=grey
  path+=("$comp")
  for next in ${edges[$comp]-}; do
    if [ "${colour[$next]-}" = grey ]; then
      local loop="" started="" p
      for p in "${path[@]}"; do
        [ "$p" = "$next" ] && started=1
        [ -n "$started" ] && loop+="$p -> "
      done
      echo "include loop: $loop$next" >&2
      status=1
    elif [ -z "${colour[$next]-}" ]; then
      visit "$next"
    fi
  done
  unset 'path[${#path[@]}-1]'
  colour[$comp]=black
}
for comp in $(printf '%s\n' "${!edges[@]}" | sort); do
  [ -n "${colour[$comp]-}" ] || visit "$comp"
done

[ "$status" -eq 0 ] && echo "layers: every include follows the layer order, no include loop, the GUI reaches the core through its models and bridge"
exit "$status"
