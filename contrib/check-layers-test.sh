#!/usr/bin/env bash
# The layer check on small planted trees: it passes a sound one and fails an
# upward include, an include not spelled from a folder, a file outside the
# layer folders, an include loop, and a GUI file other than a model or the
# core bridge that includes the core.
set -uo pipefail
check="$(dirname "$0")/check-layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

plant() {  # plant <case> <file> <include>...: a tree with one more file
  local dir="$tmp/$1" file=$2
  shift 2
  mkdir -p "$dir/support" "$dir/common" "$(dirname "$dir/$file")"
  printf '#include <string>\n' > "$dir/support/base.h"
  printf '#include "support/base.h"\n' > "$dir/common/user.h"
  for inc in "$@"; do printf '#include "%s"\n' "$inc" >> "$dir/$file"; done
}
expect() {  # expect <case> <rc> <message>
  local out rc
  out=$("$check" "$tmp/$1" 2>&1); rc=$?
  if [ "$rc" -ne "$2" ] || ! grep -q -- "$3" <<< "$out"; then
    echo "FAIL $1: rc $rc, output: $out" >&2
    fail=1
  else
    echo "ok $1"
  fi
}

plant sound common/more.cpp "common/user.h" "support/base.h"
expect sound 0 "no include loop"
plant upward support/low.cpp "common/user.h"
expect upward 1 'support/low.cpp: #include "common/user.h": common is a later layer than support'
plant flat common/flat.cpp "base.h"
expect flat 1 'common/flat.cpp: #include "base.h" is not spelled from a layer folder'
plant stray misc/x.cpp "support/base.h"
expect stray 1 "misc/x.cpp: not in a layer folder"
plant loop common/a.h "common/b.h"
printf '#include "common/a.h"\n' > "$tmp/loop/common/b.cpp"
expect loop 1 "include loop: common/a -> common/b -> common/a"
plant guimodels qt/walletmodel.cpp "common/user.h"
printf '#include "common/user.h"\n' > "$tmp/guimodels/qt/corebridge.cpp"
printf '#include "qt/walletmodel.h"\n#include "qt/corebridge.h"\n' > "$tmp/guimodels/qt/page.h"
printf '#include "support/base.h"\n' > "$tmp/guimodels/qt/transactiontablemodelrow.h"
printf '#include "common/user.h"\n' > "$tmp/guimodels/qt/transactionrecord.cpp"
printf '#include "common/user.h"\n' > "$tmp/guimodels/qt/transactiondesc.cpp"
expect guimodels 0 "no include loop"
plant guipage qt/sendpage.cpp "qt/walletmodel.h" "support/base.h"
expect guipage 1 'qt/sendpage.cpp: #include "support/base.h": in qt/ only the models and qt/corebridge include the core'
plant guirecordview qt/transactionrecordview.cpp "support/base.h"
expect guirecordview 1 'qt/transactionrecordview.cpp: #include "support/base.h": in qt/ only the models'
exit $fail
