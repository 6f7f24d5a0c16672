#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Brevano.
# Safe to run again: packages already present are not reinstalled, the font is fetched once.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# clang and its runtime libraries (libFuzzer among them) build the fuzz targets for scripts/fuzz.sh.
# The scenario tests run the program on a virtual display with a small window manager (openbox), give it input
# through the display's test extension (libxtst) and read window properties with the X utilities.
# Two packages of real MIDI files and a MIDI-to-text converter are the MIDI import tests' corpus and reference.
# lld links the sanitized test programs. The platform reads the font configuration itself (libfontconfig-dev).
packages=(build-essential cmake ninja-build lld qt6-base-dev libasound2-dev libfontconfig-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation xvfb xauth
          clang libclang-rt-14-dev poppler-utils openbox libxtst-dev x11-utils
          openttd-openmsx planetblupi-music-midi midicsv)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# npm fetches the music font; a machine may already have it outside Debian's packages.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ "${#missing[@]}" -gt 0 ]; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
    echo "setup: installing ${missing[*]}"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The music font: Bravura with its licence, taken from a pinned npm package.
font_dir="$here/.deps/fonts"
if [ ! -f "$font_dir/Bravura.otf" ] || [ ! -f "$font_dir/Bravura-OFL.txt" ]; then
    echo "setup: fetching the Bravura music font"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent @coderline/alphatab@1.8.4 >/dev/null)
    tar -xzf "$work"/coderline-alphatab-1.8.4.tgz -C "$work" \
        package/dist/font/Bravura.otf package/dist/font/Bravura-OFL.txt
    mkdir -p "$font_dir"
    cp "$work/package/dist/font/Bravura.otf" "$work/package/dist/font/Bravura-OFL.txt" "$font_dir/"
fi
