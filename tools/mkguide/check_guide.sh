#!/usr/bin/env bash
# check_guide.sh <document folder>: each help document is a PDF of at least two pages whose
# text (its own language's, not boxes of missing glyphs) can be read back.
set -euo pipefail
dir=$1
check() {
  local pdf=$dir/ORVA_SYNTHESIZER_TIMBRELUX_$1.pdf want=$2
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  [ "${pages:-0}" -ge 2 ] || { echo "$pdf: $pages pages"; exit 1; }
  text=$(pdftotext -enc UTF-8 "$pdf" -)
  grep -q "MIDI SETTING" <<< "$text" || { echo "$pdf: no MIDI SETTING"; exit 1; }
  grep -q "$want" <<< "$text" || { echo "$pdf: no \"$want\""; exit 1; }
  # Every font is embedded: the reader needs none of its own.
  if pdffonts "$pdf" | awk 'NR > 2 && $(NF-4) != "yes"' | grep -q .; then
    echo "$pdf: a font is not embedded"; exit 1
  fi
}
check en "Connecting the KZ-03"
check ja "取扱説明書"
check ja "接続"
echo "help documents: ok"
