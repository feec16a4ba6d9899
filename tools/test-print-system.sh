#!/usr/bin/env bash
# A private print system for the window tests: a CUPS scheduler of its own,
# configured, spooling and logging in FOLDER and reached only through the
# socket FOLDER/cups.sock, so the machine's printers and settings stay
# untouched.
#   tools/test-print-system.sh start FOLDER   start it with the test queues
#   tools/test-print-system.sh stop FOLDER    stop it
# Queues (each writes the last job it printed to FOLDER/out/<queue>), on A4
# paper unless said:
#   MilvastrinPDF      PDF printer with 18/36 pt hardware margins (the default)
#   MilvastrinLetter   PDF printer on Letter paper
#   MilvastrinA5       PDF printer on A5 paper
#   MilvastrinSlow     its backend takes a minute for every job
#   MilvastrinPS       PostScript printer with 12 pt margins
#   MilvastrinReject   a printer that refuses every job
#   MilvastrinFailing  its backend fails: the scheduler aborts every job
#   MilvastrinStopped  stopped: jobs wait in its queue
#   MilvastrinDisabled stopped and refusing jobs
#   MilvastrinHold     holds every job until released
#
# The filters run as lp, which cannot enter a checkout in a private folder
# (root's home is mode 700), so the scheduler's files live in a folder made
# under /tmp and FOLDER is a link to it. Stopping removes that folder and
# leaves the logs in FOLDER/log.
set -euo pipefail

action="${1:?usage: $0 start|stop FOLDER}"
link="$(realpath -m -s "${2:?usage: $0 start|stop FOLDER}")"
link_pattern='/tmp/milvastrin-print.*'

# The folder the link FOLDER leads to, when it was made by this script.
private_folder() {
  [[ -L "$link" ]] || return 0
  local target
  target="$(readlink "$link")"
  # shellcheck disable=SC2053
  [[ "$target" == $link_pattern && -d "$target" ]] && echo "$target"
  return 0
}

stop() {
  local private pidfile
  private="$(private_folder)"
  pidfile="$link/cupsd.pid"
  if [[ -f "$pidfile" ]]; then
    local pid
    pid="$(cat "$pidfile")"
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$pidfile"
  fi
  if [[ -n "$private" ]]; then
    rm -f "$link"
    mkdir -p "$link"
    cp -r "$private/log" "$link/" 2>/dev/null || true
    rm -rf "$private"
  fi
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac

stop
rm -rf "$link"
mkdir -p "$(dirname "$link")"
folder="$(mktemp -d /tmp/milvastrin-print.XXXXXXXX)"
ln -s "$folder" "$link"
# A start that fails part way leaves nothing running and nothing in /tmp.
started=
trap '[[ -n "$started" ]] || stop' EXIT
socket="$folder/cups.sock"
pidfile="$folder/cupsd.pid"
mkdir -p "$folder"/{conf/ppd,conf/ssl,spool/tmp,cache,state,log,out}
# Filters and backends run as lp: they write the spool's temporary files and
# the queues' output.
chown lp:lp "$folder"/{spool/tmp,out}
chmod 0755 "$folder" "$folder/conf"
chmod 0710 "$folder/spool"
chgrp lp "$folder/spool"
# Refuse rather than let every print job fail later with "Filter failed".
# shellcheck disable=SC2016
if ! setpriv --reuid=lp --regid=lp --init-groups \
    sh -c 'test -w "$1/spool/tmp" && test -w "$1/out" && test -r "$1/conf"' _ "$folder"; then
  echo "the print filters (user lp) cannot reach $folder" >&2
  exit 1
fi

# The system's filters and a backend of its own that fails every job, as a
# printer with its cable pulled.
mkdir -p "$folder/serverbin/backend"
for part in cgi-bin daemon driver filter monitor notifier; do
  if [[ -e "/usr/lib/cups/$part" ]]; then ln -s "/usr/lib/cups/$part" "$folder/serverbin/$part"; fi
done
cat >"$folder/serverbin/backend/failing" <<'BACKEND'
#!/bin/sh
if [ "$#" -eq 0 ]; then
  echo 'direct failing "Unknown" "Failing test printer"'
  exit 0
fi
cat >/dev/null
echo 'ERROR: Printer cable unplugged' >&2
exit 1
BACKEND
# And one that keeps each job printing for a minute.
cat >"$folder/serverbin/backend/slow" <<'BACKEND'
#!/bin/sh
if [ "$#" -eq 0 ]; then
  echo 'direct slow "Unknown" "Slow test printer"'
  exit 0
fi
cat >/dev/null
sleep 60
BACKEND
chmod 0755 "$folder/serverbin" "$folder/serverbin/backend" "$folder/serverbin/backend/failing" \
  "$folder/serverbin/backend/slow"

cat >"$folder/conf/cups-files.conf" <<EOF
ServerRoot $folder/conf
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
ServerBin $folder/serverbin
DataDir /usr/share/cups
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
User lp
Group lp
SystemGroup root
FileDevice Yes
Sandboxing Relaxed
Printcap $folder/printcap
EOF

cat >"$folder/conf/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
DefaultAuthType None
WebInterface No
MaxJobs 100
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

# In the foreground of its own session, detached from the caller's output,
# so that its id is known and the caller does not wait for it.
setsid cupsd -f -c "$folder/conf/cupsd.conf" -s "$folder/conf/cups-files.conf" \
  </dev/null >>"$folder/log/cupsd.out" 2>&1 &
echo $! >"$pidfile"
export CUPS_SERVER="$socket"
for _ in $(seq 100); do
  lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "the test scheduler did not start; its log:" >&2
  cat "$folder/log/error_log" >&2 || true
  exit 1
fi

# The PostScript printer: the PDF queue package's PostScript description with
# 12 pt unprintable margins on A4.
sed -e 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "12 12 583 830"|' \
  /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$folder/ps-printer.ppd"

queue() {
  local name="$1" ppd="$2" uri="${3:-file://$folder/out/$1}" paper="${4:-A4}"
  : >"$folder/out/$name"
  chown lp:lp "$folder/out/$name"
  rm -f "$folder/out/$name"
  lpadmin -p "$name" -E -v "$uri" -P "$ppd" -o PageSize="$paper" \
    -o printer-error-policy=abort-job \
    2>&1 | grep -v -i 'deprecated' >&2 || true
}
queue MilvastrinPDF /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
queue MilvastrinPS "$folder/ps-printer.ppd"
queue MilvastrinReject /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
cupsreject -r "Paper jam in tray 2" MilvastrinReject
pdf_ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
queue MilvastrinFailing "$pdf_ppd" failing:/
queue MilvastrinLetter "$pdf_ppd" "" Letter
queue MilvastrinA5 "$pdf_ppd" "" A5
queue MilvastrinSlow "$pdf_ppd" slow:/
queue MilvastrinStopped "$pdf_ppd"
cupsdisable -r "Cover open" MilvastrinStopped
queue MilvastrinDisabled "$pdf_ppd"
cupsdisable -r "Out of service" MilvastrinDisabled
cupsreject -r "Out of service" MilvastrinDisabled
queue MilvastrinHold "$pdf_ppd"
lpadmin -p MilvastrinHold -o job-hold-until-default=indefinite
lpadmin -d MilvastrinPDF
lpstat -p -d >/dev/null
started=1
