#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tidewell need (perl and
# patch check the rewrite and the dry run's diff against programs of their own); with
# --bench also PCRE2, the comparison engine that only the benchmark links, and perl and curl,
# which its end-to-end case runs beside Tidewell, and lftp and rclone, which its site case runs
# beside Tidewell; with --package also
# lintian, which checks the Debian package.
# Does nothing when every package is already installed; otherwise updates the package
# lists once and installs what is missing (as root, or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-tools-dev qt6-l10n-tools libgl-dev libcurl4-openssl-dev libssl-dev libssh-dev qtkeychain-qt6-dev
    libgtest-dev libgmock-dev
    python3 python3-pyftpdlib python3-openssl python3-aiosmtpd openssl
    openssh-server openssh-client passwd vsftpd
    gnome-keyring dbus python3-gi
    fonts-wqy-zenhei
    dpkg-dev file man-db desktop-file-utils appstream
    perl patch
)
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(libpcre2-dev curl lftp rclone)
elif [[ "${1:-}" == "--package" ]]; then
    packages+=(lintian)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
