#!/usr/bin/env bash
# Measures a cart wall end to end on a virtual sound card: firing event ->
# first sample at the sound server, gaps inside the played tone, and new
# playback streams. Everything runs privately (its own PulseAudio with a null
# sink, its own X server, its own configuration folders) and is ended on exit.
# See README.md beside this file.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # Debian's own, with python3-xlib and python3-numpy

usage() {
  cat <<'EOF'
usage: run.sh [options] TAFELTON-BINARY     measure the cart wall
       run.sh [options] --paplay            calibrate: the sound server's own player, from process start
       run.sh --self-test                   check the analysis on a synthetic recording

  --plays N          plays to fire (default 20 quiet, 60 under load; per condition with --interleave)
  --stress           run stress-ng --cpu 4 (both cores busy) during the plays
  --heavy            --stress with a busy studio machine's load: stress-ng --cpu 12 --vm 2 --vm-bytes 128M
  --mixed            half the plays (at random) are of a 6-s tone on slot 2, the others of the 1-s tone
  --stops            as --mixed, and half the 6-s plays are stopped by a second press 1-4 s in (stop latency)
  --reference        each play of the program has a play of paplay (the same tone) beside it
  --as-user NAME     the program runs with that user's rights (run.sh itself as root), e.g. nobody
  --interleave       quiet and loaded plays in random order within one run (load paused and resumed)
  --workers N        stress-ng CPU workers (default 4)
  --load "ARGS"      stress-ng's load arguments instead of --cpu N, e.g. "--cpu 2 --vm 2 --vm-bytes 256M"
  --env NAME=VALUE   extra environment for the program (repeatable)
  --arg ARG          an extra command-line argument for the program, before the cart (repeatable)
  --int NAME=VALUE   an integer in the program's settings file (repeatable)
  --str NAME=VALUE   a string in the program's settings file (repeatable; sprachid=en is always set)
  --keep DIR         keep the recording, the clock stamps and each play's figures in DIR
  --seed N           seed for the random spacing between plays
  --pipewire         the sound server is a private PipeWire session (pipewire, wireplumber,
                     pipewire-pulse) with a null sink at 48 kHz, instead of PulseAudio
  --vm-periods       with --pipewire: PipeWire's own floor for a virtual machine (its graph
                     runs no shorter than 1024 frames, 21.3 ms, whatever a node asks for);
                     without it the graph runs as on a desktop PC
  --monitor-latency MS
                     the latency the monitor's readers ask for (default 5 for the recording,
                     10 for the keep-alive); on PipeWire the graph runs at the smallest period
                     any node asks for, so 22 leaves it at 1024 frames (21.3 ms)
  --cpu-trace        keep the kernel's scheduler trace of the run (as root) and list the
                     times a busy CPU went silent beside the gaps heard (cpustalls.py)
  --rtkit            RealtimeKit as a desktop has it: a system bus (started if none answers),
                     polkit granting its actions, and rtkit-daemon, for the run only (as root)
  --prelisten        a second null sink (cuesink) is the program's pre-listen output, and a
                     30-minute tone on slot 3 is pre-listened there (a middle click) before the
                     plays and through them; the recording stays the main sink's
EOF
}

fail() { echo "run.sh: $*" >&2; exit 1; }

plays= stress=0 interleave=0 paplay=0 selftest=0 pipewire=0 keep= seed= workers=4 loadargs= binary=
mixed=0 stops=0 reference=0 as_user= rtkit=0 monitor_ms= vm_periods=0 cputrace=0 prelisten=0
envs=() ints=() strs=() pargs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --plays|--workers|--load|--env|--arg|--int|--str|--keep|--seed|--as-user|--monitor-latency) [ $# -ge 2 ] || fail "$1 needs a value" ;;
  esac
  case "$1" in
    --plays) plays=$2; shift 2 ;;
    --stress) stress=1; shift ;;
    --heavy) stress=1; loadargs="--cpu 12 --vm 2 --vm-bytes 128M"; shift ;;
    --mixed) mixed=1; shift ;;
    --prelisten) prelisten=1; shift ;;
    --stops) stops=1; shift ;;
    --reference) reference=1; shift ;;
    --as-user) as_user=$2; shift 2 ;;
    --monitor-latency) monitor_ms=$2; shift 2 ;;
    --interleave) interleave=1; shift ;;
    --workers) workers=$2; shift 2 ;;
    --load) loadargs=$2; shift 2 ;;
    --paplay) paplay=1; shift ;;
    --self-test) selftest=1; shift ;;
    --pipewire) pipewire=1; shift ;;
    --vm-periods) vm_periods=1; shift ;;
    --rtkit) rtkit=1; shift ;;
    --cpu-trace) cputrace=1; shift ;;
    --env) envs+=("$2"); shift 2 ;;
    --arg) pargs+=("$2"); shift 2 ;;
    --int) ints+=("$2"); shift 2 ;;
    --str) strs+=("$2"); shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$binary" ] || { echo "run.sh: one program only" >&2; exit 2; }; binary=$1; shift ;;
  esac
done

# --- what the harness needs ------------------------------------------------
# Missing packages are installed once (deps.sh: as root or through sudo).
check_missing() {
missing=()
[ -x "$py" ] || missing+=("python3 ($py)")
"$py" -c 'import numpy' 2>/dev/null || missing+=(python3-numpy)
[ $selftest -eq 0 ] || return 0
for c in pulseaudio pactl parec paplay; do command -v $c >/dev/null || missing+=("$c"); done
if [ $pipewire -eq 1 ]; then
  for c in pipewire pipewire-pulse wireplumber dbus-daemon; do command -v $c >/dev/null || missing+=("$c"); done
fi
if [ $paplay -eq 0 ]; then
  command -v Xvfb >/dev/null || missing+=(Xvfb)
  "$py" -c 'import Xlib' 2>/dev/null || missing+=(python3-xlib)
  ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 || missing+=("libasound2-plugins (ALSA -> PulseAudio)")
fi
if [ $stress -eq 1 ] || [ $interleave -eq 1 ]; then
  command -v stress-ng >/dev/null || missing+=(stress-ng)
fi
if [ $cputrace -eq 1 ]; then
  [ "$(id -u)" -eq 0 ] || fail "--cpu-trace needs root (the kernel's trace)"
  [ -d /sys/kernel/tracing/events ] || mount -t tracefs nodev /sys/kernel/tracing 2>/dev/null ||
    fail "--cpu-trace: no tracefs at /sys/kernel/tracing"
fi
[ -z "$as_user" ] || command -v setpriv >/dev/null || missing+=("setpriv (util-linux)")
if [ $rtkit -eq 1 ]; then
  for c in dbus-daemon dbus-send unshare; do command -v $c >/dev/null || missing+=("$c"); done
  [ -x "$rtkit_daemon" ] || missing+=("rtkit ($rtkit_daemon)")
  [ -x "$polkit_daemon" ] || missing+=("polkitd ($polkit_daemon)")
fi
}
rtkit_daemon=/usr/libexec/rtkit-daemon polkit_daemon=/usr/lib/polkit-1/polkitd
check_missing
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: missing ${missing[*]}; installing them (bench/e2e/deps.sh)" >&2
  "$here/deps.sh" >&2 || fail "bench/e2e/deps.sh could not install: ${missing[*]}"
  check_missing
fi
[ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]} (bench/e2e/deps.sh installs them)"
[ $selftest -eq 0 ] || exec "$py" "$here/onair.py" self-test ${seed:+--seed "$seed"}
if [ -n "$as_user" ]; then
  [ $paplay -eq 0 ] || fail "--as-user is for the program, not --paplay"
  [ "$(id -u)" -eq 0 ] || fail "--as-user needs run.sh to run as root"
  user_uid=$(id -u "$as_user" 2>/dev/null) && user_gid=$(id -g "$as_user") || fail "no user $as_user"
  [ "$user_uid" -ne 0 ] || fail "--as-user needs an ordinary user, not root"
fi
[ $rtkit -eq 0 ] || [ "$(id -u)" -eq 0 ] || fail "--rtkit needs run.sh to run as root (it starts system daemons)"

if [ $paplay -eq 0 ]; then
  [ -n "$binary" ] || { usage >&2; exit 2; }
  [ -x "$binary" ] || fail "$binary is not an executable program"
  binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
fi
if [ -z "$plays" ]; then
  if [ $stress -eq 1 ] && [ $interleave -eq 0 ]; then plays=60; else plays=20; fi
fi
[[ "$plays" =~ ^[1-9][0-9]*$ ]] || fail "--plays needs a positive number"
[[ "$workers" =~ ^[1-9][0-9]*$ ]] || fail "--workers needs a positive number"
[ -n "$loadargs" ] || loadargs="--cpu $workers"
for kv in "${ints[@]}" "${strs[@]}"; do
  [[ "$kv" =~ ^[A-Za-z0-9_]+=[^$'\n']*$ ]] || fail "a setting must read NAME=VALUE: $kv"
done
for kv in "${ints[@]}"; do [[ "${kv#*=}" =~ ^-?[0-9]+$ ]] || fail "--int needs a whole number: $kv"; done
for kv in "${envs[@]}"; do [[ "$kv" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] || fail "--env must read NAME=VALUE: $kv"; done

# --- one run at a time --------------------------------------------------------
# Two runs on one machine spoil each other's figures (one's load is the
# other's noise), so a run waits for another to finish, up to 30 minutes.
exec 9>>/tmp/tafelton-e2e.lock
if ! flock -n 9; then
  echo "run.sh: another harness run is measuring on this machine; waiting for it (at most 30 min)" >&2
  flock -w 1800 9 || fail "another harness run still held /tmp/tafelton-e2e.lock after 30 min"
fi

# --- a private place, ended on every way out --------------------------------
D=$(mktemp -d /tmp/tafelton-e2e.XXXXXX)
pids=()
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  # The measuring program ends its own children; ids it wrote are ended here
  # too, in case it was itself killed.
  if [ -n "${onair_pid:-}" ]; then kill "$onair_pid" 2>/dev/null || true; wait "$onair_pid" 2>/dev/null || true; fi
  if [ -s "$D/children" ]; then
    while read -r id; do
      case "$id" in
        -*) kill -CONT -- "$id" 2>/dev/null || true; kill -KILL -- "$id" 2>/dev/null || true ;;
        *) kill -KILL "$id" 2>/dev/null || true ;;
      esac
    done < "$D/children"
  fi
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  [ -z "${trace_kb:-}" ] || trace_off
  # A bus daemon that is killed leaves its socket behind.
  [ -z "${own_system_bus:-}" ] || rm -f "$system_bus"
  rm -rf "$D"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

mkdir -p "$D/run" "$D/config" "$D/data"
chmod 700 "$D/run"
export XDG_RUNTIME_DIR=$D/run XDG_CONFIG_HOME=$D/config XDG_DATA_HOME=$D/data
export PULSE_SERVER=unix:$D/run/pulse.sock
unset PULSE_SINK PULSE_SOURCE

# RealtimeKit as a desktop has it, before the sound server, which asks it too
# when it may not raise its own priority. A machine with a system bus of its
# own keeps it, with its own polkit and RealtimeKit (started on demand there).
# A container has none: the run starts Debian's system bus, polkit and
# rtkit-daemon. Having no logind session either, polkit (which grants
# RealtimeKit's actions to a user of the active session) gets a rule that
# counts every user as one; the rule lives in a mount namespace of polkitd's
# own, so the system's polkit folders stay as they are.
system_bus=/run/dbus/system_bus_socket
on_system_bus() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" \
    2>/dev/null | grep -q 'boolean true'
}
kit_property() {
  dbus-send --system --print-reply --reply-timeout=5000 --dest=org.freedesktop.RealtimeKit1 \
    /org/freedesktop/RealtimeKit1 org.freedesktop.DBus.Properties.Get string:org.freedesktop.RealtimeKit1 "string:$1" \
    2>/dev/null | sed -n 's/.*variant *[a-z0-9]* \(-\?[0-9]*\).*/\1/p'
}
if [ $rtkit -eq 1 ]; then
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$system_bus
  if on_system_bus org.freedesktop.DBus; then
    echo "RealtimeKit: the system bus at $system_bus answers; its own polkit and RealtimeKit decide" >&2
  else
    rm -f "$system_bus"  # a dead bus's socket: nothing answered on it
    own_system_bus=1
    # Debian's own system bus, with its stock configuration.
    dbus-daemon --system --nofork --nopidfile >"$D/system-bus.log" 2>&1 9>&- &
    pids+=($!)
    wait_for 10 on_system_bus org.freedesktop.DBus \
      || fail "the system bus did not come up within 10 s ($(tail -n 2 "$D/system-bus.log" | tr '\n' ' '))"
    mkdir -m 700 "$D/polkit-rules"
    cat >"$D/polkit-rules/50-tafelton-e2e.rules" <<'RULES'
// Every user counts as the active desktop session's: RealtimeKit may serve it.
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") === 0)
        return polkit.Result.YES;
});
RULES
    chown -R polkitd "$D/polkit-rules" 2>/dev/null || chmod 755 "$D/polkit-rules"
    unshare --mount --propagation private sh -c 'mount --bind "$1" /etc/polkit-1/rules.d && exec "$2" --no-debug' \
      sh "$D/polkit-rules" "$polkit_daemon" >"$D/polkit.log" 2>&1 9>&- &
    pids+=($!)
    wait_for 10 on_system_bus org.freedesktop.PolicyKit1 \
      || fail "polkit did not come up within 10 s ($(tail -n 2 "$D/polkit.log" | tr '\n' ' '))"
    # In the foreground, its log kept beside the run's. The log goes to a
    # pipe: it sets its own file size limit to 0, so a file would kill it.
    "$rtkit_daemon" --stderr 2> >(cat >"$D/rtkit.log") 9>&- &
    pids+=($!)
    wait_for 10 on_system_bus org.freedesktop.RealtimeKit1 \
      || fail "rtkit-daemon did not come up within 10 s ($(tail -n 2 "$D/rtkit.log" | tr '\n' ' '))"
  fi
  kit_priority=$(kit_property MaxRealtimePriority)
  [ -n "$kit_priority" ] || fail "RealtimeKit does not answer on the system bus"
  echo "RealtimeKit: MaxRealtimePriority $kit_priority, RTTimeUSecMax $(kit_property RTTimeUSecMax) us"
fi

# The sound server: one null sink as the virtual sound card. The server runs
# with the priority it gets by itself, as on a desktop.
if [ $pipewire -eq 1 ]; then
  # PipeWire as a desktop runs it: the daemon, its session manager and its
  # PulseAudio layer, on a session bus of their own. On a virtual machine
  # PipeWire raises its smallest period; the copies of its settings leave
  # those blocks out, so that it behaves as on a desktop PC (--vm-periods
  # sets the same floor whether or not PipeWire tells a virtual machine).
  mkdir -p "$D/config/pipewire/pipewire.conf.d"
  for f in pipewire.conf pipewire-pulse.conf; do
    "$py" - "/usr/share/pipewire/$f" >"$D/config/pipewire/$f" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
while True:
    m = re.search(r'vm\.overrides\s*=\s*\{', text)
    if not m:
        break
    depth, i = 1, m.end()
    while depth:
        depth += {'{': 1, '}': -1}.get(text[i], 0)
        i += 1
    text = text[:m.start()] + text[i:]
sys.stdout.write(text)
PY
  done
  cat >"$D/config/pipewire/pipewire.conf.d/vsink.conf" <<'CONF'
context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink node.name = vsink
  media.class = Audio/Sink audio.position = [ FL FR ] audio.rate = 48000 object.linger = true } }
  { factory = adapter args = { factory.name = support.null-audio-sink node.name = cuesink
  media.class = Audio/Sink audio.position = [ FL FR ] audio.rate = 48000 object.linger = true } } ]
CONF
  if [ $vm_periods -eq 1 ]; then
    echo 'context.properties = { default.clock.min-quantum = 1024 }' >"$D/config/pipewire/pipewire.conf.d/vm.conf"
    mkdir -p "$D/config/pipewire/pipewire-pulse.conf.d"
    echo 'pulse.properties = { pulse.min.quantum = 1024/48000 }' >"$D/config/pipewire/pipewire-pulse.conf.d/vm.conf"
  fi
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$D/run/bus" >"$D/dbus.out" 2>&1 9>&- &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$D/run/bus"
  wait_for 10 test -S "$D/run/bus" || fail "the private session bus did not come up within 10 s"
  export PULSE_SERVER=unix:$D/run/pulse/native
  for daemon in pipewire wireplumber pipewire-pulse; do
    "$daemon" >"$D/$daemon.out" 2>&1 9>&- &
    pids+=($!)
    [ "$daemon" = pipewire ] && wait_for 10 test -S "$D/run/pipewire-0"
  done
  wait_for 10 pactl info || fail "the private PipeWire session did not come up within 10 s ($(tail -n 2 "$D"/pipewire*.out | tr '\n' ' '))"
  wait_for 10 sh -c 'pactl list short sinks | grep -q vsink' || fail "PipeWire's null sink did not appear"
  pactl set-default-sink vsink
  : >"$D/pulse.log"
else
pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --log-level=info \
  --log-target=file:"$D/pulse.log" \
  --load="module-native-protocol-unix socket=$D/run/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=vsink rate=44100 channels=2" \
  --load="module-null-sink sink_name=cuesink rate=44100 channels=2" >"$D/pulse.out" 2>&1 9>&- &
pids+=($!)
wait_for 10 pactl info || fail "the private sound server did not come up within 10 s ($(tail -n 2 "$D/pulse.out" "$D/pulse.log" 2>/dev/null | tr '\n' ' '))"
fi
echo "sound server: $(pactl info | sed -n 's/^Server Name: //p')"
# Keep-alive reader: an idle null sink works in 2-second blocks, and a new
# stream could stall that long.
parec --device=vsink.monitor --latency-msec="${monitor_ms:-10}" --raw >/dev/null 2>&1 9>&- &
pids+=($!)
if [ $prelisten -eq 1 ]; then
  # The main output stays on the default sink; the pre-listen sink is kept
  # ticking as the main one is.
  pactl set-default-sink vsink
  parec --device=cuesink.monitor --latency-msec="${monitor_ms:-10}" --raw >/dev/null 2>&1 9>&- &
  pids+=($!)
  ints+=(prelisten=1)
  strs+=(prelistendevice=server:cuesink)
fi
sleep 2.5

if [ $paplay -eq 0 ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$D/display" >"$D/xvfb.log" 2>&1 9>&- &
  pids+=($!)
  wait_for 10 test -s "$D/display" || fail "the private X server did not come up within 10 s"
  export DISPLAY=:$(head -n 1 "$D/display")
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb

  # Settings: English, plus whatever the run asks for.
  conf="$D/config/Dravonel Software/tafelton2.conf"
  mkdir -p "$(dirname "$conf")"
  {
    echo "[integer]"
    for kv in "${ints[@]}"; do echo "$kv"; done
    echo "[string]"
    echo "sprachid=en"
    for kv in "${strs[@]}"; do [ "${kv%%=*}" = sprachid ] || echo "$kv"; done
  } >"$conf"
  # An empty favourites list: without a file the first start tells the user
  # so in a message box, which would take the plays' key presses.
  mkdir -p "$D/data/Dravonel Software/Tafelton"
  : >"$D/data/Dravonel Software/Tafelton/fav.sav"
fi

"$py" "$here/onair.py" tone "$D/tone.wav"
"$py" "$here/onair.py" tone "$D/tone6.wav" 6
# The cart: the 1-s tone on slot 1, the 6-s tone on slot 2, each played once.
printf '1\r\nTone\r\n%s\r\n1000\r\n1\r\n2\r\nLong\r\n%s\r\n6000\r\n1\r\n' "$D/tone.wav" "$D/tone6.wav" \
  >"$D/test.cart"
if [ $prelisten -eq 1 ]; then
  # Slot 3: half an hour of a quiet sine (-20 dBFS) to pre-listen; were it to
  # reach the main sink, every play would find the sink already sounding.
  sox -n -r 44100 -c 2 -b 16 "$D/cue.flac" synth 1800 sine 330 vol 0.1
  printf '3\r\nCue\r\n%s\r\n1800000\r\n1\r\n' "$D/cue.flac" >>"$D/test.cart"
fi

args=(--plays "$plays" "--load=$loadargs" --tone "$D/tone.wav" --long-tone "$D/tone6.wav" --workdir "$D"
      --pid-file "$D/children")
[ $mixed -eq 1 ] && args+=(--long-share 0.5)
[ $prelisten -eq 1 ] && [ $paplay -eq 0 ] && args+=(--prelisten-slot 3 --prelisten-sink cuesink)
[ $stops -eq 1 ] && args+=(--long-share 0.5 --stop-share 0.5)
[ $reference -eq 1 ] && args+=(--reference)
[ -n "$monitor_ms" ] && args+=(--record-latency "$monitor_ms")
[ $stress -eq 1 ] && args+=(--stress)
[ $interleave -eq 1 ] && args+=(--interleave)
if [ -n "$keep" ]; then
  keep=$(mkdir -p "$keep" && cd "$keep" && pwd) || fail "cannot make $keep"
  args+=(--keep "$keep")
fi
[ -n "$seed" ] && args+=(--seed "$seed")
# The scheduler's switches and wake-ups, and the timer tick that shows a busy
# CPU is running at all, on the clock the program's stamps use.
tracefs=/sys/kernel/tracing
trace_off() {
  echo 0 > "$tracefs/tracing_on"
  echo 0 > "$tracefs/events/enable"
  [ -z "${trace_kb:-}" ] || echo "$trace_kb" > "$tracefs/buffer_size_kb"
  trace_kb=
}
if [ $cputrace -eq 1 ]; then
  echo 0 > "$tracefs/tracing_on"
  # "7 (expanded: 1408)" until first used: 1408 is the size it would take.
  trace_kb=$(cat "$tracefs/buffer_size_kb")
  [[ $trace_kb =~ expanded:\ ([0-9]+) ]] && trace_kb=${BASH_REMATCH[1]}
  trace_kb=${trace_kb%% *}
  echo mono > "$tracefs/trace_clock"
  # Kept in the kernel's buffer and read once at the end: a reader during
  # the run would wake at each event and put its own load on the CPUs.
  # About 0.6 MB per CPU per play under the heavy load.
  echo $(( 20000 + ${plays:-60} * 800 )) > "$tracefs/buffer_size_kb" ||
    fail "--cpu-trace: the kernel would not give the trace buffer"
  echo > "$tracefs/trace"
  echo 0 > "$tracefs/events/enable"
  for e in sched/sched_switch sched/sched_wakeup sched/sched_migrate_task irq_vectors/local_timer_entry; do
    echo 1 > "$tracefs/events/$e/enable" || fail "--cpu-trace: no trace event $e"
  done
  echo 1 > "$tracefs/tracing_on"
fi
echo "uptime before the run: $(uptime)"
if [ $paplay -eq 1 ]; then
  "$py" "$here/onair.py" paplay "${args[@]}" 9>&- &
else
  # The program's own record of each play, joined with the gaps heard.
  playlog=$D/plays.jsonl
  if [ -n "$as_user" ]; then
    # The user reaches the sound server's socket and the files of the run
    # through folders it may pass but not list; its own folders are its own.
    chmod 711 "$D" "$D/run"
    mkdir -p "$D/user/run"
    chmod 700 "$D/user/run"
    chown -R "$user_uid:$user_gid" "$D/user" "$D/config" "$D/data"
    playlog=$D/user/plays.jsonl
    envs+=("XDG_RUNTIME_DIR=$D/user/run" "HOME=$D/user")
    if [ $pipewire -eq 1 ]; then
      # PipeWire makes its sockets for its own user only (pipewire-0 not
      # writable by others, pulse/ a private folder); the program finds
      # pipewire-0 by the run's folder, not by its own XDG_RUNTIME_DIR.
      chmod 711 "$D/run/pulse"
      chmod 666 "$D/run/pipewire-0"
      envs+=("PIPEWIRE_RUNTIME_DIR=$D/run")
    fi
    args+=(--as-user "$user_uid" "$user_gid")
  fi
  envs+=("TAFELTON_PLAY_LOG=$playlog")
  args+=(--play-log "$playlog")
  for kv in "${envs[@]}"; do args+=(--env "$kv"); done
  for a in "${pargs[@]}"; do args+=("--arg=$a"); done
  "$py" "$here/onair.py" program "${args[@]}" --binary "$binary" --cart "$D/test.cart" 9>&- &
fi
onair_pid=$!
rc=0
wait "$onair_pid" || rc=$?
onair_pid=
echo "uptime after the run: $(uptime)"
if [ $cputrace -eq 1 ]; then
  echo 0 > "$tracefs/tracing_on"
  cat "$tracefs/trace" > "$D/cpu.trace"
  lost=$(sed -n 's/^# entries-in-buffer\/entries-written: \([0-9]*\)\/\([0-9]*\).*/\2 - \1/p' "$D/cpu.trace")
  [ -z "$lost" ] || [ $(( lost )) -eq 0 ] ||
    echo "run.sh: the trace buffer overflowed; its first $(( lost )) events are lost" >&2
  trace_off
  plays_json=
  if [ -n "$keep" ]; then
    cp "$D/cpu.trace" "$keep/cpu.trace"
    [ ! -f "$keep/plays.json" ] || plays_json=$keep/plays.json
  fi
  echo
  "$py" "$here/cpustalls.py" "$D/cpu.trace" $plays_json || echo "run.sh: cpustalls.py failed" >&2
fi
if [ -n "$keep" ]; then
  cp "$D/pulse.log" "$keep/pulse.log"
  [ -f "$D/program.log" ] && cp "$D/program.log" "$keep/program.log"
  [ $paplay -eq 1 ] || cp "$conf" "$keep/settings.conf"
  [ -z "${playlog:-}" ] || [ ! -f "$playlog" ] || cp "$playlog" "$keep/plays.jsonl"
  for f in rtkit.log polkit.log system-bus.log pipewire.out wireplumber.out pipewire-pulse.out; do
    [ ! -f "$D/$f" ] || cp "$D/$f" "$keep/$f"
  done
fi
streams=$(grep -c "Created input" "$D/pulse.log" || true)
echo "The sound server logged $streams playback streams in all (start-up included)."
if [ $paplay -eq 0 ] && [ $rc -ne 0 ] && [ -s "$D/program.log" ]; then
  echo "run.sh: the program's output ends:" >&2; tail -n 10 "$D/program.log" >&2
fi
exit $rc
