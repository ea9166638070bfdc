#!/usr/bin/env bash
# Builds the libFuzzer targets through CMake into build-fuzz/ (clang, with the
# fuzzer, address and undefined-behaviour sanitizers), and runs one when asked:
#   fuzz/run.sh                      build all targets
#   fuzz/run.sh TARGET [SECONDS]     build, then fuzz TARGET (default 600 s)
# The corpus grows in build-fuzz/fuzz/corpus/TARGET, findings land in
# build-fuzz/fuzz/findings/. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DORVANE_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "${1:-fuzzers}" -j4
[ $# -ge 1 ] || exit 0

target=$1
seconds=${2:-600}
# Per target: the seed folders under fuzz/seeds/, the dictionary if any, and
# a cap on any one allocation for the readers that must never allocate more
# than their small input can hold, whatever the counts in it claim.
seeds=()
dict=
limits=()
case $target in
  json_reader_fuzz) seeds=(requests) ;;
  request_decoder_fuzz) seeds=(requests); dict=solve_request ;;
  solve_transport_fuzz) seeds=(requests); dict=solve_request ;;
  mcp_line_fuzz|mcp_session_fuzz) seeds=(lines); dict=solve_request ;;
  a7p_import_fuzz) seeds=(a7p) ;;
  bc_table_fuzz) seeds=(bccr); limits=(-malloc_limit_mb=64) ;;
  bc5d_table_fuzz) seeds=(bc5d); limits=(-malloc_limit_mb=64) ;;
  npy_reader_fuzz) seeds=(npy); limits=(-malloc_limit_mb=64) ;;
  online_answers_fuzz) seeds=(online) ;;
  saved_profile_fuzz) seeds=(profiles); dict=profile ;;
  consent_record_fuzz) seeds=(consent) ;;
  csv_rows_fuzz) seeds=(csv_rows); limits=(-malloc_limit_mb=64) ;;
  drag_table_fuzz) seeds=(drag_tables); limits=(-malloc_limit_mb=64) ;;
  command_line_fuzz) seeds=(command_lines); dict=command_line ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac

corpus=$build/fuzz/corpus/$target
findings=$build/fuzz/findings
mkdir -p "$corpus" "$findings"
for kind in "${seeds[@]}"; do cp fuzz/seeds/"$kind"/* "$corpus/"; done
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/$target-")
[ -n "$dict" ] && options+=(-dict="fuzz/dictionaries/$dict.dict")
"$build/fuzz/$target" "${options[@]}" "${limits[@]}" "$corpus"
