#!/usr/bin/env bash
# Installs the Debian packages as an installer would (apt-get install ./out/packages/*.deb),
# starts the configuration service as its unit does, launches the installed program through its
# desktop entry under Xvfb with a fresh home, answers the first-connection wizard, reinstalls
# over the running service, then purges everything and checks that the machine is as it was.
# Needs root on Debian (CI); elsewhere it is skipped (status 77).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${KIOSKADMIN_BUILD_DIR:-$top/build}"
ours=(kioskadmin kioskadmin-config-service kioskadmin-terminal-simulator)
unit=kioskadmin-config-service.service
desktop_entry=/usr/share/applications/org.kioskadmin.Administration.desktop
port=8811
# shellcheck source=packaging/test-helpers.sh
. "$top/packaging/test-helpers.sh"

[ "$(id -u)" -eq 0 ] || skip "installing packages needs root"
if [ ! -f /etc/debian_version ] || ! command -v apt-get >/dev/null; then skip "needs a Debian machine (apt, dpkg)"; fi
for package in "${ours[@]}"; do
  if dpkg-query -W "$package" >/dev/null 2>&1; then
    skip "$package is already known to dpkg on this machine; the test would remove it"
  fi
done
if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then fail "something already listens on 127.0.0.1:$port"; fi
systemd_runs=false
[ -d /run/systemd/system ] && systemd_runs=true

work="$(mktemp -d /tmp/kioskadmin-install-test.XXXXXX)"
shots="$top/out/package-install"
mkdir -p "$shots"
pids=()
installed=false
vendor_placed=false
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    for log in service.log program.err calls.jsonl xvfb.log; do
      [ -s "$work/$log" ] && { echo "--- $log"; tail -n 40 "$work/$log"; }
    done
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # On a failure half-way, the machine still ends as it started.
  if $vendor_placed; then
    update-alternatives --remove kioskadmin-payment-library "$vendor" >/dev/null 2>&1 || true
    rm -rf "$vendor_dir"
  fi
  if $installed; then
    if $systemd_runs; then systemctl stop kioskadmin-config-service 2>/dev/null || true; fi
    purge_ours_and_pulled >/dev/null 2>&1 || true
  fi
  if [ -s "$work/users-before" ] && getent passwd kioskadmin-config >/dev/null && ! grep -qx kioskadmin-config "$work/users-before"; then
    userdel kioskadmin-config 2>/dev/null || true
    groupdel kioskadmin-config 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

apt_quiet() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }
# Every file or folder named after us, outside the temporary and working folders.
named_ours() {
  find / \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/tmp -o -path /work \
    -o -path /home -o -path /root -o -path "$top" -o -path "$build_dir" \) -prune \
    -o \( -name '*kioskadmin*' -o -name 'kiosk-config-service*' \) -print 2>/dev/null | sort
}
purge_ours_and_pulled() {
  apt_quiet purge "${ours[@]}"
  # What apt pulled in for ours goes too.
  local pulled
  pulled="$(comm -13 <(cut -d' ' -f1 "$work/packages-before" | sort) <(package_states | grep ' installed$' | cut -d' ' -f1 | sort))"
  if [ -n "$pulled" ]; then
    # shellcheck disable=SC2086
    apt_quiet purge $pulled
  fi
}
unit_value() { sed -n "s/^$1=//p" "/lib/systemd/system/$unit" | tail -1; }
service_url="http://127.0.0.1:$port"
configuration() { curl -sf "$service_url/configuration"; }
password_status() {  # id password → HTTP status of the check
  curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
    -d "{\"id\":\"$1\",\"password\":\"$2\"}" "$service_url/configuration/password/validation"
}

echo "== Building the packages"
"$top/scripts/package"
debs=("$top"/out/packages/*.deb)
[ ${#debs[@]} -eq 3 ] || fail "expected 3 packages in out/packages, found ${#debs[@]}"

echo "== The machine before"
package_states > "$work/packages-before"
getent passwd | cut -d: -f1 | sort > "$work/users-before"
getent group | cut -d: -f1 | sort > "$work/groups-before"
named_ours > "$work/named-before"
# The packages' own paths that exist already (shared folders such as /usr/share/man/man1).
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||'; done |
  grep -v '^\.\?$' | sort -u > "$work/package-paths"
while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done < "$work/package-paths" \
  > "$work/paths-before" || true

echo "== Installing"
installed=true
apt_quiet install "${debs[@]}"
manuals=(/usr/share/man/man1/kioskadmin.1.gz /usr/share/man/man8/kiosk-config-service.8.gz)
# Some container images tell dpkg to leave manual pages out.
if grep -qs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then manuals=(); fi
for path in /usr/bin/kioskadmin /usr/lib/kioskadmin/kioskadmin "$desktop_entry" \
  /usr/share/icons/hicolor/{16x16,32x32,128x128,256x256}/apps/org.kioskadmin.Administration.png "${manuals[@]}" \
  /usr/share/kioskadmin-config-service/seed.json /usr/share/kioskadmin-terminal-simulator/scenarios/declined.json \
  "/lib/systemd/system/$unit" "/lib/systemd/system/${unit%.service}.socket"; do
  [ -e "$path" ] || fail "$path is not installed"
done
desktop-file-validate "$desktop_entry"
# The software centres' view of it: valid, naming the desktop entry and this version.
metainfo=/usr/share/metainfo/org.kioskadmin.Administration.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "$metainfo is not valid AppStream metadata"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop_entry")</launchable>" "$metainfo" ||
  fail "$metainfo does not name the desktop entry"
grep -q "<release version=\"$(dpkg-query -W -f '${Version}' kioskadmin)\"" "$metainfo" ||
  fail "$metainfo does not give the package's version"
systemd-analyze verify --man=no "/lib/systemd/system/$unit" "/lib/systemd/system/${unit%.service}.socket"
[ "$(readlink -f /usr/lib/kioskadmin/resources/libNepPosDLL64.so)" = /usr/lib/kioskadmin-terminal-simulator/libNepPosDLL64.so ] ||
  fail "the payment library is not the simulator: $(update-alternatives --display kioskadmin-payment-library 2>&1)"

echo "== Starting the configuration service as its unit does"
user="$(unit_value User)"
group="$(unit_value Group)"
state="/var/lib/$(unit_value StateDirectory)"
getent passwd "$user" >/dev/null || fail "the service's user $user was not created"
if $systemd_runs; then
  systemctl is-enabled kioskadmin-config-service kioskadmin-config-service.socket
  systemctl restart kioskadmin-config-service
else
  # What systemd does for the unit: the state folder, the user, the umask, no privileges left.
  read -r -a exec_start <<< "$(unit_value ExecStart)"
  install -d -o "$user" -g "$group" -m "$(unit_value StateDirectoryMode)" "$state"
  (
    cd /
    umask "$(unit_value UMask)"
    exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin STATE_DIRECTORY="$state" \
      setpriv --reuid="$user" --regid="$group" --init-groups --no-new-privs --inh-caps=-all \
      --bounding-set=-all -- "${exec_start[@]}"
  ) > "$work/service.out" 2> "$work/service.log" &
  pids+=($!)
  wait_for 20 "the service listening" grep -q "^listening on $service_url" "$work/service.out"
fi
wait_for 20 "the service answering on $service_url" configuration
[ "$(stat -c %U "$state/config-service.sqlite3")" = "$user" ] || fail "the record is not the service user's"
id="$(configuration | python3 -c 'import json, sys; print(json.load(sys.stdin)["_id"])')"

echo "== Launching the installed program through its desktop entry"
home="$work/home"
mkdir -p "$home" "$work/runtime" "$work/tmp"
chmod 0700 "$work/runtime"
Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
wait_for 20 "Xvfb starting" test -s "$work/display"
display=":$(cat "$work/display")"
read -r -a launch <<< "$(sed -n 's/^Exec=//p' "$desktop_entry")"
calls="$work/calls.jsonl"
(
  cd "$home"
  exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" DISPLAY="$display" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" MESA_SHADER_CACHE_DISABLE=true \
    KIOSK_TERMINAL_CALL_LOG="$calls" KIOSK_TERMINAL_DELAYS=0 "${launch[@]}"
) > "$work/program.out" 2> "$work/program.err" &
program=$!
pids+=("$program")
[ "$(PATH=/usr/local/bin:/usr/bin:/bin command -v "${launch[0]}")" = /usr/bin/kioskadmin ] ||
  fail "the desktop entry's command is not the launcher /usr/bin/kioskadmin"

# The wizard's terminal test, answered by the installed simulator through the alternative.
label_read() { grep '"call":"GetNepField"' "$calls" | grep '"MERCHANT_LABEL"' | grep -q '"result":"RESTAURANT DEMO"'; }
wait_for 60 "the wizard's terminal test reading the merchant label from the simulator" label_read
wait_for 20 "the simulator being unloaded after the test" grep -q '"call":"unload"' "$calls"
images="$home/.local/share/kioskadmin/images"
diff <(ls "$images") <(ls /usr/share/kioskadmin/sample-images) ||
  fail "the launcher did not create the image folder with the sample pictures"

# What the window shows, read back from the screen (OCR of an Xvfb screenshot) and kept.
screen_text() {
  import -display "$display" -window root "$work/screen.png" &&
    tesseract "$work/screen.png" - -l fra 2>/dev/null | tr -s ' \n' ' '
}
wait_for_screen() {  # seconds, screenshot name, texts it must show...
  local deadline=$((SECONDS + $1)) name=$2 text=''
  shift 2
  while [ "$SECONDS" -lt "$deadline" ]; do
    text="$(screen_text)"
    local missing=0 wanted
    for wanted in "$@"; do [[ "$text" == *"$wanted"* ]] || missing=1; done
    if [ "$missing" -eq 0 ]; then
      cp "$work/screen.png" "$shots/$name.png"
      return 0
    fi
    sleep 1
  done
  cp "$work/screen.png" "$shots/$name.png"
  fail "the window does not show '$*' (see $shots/$name.png); it shows: $text"
}
wait_for_screen 180 wizard "Première connexion" "RESTAURANT DEMO"

# Real keys, as the release build allows no automation: the first Tab reaches "Conserver",
# Space presses it; the password step then holds only the field and "OK".
x() { DISPLAY="$display" xdotool "$@"; }
window="$(x search --sync --name '^Administration de la borne$' | head -1)"
x windowfocus --sync "$window"
x key Tab space
wait_for_screen 180 password-step "Veuillez rentrer un mot de passe"
password='mot de passe de la borne'
x key Tab
x type --delay 20 "$password"
x key Tab space
# The package guards the first connection: the service asks for the setup code, whose field
# then takes the keyboard; the installer reads the code as root.
wait_for_screen 60 setup-code-step "rentrer le code"
x type --delay 20 "$(kiosk-config-service --data "$state" --setup-code | tail -n 1)"
x key Tab space
created() { [ "$(password_status "$id" "$password")" = 200 ]; }
wait_for 20 "the password typed in the installed program's wizard being accepted by the service" created
[ "$(password_status "$id" "not $password")" != 200 ] || fail "the service accepts any password"
wait_for_screen 180 main-screen "Sauvegarder"

echo "== Reinstalling over the running service, with a vendor's library registered"
# The installer's steps of docs/installing.md, with a stand-in for the vendor's file (marked so that
# any overwrite shows).
vendor_dir=/usr/local/lib/kioskadmin
vendor="$vendor_dir/libNepPosDLL64.so"
payment_link=/usr/lib/kioskadmin/resources/libNepPosDLL64.so
[ ! -e "$vendor_dir" ] || fail "$vendor_dir exists already"
vendor_placed=true
install -D -m 0644 /usr/lib/kioskadmin-terminal-simulator/libNepPosDLL64.so "$vendor"
echo "vendor's file" >> "$vendor"
cp "$vendor" "$work/vendor-copy"
update-alternatives --install "$payment_link" kioskadmin-payment-library "$vendor" 100
apt_quiet install --reinstall "${debs[@]}"
[ "$(readlink -f "$payment_link")" = "$vendor" ] || fail "the reinstall took the vendor's library out of use"
cmp "$vendor" "$work/vendor-copy" || fail "the reinstall changed the vendor's library"
update-alternatives --remove kioskadmin-payment-library "$vendor"
rm -r "$vendor_dir"
vendor_placed=false
[ "$(readlink -f "$payment_link")" = /usr/lib/kioskadmin-terminal-simulator/libNepPosDLL64.so ] ||
  fail "the simulator is not the payment library again once the vendor's is removed"
$systemd_runs && systemctl is-active kioskadmin-config-service
wait_for 20 "the service answering after the reinstall" configuration
created || fail "the password was lost by the reinstall"

echo "== Closing the window"
DISPLAY="$display" python3 "$top/e2e/close-window.py" 'Administration de la borne'
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.err")"
if grep -q '^\[ERROR\] ' "$work/program.err"; then fail "the program logged errors: $(cat "$work/program.err")"; fi

echo "== Purging"
if ! $systemd_runs; then
  kill "${pids[0]}"
  wait "${pids[0]}" || true
fi
purge_ours_and_pulled
installed=false

echo "== The machine after"
# The service's user stays, locked and expired, as Debian keeps system users; the test then
# removes it itself, so the machine ends as it started.
getent passwd "$user" >/dev/null || fail "the purge removed the system user $user"
[[ "$(getent shadow "$user" | cut -d: -f2)" == '!'* ]] || fail "the purge left $user's password unlocked"
[ "$(getent shadow "$user" | cut -d: -f8)" = 1 ] || fail "the purge left $user's account unexpired"
if ! grep -qx "$user" "$work/users-before"; then
  userdel "$user"
  if getent group "$user" >/dev/null; then groupdel "$user"; fi
fi
for package in "${ours[@]}"; do
  if dpkg-query -W "$package" >/dev/null 2>&1; then fail "$package is still known to dpkg"; fi
done
diff "$work/packages-before" <(package_states) || fail "the installed packages differ from before"
diff "$work/users-before" <(getent passwd | cut -d: -f1 | sort) || fail "users differ from before"
diff "$work/groups-before" <(getent group | cut -d: -f1 | sort) || fail "groups differ from before"
diff "$work/named-before" <(named_ours) || fail "files named after kioskadmin are left"
left="$(while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done < "$work/package-paths" |
  comm -23 - "$work/paths-before" || true)"
[ -z "$left" ] || fail "files of the packages are left: $left"
[ ! -e "$state" ] || fail "$state is left"
echo "Installed, ran, reinstalled and purged; screenshots in $shots/"
