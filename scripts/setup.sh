#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build and the tests need (nothing when all are present).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core zlib1g-dev
  libopenal-dev libbullet-dev libyaml-cpp-dev libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth wrk curl python3 imagemagick
  postgresql libpq-dev nginx
)

# The tests run PostgreSQL and nginx as this unprivileged user when they run as root (PostgreSQL refuses root).
add_test_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  id astral-test >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin astral-test
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then add_test_user; exit 0; fi

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
add_test_user
