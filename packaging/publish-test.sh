#!/usr/bin/env bash
# scripts/publish and scripts/release-check on small stand-in packages, with a key made for the
# test: the repository is signed and apt (in a private root of its own) takes it and offers the
# version; apt refuses it once its index is tampered with; the same version again, a version
# without its CHANGELOG.md section and a folder mixing versions are refused.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
version="$(sed -n 's/^project(kioskadmin VERSION \([^ )]*\).*/\1/p' "$top/CMakeLists.txt")"
work="$(mktemp -d)"
export GNUPGHOME="$work/gnupg"
cleanup() {
  [ -d "$GNUPGHOME" ] && gpgconf --kill all
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=packaging/test-helpers.sh
. "$top/packaging/test-helpers.sh"
for tool in reprepro gpg gpgv apt-get; do
  command -v "$tool" > /dev/null || fail "needs $tool (scripts/install-deps)"
done

mkdir -m 0700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'kioskadmin test <test@kioskadmin.invalid>' ed25519 sign never
key="$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')"

stand_in() { # folder, package, version: a .deb of nothing
  local tree="$work/tree-$2-$3"
  mkdir -p "$tree/DEBIAN" "$1"
  printf 'Package: %s\nVersion: %s\nSection: misc\nPriority: optional\nArchitecture: all\nMaintainer: test <test@kioskadmin.invalid>\nDescription: stand-in\n' \
    "$2" "$3" > "$tree/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$tree" "$1/$2_$3_all.deb" > /dev/null
}
publish() { "$top/scripts/publish" --key "$key" --repository "$work/repository" --url "file:$work/repository/public" "$@"; }
refused() { # what the refusal says, then publish's options
  local expected=$1
  shift
  if publish "$@" > "$work/refused.log" 2>&1; then fail "published: $*"; fi
  grep -qF "$expected" "$work/refused.log" || fail "refused otherwise than '$expected': $(cat "$work/refused.log")"
}

echo "== Publishing $version"
stand_in "$work/packages" kioskadmin-config-service "$version"
stand_in "$work/packages" kioskadmin "$version"
publish --packages "$work/packages"
public="$work/repository/public"
for file in kioskadmin-archive-keyring.gpg kioskadmin.sources 52kioskadmin-unattended-upgrades dists/bookworm/InRelease; do
  [ -s "$public/$file" ] || fail "no $file in the folder to serve"
done
gpgv --keyring "$public/kioskadmin-archive-keyring.gpg" "$public/dists/bookworm/InRelease" ||
  fail "InRelease is not signed by the key given"
grep -q '^Origin: kioskadmin$' "$public/dists/bookworm/Release" || fail "the repository's origin is not kioskadmin"
grep -q '"origin=kioskadmin,label=kioskadmin,codename=${distro_codename}"' "$public/52kioskadmin-unattended-upgrades" ||
  fail "the unattended-upgrades setting does not name the repository's origin"

echo "== apt takes it, through the .sources file as written"
apt_root="$work/apt"
mkdir -p "$apt_root/etc/sources.list.d" "$apt_root/etc/preferences.d" "$apt_root/state/lists/partial" \
  "$apt_root/cache/archives/partial" "$apt_root/keyrings"
cp "$public/kioskadmin-archive-keyring.gpg" "$apt_root/keyrings/"
sed "s|^Signed-By: .*|Signed-By: $apt_root/keyrings/kioskadmin-archive-keyring.gpg|" "$public/kioskadmin.sources" \
  > "$apt_root/etc/sources.list.d/kioskadmin.sources"
: > "$apt_root/status"
apt_private() {
  apt-get -o Dir::Etc="$apt_root/etc" -o Dir::Etc::SourceList=/dev/null -o Dir::State="$apt_root/state" \
    -o Dir::State::status="$apt_root/status" -o Dir::Cache="$apt_root/cache" -o APT::Sandbox::User="$(id -un)" \
    -o Debug::NoLocking=1 "$@"
}
apt_private update > "$work/update.log" 2>&1 || true
if grep -Eq '^(W|E|Err):' "$work/update.log"; then fail "apt complained: $(cat "$work/update.log")"; fi
apt_private install -s kioskadmin-config-service > "$work/install.log" 2>&1 ||
  fail "apt does not offer the package: $(cat "$work/install.log")"
grep -q "^Inst kioskadmin-config-service ($version " "$work/install.log" || fail "apt offers: $(cat "$work/install.log")"

echo "== A tampered index is refused"
sed -i 's/^Description: .*/Description: changed on the way/' "$public/dists/bookworm/InRelease"
rm -rf "$apt_root/state/lists"/*InRelease
apt_private update > "$work/update.log" 2>&1 || true
grep -q 'BADSIG' "$work/update.log" || fail "apt took the tampered index: $(cat "$work/update.log")"
rm -rf "$work/repository"

echo "== Refusals"
publish --packages "$work/packages" > /dev/null
refused "version $version is not above $version" --packages "$work/packages"
stand_in "$work/unlisted" kioskadmin-config-service "$version.1"
refused "has no released section \"## [$version.1]" --packages "$work/unlisted"
stand_in "$work/mixed" kioskadmin "$version"
stand_in "$work/mixed" kioskadmin-config-service "$version.1"
refused "mixes versions" --packages "$work/mixed"
refused "no .deb in" --packages "$work/empty"
if "$top/scripts/publish" --key nobody@kioskadmin.invalid --repository "$work/repository" --packages "$work/packages" \
  > "$work/refused.log" 2>&1; then
  fail "published with a key that is not there"
fi
grep -q "no secret key" "$work/refused.log" || fail "an unknown key refused otherwise: $(cat "$work/refused.log")"
echo "PASSED"
