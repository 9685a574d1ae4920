# shellcheck shell=bash
# Helpers sourced by the packaging tests; container-test.sh copies this file beside
# container-checks.sh into the container, which sources it from there.

# Ends the test as skipped: CTest's SKIP_RETURN_CODE.
skip() {
  echo "SKIPPED: $*"
  exit 77
}

# Ends the test as failed. A script that defines failure_details has it print what explains the
# failure (a log) after the message.
fail() {
  echo "FAILED: $*" >&2
  if declare -F failure_details > /dev/null; then failure_details || true; fi
  exit 1
}

wait_for() { # seconds, description, command...
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "$what did not happen within $seconds s"
}

# Every package dpkg knows, with its state, one a line: compared before and after.
package_states() { dpkg-query -W -f '${Package}:${Architecture} ${Status}\n' | sort; }
