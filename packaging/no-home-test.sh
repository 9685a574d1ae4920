#!/bin/sh
# Without HOME (nor XDG_DATA_HOME) the program and its launcher refuse to start, with status 101
# and a message, instead of keeping the pictures under /tmp where every user can write.
#   no-home-test.sh <program> <launcher>
set -u
program=$1
launcher=$2
status=0
for what in program launcher; do
  if [ "$what" = program ]; then set -- "$program"; else set -- sh "$launcher"; fi
  err=$(env -i PATH=/usr/bin:/bin "$@" 2>&1 >/dev/null </dev/null)
  code=$?
  case "$err" in
    *"HOME is not set"*) ;;
    *) echo "FAIL: the $what without HOME said: $err"; status=1 ;;
  esac
  if [ "$code" -ne 101 ]; then echo "FAIL: the $what without HOME ended with $code, not 101"; status=1; fi
  [ "$status" -eq 0 ] && echo "ok: the $what without HOME: $err"
done
exit "$status"
