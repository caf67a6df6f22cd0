#!/bin/bash
# The README's key card is the key card the window and the page show
# (src/host/help/key_card.txt): the same groups and keys, word for word.
set -euo pipefail
source_dir=$2
card=$source_dir/src/host/help/key_card.txt
readme=$source_dir/README.md

# The card as README table rows.
expected=$(awk -F'\t' '
  /^## / { sub(/^## /, ""); printf "| **%s** | |\n", $0; next }
  /^#/ || NF == 0 { next }
  { printf "| `%s` | %s |\n", $1, $2 }' "$card")
# The README's rows between the card's table head and the next blank line.
shown=$(awk '
  /^## Key card/ { in_card = 1; next }
  in_card && /^\| keys \| what they do \|/ { in_table = 1; getline; next }
  in_table && /^\|/ { print; next }
  in_table { exit }' "$readme")

if [[ "$expected" != "$shown" ]]; then
  echo "README.md's key card differs from src/host/help/key_card.txt:"
  diff <(echo "$expected") <(echo "$shown") || true
  exit 1
fi
echo "README key card matches key_card.txt ($(echo "$shown" | wc -l) rows)"
