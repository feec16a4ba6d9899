#!/usr/bin/env bash
# Cost of the hill4 nonlinear estimate (the fit and the IC50's interval of
# every compound) of two builds of the tool, measured side by side, alternating runs:
#   bench/hill4_cost.sh OLD_CLI NEW_CLI [ROUNDS]
# Prints each build's best time over the rounds and the ratio new / old.
set -euo pipefail
old=$1 new=$2 rounds=${3:-5}
cd "$(dirname "$0")/.."
args=(examples/plate384_8doses_duplicate.txt --layout examples/plate384_8doses_duplicate.map.csv
      --method nonlinear --model hill4 --seed 1 --threads 1 -q --format csv)
best() { sort -g | head -1; }
run() { /usr/bin/time -f %e "$1" "${args[@]}" 2>&1 >/dev/null | tail -1; }
: >/tmp/hill4_cost_old; : >/tmp/hill4_cost_new
for ((i = 0; i < rounds; i++)); do
  run "$old" >>/tmp/hill4_cost_old
  run "$new" >>/tmp/hill4_cost_new
done
o=$(best </tmp/hill4_cost_old) n=$(best </tmp/hill4_cost_new)
echo "old ${o}s  new ${n}s  ratio $(awk -v a="$n" -v b="$o" 'BEGIN { printf "%.2f", a / b }')"
