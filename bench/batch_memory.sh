#!/usr/bin/env bash
# Peak memory and time of a long batch: N copies of the example plate in one
# two-point run (default 1000), printed as streamed CSV. The output streams and
# the memory must not grow with N.
#   bench/batch_memory.sh build/release/cli/milvastrin-cli [N] [extra options]
set -euo pipefail
cli="${1:?usage: bench/batch_memory.sh MILVASTRIN_CLI [N] [options]}"
count="${2:-1000}"
shift $(( $# >= 2 ? 2 : 1 ))
cd "$(dirname "$0")/.."
plates=$(mktemp -d)
trap 'rm -rf "$plates"' EXIT
for i in $(seq -w 1 "$count"); do cp examples/genesis_export.txt "$plates/plate_$i.txt"; done
# GNU time prints the peak resident set size in KB.
/usr/bin/time -f "%M %e %U" -o "$plates/usage" "$cli" "$plates"/plate_*.txt --control H \
  --method two-point --compound "A=Cisplatin@100; 10; 1; 0.1" \
  --compound "C=Etoposide@1000; 100; 10; 1" --format csv --quiet "$@" > "$plates/out.csv"
read -r peak elapsed user < "$plates/usage"
lines=$(wc -l < "$plates/out.csv")
echo "plates: $count  output lines: $lines  peak memory: $((peak / 1024)) MB  wall: ${elapsed} s  user CPU: ${user} s"
