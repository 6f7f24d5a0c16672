#!/usr/bin/env bash
# Prints every MIDI file of the corpus (or the files named after the programs) with two builds of the program,
# `brevano /p`, renders each PDF's pages and compares them pixel for pixel: a change meant to make printing faster
# must leave every page the same picture. Ends with 0 when all pages match, 1 at the first file that differs (the
# pictures of both are kept for a look), 2 when a run fails.
#
#   scripts/compare-prints.sh OLD_PROGRAM NEW_PROGRAM [file.mid ...]
#
# Each program must stand in a build folder (it reads its instrument library beside it); a copy of the old build's
# program beside the new one does.
set -uo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: $0 OLD_PROGRAM NEW_PROGRAM [file.mid ...]" >&2
    exit 2
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
shift 2
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
    shopt -s nullglob
    files=(/usr/share/games/openttd/baseset/openmsx/*.mid /usr/share/planetblupi/music/*.mid)
fi
if [[ ${#files[@]} -eq 0 ]]; then
    echo "no corpus files installed" >&2
    exit 2
fi
resolution="${COMPARE_RESOLUTION:-100}"
work="$(mktemp -d)"
kept=""
trap '[[ -z "$kept" ]] && rm -rf "$work"' EXIT

# Prints `file` with `program` into folder `out` and renders its pages there as page-N.ppm.
render() {
    local program="$1" file="$2" out="$3"
    mkdir -p "$out/config"
    cp "$file" "$out/"
    local copy="$out/$(basename "$file")"
    if ! (cd "$out" && env -u BREVANO_MIDI -u BREVANO_PHASE_TIMES QT_QPA_PLATFORM=offscreen TMPDIR="$out" \
              XDG_CONFIG_HOME="$out/config" timeout 900 "$program" /p "$copy" >/dev/null 2>"$out/err.txt"); then
        echo "$program failed on $file: $(cat "$out/err.txt")" >&2
        return 1
    fi
    pdftoppm -r "$resolution" "${copy%.*}.pdf" "$out/page"
}

pages=0
for file in "${files[@]}"; do
    name="$(basename "$file")"
    render "$old" "$file" "$work/old" || exit 2
    render "$new" "$file" "$work/new" || exit 2
    mapfile -t before < <(cd "$work/old" && ls page-*.ppm 2>/dev/null)
    mapfile -t after < <(cd "$work/new" && ls page-*.ppm 2>/dev/null)
    if [[ "${before[*]}" != "${after[*]}" ]]; then
        echo "$name: ${#before[@]} pages before, ${#after[@]} after"
        kept=1
        echo "pictures kept in $work"
        exit 1
    fi
    for page in "${before[@]}"; do
        if ! cmp -s "$work/old/$page" "$work/new/$page"; then
            echo "$name: $page differs"
            kept=1
            echo "pictures kept in $work"
            exit 1
        fi
    done
    echo "$name: ${#before[@]} pages the same"
    pages=$((pages + ${#before[@]}))
    rm -rf "$work/old" "$work/new"
done
echo "${#files[@]} files, $pages pages the same"
