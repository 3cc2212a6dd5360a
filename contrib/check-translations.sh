#!/usr/bin/env bash
# Checks that catalogues translate every text of the current sources: each
# named catalogue (a locale name, e.g. de) is copied, brought up to date with
# contrib/update-translations.sh, and any text left unfinished is listed.
#   contrib/check-translations.sh LOCALE...     exit 1 on any untranslated text
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for locale in "$@"; do
  copy="$tmp/quorvella_$locale.ts"
  cp "$root/src/qt/res/translations/quorvella_$locale.ts" "$copy"
  "$root/contrib/update-translations.sh" "$copy"
  count=$(grep -c 'type="unfinished"' "$copy" || true)
  if [ "$count" -gt 0 ]; then
    echo "quorvella_$locale.ts lacks $count translations:" >&2
    grep -B3 'type="unfinished"' "$copy" >&2
    status=1
  fi
done
exit $status
