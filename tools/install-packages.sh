#!/usr/bin/env bash
# Installs the Debian packages that are missing:
#   tools/install-packages.sh run    tools/packages-run.txt (building and running)
#   tools/install-packages.sh test   both lists, and the locale the tests use
set -euo pipefail
tools="$(dirname "$0")"
case "${1:-}" in
  run) lists=("$tools/packages-run.txt") ;;
  test) lists=("$tools/packages-run.txt" "$tools/packages-test.txt") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < <(cat "${lists[@]}")
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The locale test needs a German locale (decimal comma) to be generated.
if [[ "$1" == test ]] && ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
  fi
  locale-gen >/dev/null
fi
