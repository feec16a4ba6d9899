#!/usr/bin/env bash
# A private one-node Slurm cluster for the workflow test: munged, slurmctld
# and slurmd of their own, configured, spooling and logging in FOLDER, on
# free ports, without accounting, so the machine's own cluster (if any) stays
# untouched. It runs as the user who starts it (root in a container works).
#   tools/test-slurm-cluster.sh start FOLDER   start it; FOLDER/env holds the
#                                              environment its clients need
#   tools/test-slurm-cluster.sh stop FOLDER    stop it
# Partition "test" (the default) holds the one node with the machine's cores.
set -euo pipefail

action="${1:?usage: $0 start|stop FOLDER}"
folder="$(realpath -m "${2:?usage: $0 start|stop FOLDER}")"

stop_daemon() {
  local pidfile="$1" pid
  [[ -f "$pidfile" ]] || return 0
  pid="$(cat "$pidfile")"
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$pidfile"
}

stop() {
  stop_daemon "$folder/run/slurmd.pid"
  stop_daemon "$folder/run/slurmctld.pid"
  stop_daemon "$folder/run/munged.pid"
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac

for program in munged slurmctld slurmd sbatch squeue scontrol; do
  if ! PATH="$PATH:/usr/sbin:/sbin" command -v "$program" > /dev/null; then
    echo "$0: $program is missing (tools/install-packages.sh test installs slurm-wlm and munge)" >&2
    exit 1
  fi
done
export PATH="$PATH:/usr/sbin:/sbin"

stop
rm -rf "$folder"
mkdir -p "$folder"/{run,log,state,spool,munge}
chmod 700 "$folder/munge"
# A start that fails part way leaves nothing running.
started=
trap '[[ -n "$started" ]] || { stop; tail -n 20 "$folder"/log/* >&2 || true; }' EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

user="$(id -un)"
node="$(hostname -s)"
cpus="$(nproc)"
memory="$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)"
socket="$folder/munge/munge.socket"

dd if=/dev/urandom of="$folder/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$folder/munge/munge.key"
# --force: munged refuses a key and socket outside its own folders otherwise.
munged --force --socket="$socket" --key-file="$folder/munge/munge.key" \
  --pid-file="$folder/run/munged.pid" --log-file="$folder/log/munged.log" \
  --seed-file="$folder/munge/munge.seed"
for _ in $(seq 50); do [[ -S "$socket" ]] && break; sleep 0.1; done

cat > "$folder/slurm.conf" <<CONF
ClusterName=milvastrin-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/run/slurmctld.pid
SlurmdPidFile=$folder/run/slurmd.pid
SlurmctldLogFile=$folder/log/slurmctld.log
SlurmdLogFile=$folder/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
SchedulerParameters=sched_interval=1
MinJobAge=300
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
cat > "$folder/env" <<ENV
SLURM_CONF=$folder/slurm.conf
ENV
export SLURM_CONF="$folder/slurm.conf"

slurmctld -i -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF" -N "$node"
for _ in $(seq 100); do
  if sinfo --noheader --states=idle --format=%n 2>/dev/null | grep -qx "$node"; then
    started=1
    exit 0
  fi
  sleep 0.2
done
echo "$0: the node did not come up" >&2
exit 1
