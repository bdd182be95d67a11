#!/usr/bin/env bash
# Installs the Debian packages Tallyquill needs to build, run and test.
# Idempotent: packages already present are left alone; apt-get update runs
# only when something is missing (a fresh machine has no package lists).
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build pkg-config
  # Qt 6: widgets, SQL with the SQLite driver, printing, network, XML, tests
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins
  # charts of the receipt statistics (GPL-3; its CMake files need the OpenGL ones)
  qt6-charts-dev libqt6opengl6-dev
  libgl-dev
  # libraries of our own code
  libsqlite3-dev libsodium-dev libxlsxwriter-dev zlib1g-dev
  # pinyin order of Chinese texts in the grids (ICU, as Qt itself uses)
  libicu-dev
  # FreeXL: only the tests read written workbooks back with it
  libfreexl-dev
  # barcodes and QR codes of report templates
  libzint-dev
  # fonts that carry the Chinese interface; Qt's own dialogs in Chinese
  fonts-noto-cjk qt6-translations-l10n
  # the Latin faces printed text falls back on (Noto CJK's Latin is not searchable in PDFs)
  fonts-dejavu-core fonts-urw-base35
  # headless windows and independent readers used by the tests
  xvfb xauth gnumeric poppler-utils sqlite3
  # the shared database server: Qt's driver, libpq for large reads and
  # bulk copies, pg_dump/pg_restore for backups, the server itself for the
  # throwaway cluster the tests start, and the keyring for its password
  libqt6sql6-psql libpq-dev postgresql postgresql-client qtkeychain-qt6-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
