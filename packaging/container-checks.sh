#!/bin/bash
# Run by container-test.sh inside a booted Debian container, as root under systemd: installs a
# lower version of the configuration service's package, upgrades to this one with
# unattended-upgrade from the served repository, refuses forged ones, and checks what only a
# real systemd shows. Prints each step; any failure ends it with status 1.
set -euo pipefail
here=/var/local/kioskadmin-test
units=(kioskadmin-config-service.socket kioskadmin-config-service.service)
state=/var/lib/kioskadmin-config-service
url=http://127.0.0.1:8811
password='mot de passe du conteneur'

# Copied beside this script by container-test.sh.
# shellcheck source=packaging/test-helpers.sh
. "$here/test-helpers.sh"
failure_details() { journalctl -u kioskadmin-config-service --no-pager -n 30; }
step() { echo "== $*"; }
named_ours() {
  find / \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path "$here" \) -prune \
    -o \( -name '*kioskadmin*' -o -name 'kiosk-config-service*' \) -print 2>/dev/null | sort
}
status_of() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
record() { curl -sf "$url/configuration"; }
check_password() { # password → the answer's body, or nothing
  curl -sf -H 'Content-Type: application/json' -d "{\"id\":\"$id\",\"password\":\"$1\"}" \
    "$url/configuration/password/validation" || true
}
token_of() { sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p'; }
# The stored record as a save's body: without `_id`, `nomBorne` set to $1.
save_body() {
  kiosk-config-service --data "$state" --export - |
    sed -e '/^  "_id": /d' -e "s/^  \"nomBorne\": .*/  \"nomBorne\": \"$1\",/"
}
save() { # token, nomBorne → HTTP status
  save_body "$2" > /tmp/body.json
  status_of -X PUT -H 'Content-Type: application/json' ${1:+-H "Authorization: Bearer $1"} \
    --data-binary @/tmp/body.json "$url/configuration/$id"
}
main_pid() { systemctl show -p MainPID --value kioskadmin-config-service; }

# The container's own daily apt runs (unattended-upgrades enables them) would take apt's lock
# in the middle of the checks: these run apt themselves, when they need it.
systemctl stop apt-daily.timer apt-daily-upgrade.timer apt-daily.service apt-daily-upgrade.service

step "The container before"
package_states > /tmp/packages-before
getent passwd | cut -d: -f1 | sort > /tmp/users-before
named_ours > /tmp/named-before

step "Installing the lower version"
dpkg -i "$here"/old/kioskadmin-config-service_*.deb
for unit in "${units[@]}"; do systemctl is-enabled "$unit" | grep -qx enabled || fail "$unit is not enabled"; done
systemctl is-active kioskadmin-config-service.socket | grep -qx active || fail "the socket unit is not active"
wait_for 20 "the service answering through its socket" record
id="$(kiosk-config-service --data "$state" --export - | sed -n 's/^  "_id": "\(.*\)",$/\1/p')"
[ -n "$id" ] || fail "no record identifier"

step "The first password needs the setup code, which only root and the service's user read"
[ "$(stat -c '%U %a' "$state/setup-code")" = "kioskadmin-config 600" ] ||
  fail "the setup code is not the service user's alone: $(stat -c '%U %a' "$state/setup-code")"
create_without_code() {
  status_of -H 'Content-Type: application/json' -d "{\"id\":\"$id\",\"password\":\"$password\"}" "$url/configuration/password"
}
[ "$(create_without_code)" = 428 ] || fail "a password was created without the setup code"
code="$(kiosk-config-service --data "$state" --setup-code | tail -n 1)"

step "Saves need the session the password opened"
token="$(curl -sf -H 'Content-Type: application/json' \
  -d "{\"id\":\"$id\",\"password\":\"$password\",\"setupCode\":\"$code\"}" "$url/configuration/password" | token_of)"
[ -n "$token" ] || fail "creating the password answered no session token"
[ "$(save '' 'Sans session')" = 401 ] || fail "a save without a session was not refused with 401"
[ "$(save "$token" 'Borne du conteneur')" = 200 ] || fail "a save within the session was refused"
record | grep -q '"nomBorne":"Borne du conteneur"' || fail "the saved record is not served"

step "The kiosk's update source and unattended upgrades, as docs/fleet.md sets them up"
# The folder scripts/publish made, served over loopback HTTP; forged ones take its place later.
ln -s "$here/repository" "$here/served"
# The link is followed at each request (not once, as a working folder would be).
python3 -m http.server --bind 127.0.0.1 --directory "$here/served" 8080 > /tmp/http.log 2>&1 &
server=$!
install -m 0644 "$here/repository/kioskadmin-archive-keyring.gpg" /usr/share/keyrings/
install -m 0644 "$here/repository/kioskadmin.sources" /etc/apt/sources.list.d/
install -m 0644 "$here/repository/52kioskadmin-unattended-upgrades" /etc/apt/apt.conf.d/
wait_for 20 "the repository being served" curl -sf http://127.0.0.1:8080/dists/bookworm/InRelease
updates() { # apt-get update's output in /tmp/update.log; its status says nothing of refused indexes
  apt-get update > /tmp/update.log 2>&1 || true
  cat /tmp/update.log
}
updates
grep -q '^Get:.*127.0.0.1:8080 bookworm InRelease' /tmp/update.log || fail "apt did not read the repository"
if grep -Eq '^(W|E|Err):' /tmp/update.log; then fail "apt complained of the repository"; fi
new_version="$(apt-cache policy kioskadmin-config-service | sed -n 's/^  Candidate: //p')"
dpkg --compare-versions "$new_version" gt "$(dpkg-query -W -f '${Version}' kioskadmin-config-service)" ||
  fail "the repository offers no higher version ($new_version)"

step "unattended-upgrade, with a client asking the service all along"
old_pid="$(main_pid)"
rm -f /tmp/polls /tmp/stop-polling
(
  while [ ! -e /tmp/stop-polling ]; do
    code="$(curl -s -o /dev/null -m 20 -w '%{http_code}' "$url/configuration")" && result=0 || result=$?
    echo "$result $code" >> /tmp/polls
    sleep 0.02
  done
) &
poller=$!
wait_for 20 "the client's first answer" test -s /tmp/polls
unattended-upgrade -v > /tmp/unattended.log 2>&1 || { cat /tmp/unattended.log; fail "unattended-upgrade failed"; }
touch /tmp/stop-polling
wait "$poller"
cat /tmp/unattended.log
[ "$(dpkg-query -W -f '${Version}' kioskadmin-config-service)" = "$new_version" ] || fail "unattended-upgrade did not upgrade the service"
[ "$(main_pid)" != "$old_pid" ] || fail "the upgrade did not restart the service"
echo "the client asked $(wc -l < /tmp/polls) times during the upgrade; answers: $(sort /tmp/polls | uniq -c | tr -s ' \n' ' ')"
[ "$(grep -cvx '0 200' /tmp/polls)" = 0 ] || fail "the service failed a request during the upgrade: $(grep -vx '0 200' /tmp/polls | sort | uniq -c)"

step "The upgrade keeps the record, the password, the history and the session"
wait_for 20 "the service answering after the upgrade" record
record | grep -q '"nomBorne":"Borne du conteneur"' || fail "the upgrade lost the record"
[ -n "$(check_password "$password" | token_of)" ] || fail "the upgrade lost the password"
kiosk-config-service --data "$state" --history | grep -q nomBorne || fail "the upgrade lost the history"
[ "$(save "$token" 'Après la mise à jour')" = 200 ] || fail "the session did not outlive the upgrade"
kiosk-config-service --version | grep -qxF "kiosk-config-service ${new_version}" || fail "--version says $(kiosk-config-service --version)"

step "Forged repositories are refused and nothing is installed from them"
for forged in tampered foreign; do
  ln -sfn "$here/$forged" "$here/served"
  # Changed files are newer: otherwise the server answers apt's If-Modified-Since with 304.
  find "$here/$forged" -type f -exec touch -d "@$(($(date +%s) + 60))" {} +
  updates
  grep -Eq 'BADSIG|NO_PUBKEY|signatures were invalid|not signed' /tmp/update.log ||
    fail "apt took the $forged repository's index"
  apt-cache policy kioskadmin-config-service | grep -q 'rogue' && fail "apt offers the $forged repository's version"
  unattended-upgrade -v || fail "unattended-upgrade failed with the $forged repository"
  [ "$(dpkg-query -W -f '${Version}' kioskadmin-config-service)" = "$new_version" ] ||
    fail "a version from the $forged repository was installed"
  [ ! -e /usr/share/doc/kioskadmin-config-service/ROGUE ] || fail "a file from the $forged repository was installed"
done
kill "$server"
rm -f /etc/apt/sources.list.d/kioskadmin.sources /usr/share/keyrings/kioskadmin-archive-keyring.gpg \
  /etc/apt/apt.conf.d/52kioskadmin-unattended-upgrades /var/lib/apt/lists/127.0.0.1:8080_*
apt-get clean

step "systemd-analyze security"
systemd-analyze security --no-pager kioskadmin-config-service.service | tail -n 1 | tee /tmp/exposure
exposure="$(sed -n 's/.*exposure level for .*: \([0-9.]*\) .*/\1/p' /tmp/exposure)"
# The unit's figure when this test was written: a weaker sandbox shows here.
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 0.4) }' || fail "exposure $exposure is above the unit's 0.4"

step "The sandbox at work"
pid="$(main_pid)"
[ "$pid" -gt 0 ] || fail "no main process"
# Its own network namespace, holding nothing but a loopback of its own.
[ "$(readlink "/proc/$pid/ns/net")" != "$(readlink /proc/1/ns/net)" ] || fail "the service shares the network"
[ "$(grep -c ':' "/proc/$pid/net/dev")" = 1 ] || fail "the service sees interfaces: $(cat "/proc/$pid/net/dev")"
grep -q ' lo:' "/proc/$pid/net/dev" || fail "the service has no loopback of its own"
if nsenter -t "$pid" -n curl -s -m 2 -o /dev/null "$url/configuration"; then
  fail "the service's namespace reaches the socket's address"
fi
# What it serves is the socket systemd listens on: 127.0.0.1:8811 (0x226B), listening, in the
# container's own network.
inode="$(readlink "/proc/$pid/fd/3" | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')"
[ -n "$inode" ] || fail "the service holds no socket as its first handed descriptor"
awk -v inode="$inode" '$2 == "0100007F:226B" && $4 == "0A" && $10 == inode { found = 1 } END { exit !found }' \
  /proc/net/tcp || fail "the service's socket is not systemd's listening 127.0.0.1:8811"
# Nothing but its state folder (and its private /tmp) is writable from its mounts.
for path in /etc/kioskadmin-probe /usr/kioskadmin-probe /var/lib/kioskadmin-probe /var/log/kioskadmin-probe \
  /root/kioskadmin-probe; do
  if nsenter -t "$pid" -m touch "$path" 2>/dev/null; then
    rm -f "$path"
    fail "$path is writable from the service's mounts"
  fi
done
nsenter -t "$pid" -m touch "$state/probe" || fail "the state folder is not writable from the service's mounts"
rm -f "$state/probe"
grep -q '^Uid:.*\b'"$(id -u kioskadmin-config)"'\b' "/proc/$pid/status" || fail "the service does not run as its user"
grep -q '^CapEff:.*0000000000000000' "/proc/$pid/status" || fail "the service has capabilities"

step "While the service is stopped, its socket keeps the port"
systemctl stop kioskadmin-config-service.service
systemctl is-active kioskadmin-config-service.socket | grep -qx active || fail "stopping the service stopped the socket"
if runuser -u nobody -- timeout 5 kiosk-config-service --port 8811 --data /tmp/intruder > /tmp/intruder.out 2>&1; then
  fail "another program listened on 8811"
fi
grep -q 'already in use' /tmp/intruder.out || fail "the intruder failed otherwise: $(cat /tmp/intruder.out)"
wait_for 20 "the socket starting the service again on a request" record
systemctl is-active kioskadmin-config-service.service | grep -qx active || fail "the request did not start the service"

step "A restart keeps the record"
systemctl restart kioskadmin-config-service.service
wait_for 20 "the service answering after the restart" record
record | grep -q '"nomBorne":"Après la mise à jour"' || fail "the restart lost the record"

step "The one-shot password reset"
kiosk-config-service --data "$state" --reset-password
record | grep -q '"firstConnection":true' || fail "the reset did not bring the first connection back"
record | grep -q '"nomBorne":"Après la mise à jour"' || fail "the reset lost the configuration"
[ "$(save "$token" 'Après le reset')" = 401 ] || fail "the reset left the session open"
[ "$(create_without_code)" = 428 ] || fail "after the reset a password was created without the new setup code"
[ -z "$(find "$state" -user root)" ] || fail "the reset left files of root's in $state: $(find "$state" -user root)"

step "Purging"
dpkg --purge kioskadmin-config-service
[ ! -e "$state" ] || fail "$state is left"
for unit in "${units[@]}"; do
  if systemctl is-active --quiet "$unit"; then fail "$unit is still active"; fi
done
diff /tmp/packages-before <(package_states) || fail "the packages differ from before"
diff /tmp/named-before <(named_ours) || fail "files named after kioskadmin are left"
# Debian keeps system users: locked and expired.
getent passwd kioskadmin-config > /dev/null || fail "the purge removed the system user"
[[ "$(getent shadow kioskadmin-config | cut -d: -f2)" == '!'* ]] || fail "the kept user is not locked"
diff /tmp/users-before <(getent passwd | cut -d: -f1 | grep -vx kioskadmin-config | sort) ||
  fail "users other than the kept one differ from before"
echo "PASSED"
