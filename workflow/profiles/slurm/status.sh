#!/usr/bin/env bash
# Snakemake's cluster status of a Slurm job: prints running, success or failed.
# Works without accounting: squeue and scontrol know a job until MinJobAge
# (300 s by default) after it ended; sacct is asked only after that.
id="${1:?usage: $0 JOBID}"
state="$(squeue --noheader --states=all --format=%T --jobs="$id" 2>/dev/null | head -n 1)"
if [[ -z "$state" ]]; then
  state="$(scontrol show job "$id" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | head -n 1)"
  state="${state#JobState=}"
fi
if [[ -z "$state" ]] && command -v sacct > /dev/null; then
  state="$(sacct --noheader --allocations --format=State --jobs="$id" 2>/dev/null | awk 'NR == 1 { print $1 }')"
fi
case "$state" in
  COMPLETED) echo success ;;
  PENDING | CONFIGURING | RUNNING | COMPLETING | SUSPENDED | REQUEUED | REQUEUE_HOLD | \
    REQUEUE_FED | RESIZING | SIGNALING | STAGE_OUT | STOPPED | RESV_DEL_HOLD)
    echo running
    ;;
  "")
    # Forgotten by every source: Snakemake then checks the job's outputs.
    echo success
    ;;
  *) echo failed ;;
esac
