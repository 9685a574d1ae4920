#!/usr/bin/env bash
# The configuration service's packages under a real systemd as PID 1: a Debian root made with
# debootstrap (cached outside the checkout), copied and booted with systemd-nspawn --boot on a
# network of its own. Inside, a oneshot unit installs a lower version of the package, upgrades
# to this one, checks the socket, the sessions, the sandbox and the record across restarts and
# the upgrade, purges, and powers the container off. Needs root (else skipped, status 77).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
suite=bookworm
cache="${KIOSKADMIN_DEBOOTSTRAP_CACHE:-/var/cache/kioskadmin/debootstrap-$suite}"
mirror="${KIOSKADMIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
# What the service's package needs besides the base system, and what the checks use.
include=systemd,systemd-sysv,dbus,libsodium23,libsqlite3-0,libcpp-httplib0.11,curl

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || skip "booting a container needs root"
command -v systemd-nspawn >/dev/null || skip "needs systemd-nspawn (systemd-container)"
command -v debootstrap >/dev/null || skip "needs debootstrap"

work="$(mktemp -d /var/tmp/kioskadmin-container-test.XXXXXX)"
# systemd-nspawn leaves its run-time folder behind; it goes if it was not there before.
nspawn_run=/run/systemd/nspawn
nspawn_run_before=false
[ -e "$nspawn_run" ] && nspawn_run_before=true
cleanup() {
  local status=$?
  rm -rf "$work"
  $nspawn_run_before || rm -rf "$nspawn_run"
  exit "$status"
}
trap cleanup EXIT

echo "== Building the packages: this version, and a lower one from the same tree"
version="$(sed -n 's/^project(kioskadmin VERSION \([^ )]*\).*/\1/p' "$top/CMakeLists.txt")"
KIOSKADMIN_PACKAGE_OUT="$work/new" "$top/scripts/package" > "$work/package-new.log" 2>&1 ||
  fail "building the packages: $(tail -n 20 "$work/package-new.log")"
KIOSKADMIN_PACKAGE_OUT="$work/old" KIOSKADMIN_PACKAGE_VERSION="$version~older1" "$top/scripts/package" \
  > "$work/package-old.log" 2>&1 || fail "building the lower version: $(tail -n 20 "$work/package-old.log")"

echo "== The Debian root ($cache)"
mkdir -p "$(dirname "$cache")"
(
  flock 9
  if [ ! -d "$cache" ]; then
    rm -rf "$cache.partial"
    debootstrap --variant=minbase --include="$include" "$suite" "$cache.partial" "$mirror"
    mv "$cache.partial" "$cache"
  fi
) 9> "$cache.lock"
root="$work/root"
cp -a "$cache" "$root"

# The packages outside /tmp, which the booted system mounts afresh; the checks and the unit
# that runs them at boot and powers the container off.
inside=/var/local/kioskadmin-test
mkdir -p "$root$inside"
cp -r "$work/new" "$work/old" "$root$inside/"
install -m 0755 "$top/packaging/container-checks.sh" "$root$inside/checks.sh"
cat > "$root/etc/systemd/system/kioskadmin-container-checks.service" <<UNIT
[Unit]
Description=kioskadmin package checks
After=multi-user.target

[Service]
Type=oneshot
ExecStart=/bin/sh -c '$inside/checks.sh > $inside/checks.log 2>&1; echo \$? > $inside/status'
ExecStartPost=/bin/systemctl --no-block poweroff

[Install]
WantedBy=multi-user.target
UNIT
ln -s /etc/systemd/system/kioskadmin-container-checks.service \
  "$root/etc/systemd/system/multi-user.target.wants/kioskadmin-container-checks.service"

echo "== Booting the container"
timeout 900 systemd-nspawn --boot --register=no --keep-unit --private-network --quiet \
  --directory="$root" --machine=kioskadmin-test > "$work/boot.log" 2>&1 || true
[ -f "$root$inside/checks.log" ] && cat "$root$inside/checks.log"
[ -f "$root$inside/status" ] || fail "the checks did not run: $(tail -n 30 "$work/boot.log")"
[ "$(cat "$root$inside/status")" = 0 ] || fail "the checks inside the container failed (above)"
echo "The service ran under systemd: socket activation, sessions, sandbox, restart, upgrade and purge checked"
