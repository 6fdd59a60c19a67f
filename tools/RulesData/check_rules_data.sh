#!/usr/bin/env bash
# Fails when the committed rules data in data/Config differs from what the generator writes now.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TV_RULES_OUT="$out" python3 "$root/tools/RulesData/make_rules_data.py"
status=0
while IFS= read -r file; do
  relative=${file#"$out"/}
  if ! cmp -s "$file" "$root/data/Config/$relative"; then
    echo "data/Config/$relative differs from tools/RulesData: run tools/RulesData/make_rules_data.py"
    status=1
  fi
done < <(find "$out" -type f | sort)
[ "$status" -eq 0 ] && echo "rules data up to date"
exit "$status"
