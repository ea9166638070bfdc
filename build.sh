#!/usr/bin/env bash
# Sets up the machine and builds orvane.
#   ./build.sh        install missing Debian packages, build Release into build/
#   ./build.sh test   the same, then build a sanitizer test tree in build-test/ and run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build pkg-config nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev
          libssl-dev libcairo2-dev libfreetype-dev fonts-liberation2 ca-certificates
          libgtest-dev libgmock-dev libbenchmark-dev unicode-data)
if [ "${1:-}" = test ]; then
  packages+=(poppler-utils zsh fish elvish)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

if [ "${1:-}" = test ]; then
  # -O1 keeps the sanitized test tree quick to compile; line tables are enough
  # for readable sanitizer reports.
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DORVANE_TESTS=ON -DORVANE_BENCH=OFF -DORVANE_SANITIZE=ON >/dev/null
  cmake --build build-test -j "$jobs"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-test --output-on-failure -j "$jobs"
  # The same end-to-end suite against the statically linked release program,
  # the one users run.
  echo "End-to-end tests against build/orvane:"
  ORVANE_TEST_BINARY="$PWD/build/orvane" build-test/orvane_e2e_tests --gtest_brief=1
fi
