#!/usr/bin/env bash
# CPU time (user + sys, the whole process tree) of the Snakemake workflow over
# N plates against one milvastrin-cli call over the same plates, and their
# ratio.
#   bench/workflow_cpu.sh TOOL [N=201] [CHUNK=50]
set -euo pipefail
tool="$(realpath "${1:?usage: $0 TOOL [plates] [chunk_plates]}")"
count="${2:-201}"
chunk="${3:-50}"
source="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/plates"
for i in $(seq -w 1 "$count"); do
  cp "$source/examples/genesis_export.txt" "$folder/plates/plate_$i.txt"
done
args='["--control", "H", "--method", "nonlinear", "--compound", "A=Cisplatin@100; 10; 1; 0.1",
       "--compound", "C=Etoposide@1000; 100; 10; 1", "--seed", "1"]'
cat > "$folder/config.yaml" <<YAML
plates: "$folder/plates/*.txt"
cli: "$tool"
cli_args: $args
outdir: "$folder/out"
chunk_plates: $chunk
YAML

cpu() { awk '{ print $1 + $2 }' "$1"; }
/usr/bin/time -f "%U %S" -o "$folder/tool.time" "$tool" --control H --method nonlinear \
  --compound "A=Cisplatin@100; 10; 1; 0.1" --compound "C=Etoposide@1000; 100; 10; 1" \
  --seed 1 --threads 2 --quiet --format jsonl "$folder"/plates/*.txt > "$folder/tool.jsonl" || true
/usr/bin/time -f "%U %S" -o "$folder/workflow.time" snakemake -s "$source/workflow/Snakefile" \
  --cores 2 --configfile "$folder/config.yaml" --directory "$folder" --quiet > /dev/null 2>&1
cmp -s "$folder/tool.jsonl" "$folder/out/results.jsonl" || { echo "results differ" >&2; exit 1; }
tool_cpu="$(cpu "$folder/tool.time")"
workflow_cpu="$(cpu "$folder/workflow.time")"
echo "plates: $count, chunk_plates: $chunk"
echo "one tool call: $tool_cpu s CPU; workflow: $workflow_cpu s CPU"
awk -v w="$workflow_cpu" -v t="$tool_cpu" 'BEGIN { printf "ratio: %.2f\n", w / t }'
