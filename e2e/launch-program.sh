#!/bin/sh
# Started by WebKitWebDriver in place of the program: runs it and records its exit status,
# which the driver itself never reports.
"$KIOSKADMIN_BINARY" "$@" &
child=$!
echo $child > "$KIOSKADMIN_STATUS_FILE.pid"
trap 'kill -TERM $child 2>/dev/null' TERM INT
wait $child
status=$?
# A trapped signal interrupts the first wait; wait again for the real status.
kill -0 $child 2>/dev/null && { wait $child; status=$?; }
echo $status > "$KIOSKADMIN_STATUS_FILE"
exit $status
