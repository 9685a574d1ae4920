#!/usr/bin/env bash
# The configuration service's packages under a real systemd as PID 1: a Debian root made with
# debootstrap (cached outside the checkout), copied and booted with systemd-nspawn --boot on a
# network of its own. Inside, a oneshot unit installs a lower version of the package, upgrades
# to this one with unattended-upgrade from a signed repository made by scripts/publish and
# served over loopback HTTP, refuses a tampered repository and one signed by another key, checks
# the socket, the sessions, the sandbox and the record across restarts and the upgrade, purges,
# and powers the container off. Needs root (else skipped, status 77).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
suite=bookworm
cache="${KIOSKADMIN_DEBOOTSTRAP_CACHE:-/var/cache/kioskadmin/debootstrap-$suite}"
mirror="${KIOSKADMIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
# What the service's package needs besides the base system, and what the checks use (python3
# serves the repository, unattended-upgrades comes with it).
include=systemd,systemd-sysv,dbus,libsodium23,libsqlite3-0,libcpp-httplib0.11,curl,unattended-upgrades
# shellcheck source=packaging/test-helpers.sh
. "$top/packaging/test-helpers.sh"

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
  [ -d "$work/gnupg" ] && GNUPGHOME="$work/gnupg" gpgconf --kill all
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

echo "== The repository: this version, published and signed with a key made for the test"
export GNUPGHOME="$work/gnupg"
mkdir -m 0700 "$GNUPGHOME"
new_key() { # name → fingerprint of a new signing key without a passphrase
  gpg --batch --quiet --passphrase '' --quick-gen-key "$1 <$1@kioskadmin.invalid>" ed25519 sign never 2>/dev/null
  gpg --batch --with-colons --list-secret-keys "$1@kioskadmin.invalid" | awk -F: '$1 == "fpr" { print $10; exit }'
}
key="$(new_key kioskadmin-test)"
"$top/scripts/publish" --key "$key" --url http://127.0.0.1:8080/ --packages "$work/new" \
  --repository "$work/repository" > "$work/publish.log" 2>&1 || fail "publishing: $(cat "$work/publish.log")"
# The same version again is refused.
if "$top/scripts/publish" --key "$key" --packages "$work/new" --repository "$work/repository" \
  > "$work/publish-again.log" 2>&1; then
  fail "publishing $version a second time was not refused"
fi
grep -q "is not above $version" "$work/publish-again.log" || fail "publishing again: $(cat "$work/publish-again.log")"

# Two forged repositories at the same address offer a higher version of the service, which
# leaves a mark: one signed by another key, and the genuine signature over its changed index.
rogue="$work/rogue-deb"
dpkg-deb -R "$work"/new/kioskadmin-config-service_*.deb "$rogue"
sed -i "s/^Version: .*/Version: $version+rogue1/" "$rogue/DEBIAN/control"
echo rogue > "$rogue/usr/share/doc/kioskadmin-config-service/ROGUE"
mkdir -p "$work/rogue-packages"
dpkg-deb -b "$rogue" "$work/rogue-packages/" > /dev/null
mkdir -p "$work/foreign/conf"
cat > "$work/foreign/conf/distributions" <<CONF
Origin: kioskadmin
Label: kioskadmin
Codename: bookworm
Architectures: amd64
Components: main
SignWith: $(new_key intruder)
CONF
reprepro --basedir "$work/foreign" --outdir "$work/foreign/public" includedeb bookworm \
  "$work"/rogue-packages/*.deb > "$work/foreign.log" 2>&1 || fail "the forged repository: $(cat "$work/foreign.log")"
cp -r "$work/foreign/public" "$work/tampered"
rm "$work/tampered/dists/bookworm/Release.gpg"
{
  sed -n '1,/^$/p' "$work/repository/public/dists/bookworm/InRelease"
  cat "$work/tampered/dists/bookworm/Release"
  sed -n '/^-----BEGIN PGP SIGNATURE-----$/,$p' "$work/repository/public/dists/bookworm/InRelease"
} > "$work/tampered/dists/bookworm/InRelease"

echo "== The Debian root ($cache)"
mkdir -p "$(dirname "$cache")"
(
  flock 9
  # A root made with another list of packages is made again.
  if [ ! -d "$cache" ] || [ "$(cat "$cache.include" 2>/dev/null)" != "$include" ]; then
    rm -rf "$cache" "$cache.partial"
    debootstrap --variant=minbase --include="$include" "$suite" "$cache.partial" "$mirror"
    mv "$cache.partial" "$cache"
    echo "$include" > "$cache.include"
  fi
) 9> "$cache.lock"
root="$work/root"
cp -a "$cache" "$root"
# Its network is its own: apt reads only the repository served inside.
: > "$root/etc/apt/sources.list"

# The packages outside /tmp, which the booted system mounts afresh; the checks and the unit
# that runs them at boot and powers the container off.
inside=/var/local/kioskadmin-test
mkdir -p "$root$inside"
cp -r "$work/old" "$root$inside/"
cp -r "$work/repository/public" "$root$inside/repository"
cp -r "$work/foreign/public" "$root$inside/foreign"
cp -r "$work/tampered" "$root$inside/tampered"
install -m 0755 "$top/packaging/container-checks.sh" "$root$inside/checks.sh"
install -m 0644 "$top/packaging/test-helpers.sh" "$root$inside/test-helpers.sh"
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
echo "The service ran under systemd: socket activation, sessions, sandbox, restart, unattended upgrade from the signed repository, forged repositories refused, and purge checked"
