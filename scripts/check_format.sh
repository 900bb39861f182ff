#!/usr/bin/env bash
# Checks that the C++ lines changed since BASE (default: the first parent of HEAD, so a merge's whole change) are
# laid out as .clang-format says; lines nobody touched are left as they are. Prints the fix as a diff and fails
# when any are not. Usage: scripts/check_format.sh [BASE]     (--fix: reformat those lines in place)
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
base="${1:-HEAD^1}"
tool=$(command -v git-clang-format-14 || command -v git-clang-format || true)
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ] || [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed (scripts/deps.sh installs it)"
  exit 1
fi
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check_format: no commit $base to compare with: nothing to check"
  exit 0
fi
if [ $fix -eq 1 ]; then
  "$tool" --binary "$formatter" --extensions cpp,h "$base" || true
  exit 0
fi
out=$("$tool" --binary "$formatter" --diff --extensions cpp,h "$base" 2>&1 || true)
case "$out" in
  ""|*"no modified files to format"*|*"did not modify any files"*)
    echo "check_format: the C++ lines changed since $(git rev-parse --short "$base") are formatted"
    exit 0 ;;
esac
echo "$out"
echo "check_format: the lines above are not formatted as .clang-format says; scripts/check_format.sh --fix $base mends them"
exit 1
