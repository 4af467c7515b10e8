#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts "// SPDX-License-Identifier: GPL-3.0-or-later" on the first line of
# every C and C++ source in git that names no license in its first lines.
# With --check it changes nothing, lists those sources and fails when any.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = --check ] && check=true
missing=0
while IFS= read -r -d '' file; do
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier:' && continue
  missing=$((missing + 1))
  if $check; then
    echo "$file"
  else
    sed -i '1i // SPDX-License-Identifier: GPL-3.0-or-later' "$file"
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
if $check && [ "$missing" -gt 0 ]; then
  echo "$missing sources without a license line"
  exit 1
fi
