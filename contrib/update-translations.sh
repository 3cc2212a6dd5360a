#!/usr/bin/env bash
# Brings the GUI's translation catalogues up to date with the sources: lupdate
# reads src/qt (tr() texts and forms) and the texts of
# contrib/translation-texts.py (the core's texts in "norvane-core", the
# forthcoming classes' texts), adds new texts as unfinished and keeps every
# translation already written (texts no longer in the sources stay in the
# file as vanished, unused by lrelease).
#   contrib/update-translations.sh              all of src/qt/res/translations/*.ts
#   contrib/update-translations.sh FILE.ts...   only these (e.g. a copy)
# LUPDATE names the lupdate to use (default: lupdate on the PATH).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-lupdate}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$root/contrib/translation-texts.py" "$root/src" "$tmp/translationtexts.cpp"
if [ $# -gt 0 ]; then
  catalogues=("$@")
else
  catalogues=("$root"/src/qt/res/translations/quorvella_*.ts)
fi
# lupdate refuses to touch a catalogue of a language Qt does not know (it
# could not tell its plural forms): Kapampangan is updated as Filipino, whose
# plural rules it shares, and gets its own name back afterwards.
for ts in "${catalogues[@]}"; do
  sed -i 's/<TS version="2.1" language="pam">/<TS version="2.1" language="fil">/' "$ts"
done
status=0
"$lupdate" -silent -locations none -no-ui-lines -I "$root/src" "$root/src/qt" "$tmp/translationtexts.cpp" \
  -ts "${catalogues[@]}" || status=$?
for ts in "${catalogues[@]}"; do
  case "$ts" in
    *_pam.ts) sed -i 's/<TS version="2.1" language="fil">/<TS version="2.1" language="pam">/' \
                "$ts" ;;
  esac
done
exit $status
