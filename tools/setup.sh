#!/usr/bin/env bash
# Installs every Debian package the tree needs to build, run and test; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql
  postgresql sqlite3 libsqlite3-dev
  libzip-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 poppler-utils
  locales
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A Latin-1 locale, under which the tests check that text reaches every database unchanged
# (a test makes its own copy when it cannot find this one).
if ! locale -a 2>/dev/null | grep -qix 'da_DK\.iso88591'; then
  echo "Generating the locale da_DK.ISO-8859-1"
  "${sudo_cmd[@]}" localedef -i da_DK -f ISO-8859-1 da_DK.ISO-8859-1
fi
