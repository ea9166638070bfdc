#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzzer, address and undefined
# behaviour sanitizers) into fuzz/out/, and runs one when asked:
#   fuzz/run.sh                      build all targets
#   fuzz/run.sh TARGET [SECONDS]     build, then fuzz TARGET (default 600 s)
# Targets: json_reader_fuzz, request_decoder_fuzz, mcp_line_fuzz, a7p_import_fuzz,
# bc_table_fuzz, bc5d_table_fuzz, npy_reader_fuzz, online_answers_fuzz.
# Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
# clang 16 or later: the engine captures structured bindings in lambdas, which
# older clang refuses (Debian: apt-get install clang-16 libclang-rt-16-dev).
cxx=clang++
for candidate in clang++-18 clang++-17 clang++-16; do
  if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
done
out=fuzz/out
mkdir -p "$out/obj" "$out/corpus"
# The version header CMake generates from the project version, made here the
# same way.
mkdir -p "$out/generated"
version=$(sed -n 's/^project(orvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sed "s/@PROJECT_VERSION@/$version/" cmake/version.h.in >"$out/generated/orvane_version.h"
flags=(-std=c++20 -O1 -g -I. -I"$out/generated" -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined)

# The library sources, compiled once, four at a time.
sources=(base/*.cpp engine/*.cpp contract/*.cpp profiles/*.cpp profiles/a7p/*.cpp online/*.cpp)
running=0
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    "$cxx" "${flags[@]}" -c "$src" -o "$obj" &
    running=$((running + 1))
    if [ "$running" -ge 4 ]; then wait -n; running=$((running - 1)); fi
  fi
done
wait
libs=(-lcurl -lcrypto -lz)

for target in json_reader_fuzz request_decoder_fuzz mcp_line_fuzz a7p_import_fuzz bc_table_fuzz \
              bc5d_table_fuzz npy_reader_fuzz online_answers_fuzz; do
  "$cxx" "${flags[@]}" -fsanitize=fuzzer fuzz/$target.cpp "$out"/obj/*.o "${libs[@]}" -o "$out/$target"
done

# Seeds: the request fixtures, a few protocol lines and three .a7p files
# (G1, G7 and CUSTOM, every known field set).
mkdir -p "$out/corpus/requests" "$out/corpus/lines" "$out/corpus/a7p"
cp fuzz/seeds/a7p/*.a7p "$out/corpus/a7p/"
cp tests/e2e/fixtures/solve_json/*.json "$out/corpus/requests/"
printf '%s' '{"jsonrpc":"2.0","id":1,"method":"ping"}' >"$out/corpus/lines/ping"
printf '%s' '{"jsonrpc":"2.0","id":2,"method":"tools/list"}' >"$out/corpus/lines/list"
printf '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"solve","arguments":%s}}' \
  "$(tr -d '\n' <tests/e2e/fixtures/solve_json/minimal_request.json)" >"$out/corpus/lines/solve"
# Seeds of the binary file readers: small valid tables and arrays.
# Seeds of what the online services read: a trajectory answer, a
# true-velocity answer and a BC5D manifest.
for kind in bccr bc5d npy online; do
  mkdir -p "$out/corpus/$kind"
  cp fuzz/seeds/$kind/* "$out/corpus/$kind/"
done

if [ $# -ge 1 ]; then
  target=$1
  seconds=${2:-600}
  # The file readers must never allocate more than their small inputs can
  # hold, whatever the counts in them claim.
  limits=()
  case $target in
    mcp_line_fuzz) corpus=$out/corpus/lines ;;
    a7p_import_fuzz) corpus=$out/corpus/a7p ;;
    bc_table_fuzz) corpus=$out/corpus/bccr; limits=(-malloc_limit_mb=64) ;;
    bc5d_table_fuzz) corpus=$out/corpus/bc5d; limits=(-malloc_limit_mb=64) ;;
    npy_reader_fuzz) corpus=$out/corpus/npy; limits=(-malloc_limit_mb=64) ;;
    online_answers_fuzz) corpus=$out/corpus/online ;;
    *) corpus=$out/corpus/requests ;;
  esac
  mkdir -p "$out/work-$target"
  "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${limits[@]}" "$out/work-$target" "$corpus"
fi
