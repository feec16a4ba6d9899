#!/usr/bin/env bash
# Checks the project's C++ files against .clang-format without changing them;
# fails with the list of files that clang-format would change.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src cli app python tests bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# One run over every file; each misformatted line is reported as FILE:LINE:COL.
report=$(clang-format --dry-run "${files[@]}" 2>&1) || {
  echo "clang-format failed: $report" >&2
  exit 1
}
mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' \
  <<<"$report" | sort -u)
if ((${#bad[@]})); then
  echo "Not formatted as .clang-format asks (fix with clang-format -i):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
