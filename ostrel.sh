#!/usr/bin/env bash
# Builds Ostrel and starts it, or builds it and runs every test.
#
#   ./ostrel.sh start [ARG]      build and start Ostrel (ARG: an ftp:// address or a session file)
#   ./ostrel.sh test             build and run every test
#   ./ostrel.sh test --sanitize  the same under AddressSanitizer and UBSan (build-asan/)
#
# Missing Debian packages are installed first (apt-get; through sudo when not root).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-}"
sanitize=0
[[ "${2:-}" == "--sanitize" ]] && sanitize=1

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libcurl4-openssl-dev libssl-dev libgtest-dev
    python3 python3-pyftpdlib python3-openssl openssl vsftpd curl lftp
    adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core xvfb xauth
    python3-markdown desktop-file-utils appstream-util
    libssh-dev openssh-server openssh-client sshpass
    shared-mime-info libglib2.0-bin xdg-utils groff-base dpkg-dev binutils lintian
    libsecret-1-dev gnome-keyring dbus-daemon python3-pyatspi at-spi2-core
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=()
        ((EUID != 0)) && sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        # Installing vsftpd or openssh-server must not start a system-wide server on
        # port 21 or 22.
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 \
            apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# proftpd, a test server that cannot be installed beside vsftpd: its Debian packages are
# unpacked into the build folder, where the tests look for it (they skip it without).
proftpd_packages=(
    proftpd-basic proftpd-core proftpd-mod-crypto proftpd-mod-wrap
    libhiredis0.14 libmemcached11 libmemcachedutil2 libhashkit2 libpcre2-posix3
)

unpack_proftpd() {
    local target="$1/proftpd-root"
    [[ -x "$target/usr/sbin/proftpd" ]] && return 0
    local debs
    debs="$(mktemp -d)"
    chmod 755 "$debs"  # apt's download user writes there
    local sudo=()
    ((EUID != 0)) && sudo=(sudo)
    if (cd "$debs" && apt-get download -q "${proftpd_packages[@]}" >/dev/null) ||
        { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
            (cd "$debs" && apt-get download -q "${proftpd_packages[@]}" >/dev/null); }; then
        mkdir -p "$target"
        for deb in "$debs"/*.deb; do dpkg -x "$deb" "$target"; done
    else
        echo "Could not download proftpd's packages: its tests will be skipped." >&2
    fi
    rm -rf "$debs"
}

build() {
    local dir="$1"; shift
    # Release by default: the program a user starts and installs is the optimised one.
    cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "$@"
    cmake --build "$here/$dir" -j"$(nproc)"
}

case "$mode" in
    start)
        install_missing
        build build
        # Started from the caller's folder: Ostrel finds its tips beside the built program.
        if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
            echo "No desktop session found: starting under xvfb-run (no visible window)." >&2
            exec xvfb-run -a "$here/build/src/ostrel" "${@:2}"
        fi
        exec "$here/build/src/ostrel" "${@:2}"
        ;;
    test)
        install_missing
        if ((sanitize)); then
            BUILD_TYPE=Debug build build-asan -DOSTREL_SANITIZE=ON
            dir=build-asan
        else
            build build
            dir=build
        fi
        unpack_proftpd "$here/$dir"
        ctest --test-dir "$here/$dir" --output-on-failure -j"$(nproc)"
        ;;
    *)
        echo "usage: $0 start | test [--sanitize]" >&2
        exit 2
        ;;
esac
