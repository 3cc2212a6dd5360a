#!/usr/bin/env bash
# Brings the GUI's translation catalogues up to date with the sources: lupdate
# reads src/qt (tr() texts), the forms and the texts of
# contrib/translation-texts.py (the core's texts in "norvane-core", the
# forthcoming classes' texts), adds new texts as unfinished and keeps every
# translation already written (texts no longer in the sources stay in the
# file as vanished, unused by lrelease).
#   contrib/update-translations.sh              all of src/qt/res/translations/*.ts
#   contrib/update-translations.sh FILE.ts...   only these (e.g. a copy)
# LUPDATE names the lupdate to use (default: lupdate on the PATH), UIC the uic
# (default: the one beside that lupdate).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-lupdate}
uic=${UIC:-$(dirname "$(command -v "$lupdate")")/uic}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$root/contrib/translation-texts.py" "$root/src" "$tmp/translationtexts.cpp"
# A form's texts belong to the class that shows it (EditAddressDialogForm to
# EditAddressDialog), as the build compiles them: lupdate reads each form as
# uic writes it with that class's tr(), not the form itself.
mkdir "$tmp/forms"
for form in "$root"/src/qt/forms/*.ui; do
  owner=$(sed -n 's|^ *<class>\([A-Za-z]*\)Form</class>.*|\1|p' "$form" | head -n 1)
  "$uic" -tr "$owner::tr" "$form" -o "$tmp/forms/ui_$(basename "$form" .ui).h"
done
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
"$lupdate" -silent -locations none -extensions cpp,h -I "$root/src" "$root/src/qt" "$tmp/forms" \
  "$tmp/translationtexts.cpp" -ts "${catalogues[@]}" || status=$?
for ts in "${catalogues[@]}"; do
  case "$ts" in
    *_pam.ts) sed -i 's/<TS version="2.1" language="fil">/<TS version="2.1" language="pam">/' \
                "$ts" ;;
  esac
done
exit $status
