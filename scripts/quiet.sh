# Sourced by the set-up scripts: runs a step with its output in a log file, and
# shows that log's last lines, and where it is, only when the step fails.

# The path of the log NAME under build/logs/, made ready for appending.
quiet_log() {
  mkdir -p build/logs
  echo "build/logs/$1.log"
}

# quiet_step LOG LABEL COMMAND...: runs COMMAND with all its output appended to
# LOG; on failure tells the user which step failed and where to read more, and
# exits with the command's status.
quiet_step() {
  local log=$1 label=$2
  shift 2
  echo "== $(date '+%F %T') $label: $*" >>"$log"
  local status=0
  "$@" >>"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    quiet_fail "$log" "$label failed (exit status $status)"
    exit "$status"
  fi
}

# quiet_fail LOG MESSAGE: the message, the log's path and its last lines.
quiet_fail() {
  echo "$2. The whole log: $1; its last lines:" >&2
  tail -n 25 "$1" | sed 's/^/  /' >&2
}
