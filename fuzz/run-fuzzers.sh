#!/usr/bin/env bash
# Builds the fuzzers with clang in a build folder of their own and runs each
# for the given number of seconds. New inputs go to <build>/corpus/<fuzzer>,
# so the seed corpus in fuzz/corpus/<fuzzer> stays as committed; crashes go
# to <build>/artifacts/<fuzzer>. Exits non-zero when a fuzzer found a fault.
#
#   fuzz/run-fuzzers.sh BUILD_DIR SECONDS [FUZZER...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
shift 2
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(number_conversion_fuzzer settings_file_fuzzer)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "${fuzzers[@]}"

# The settings fuzzer's configuration folders, in memory where there is a tmpfs.
config_root="$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/vekta-fuzz.XXXXXX")"
trap 'rm -rf "$config_root"' EXIT
export VEKTA_FUZZ_CONFIG_ROOT="$config_root"

# QSettings reads "@Variant(...)" values with QDataStream, which may ask for
# gigabytes on the strength of a count in a small file. Outside the sanitizer
# that allocation fails and Qt goes on; here it fails the same way instead of
# ending the run as out of memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:-max_allocation_size_mb=2048:allocator_may_return_null=1}"

status=0
for fuzzer in "${fuzzers[@]}"; do
  corpus="$build/corpus/$fuzzer"
  artifacts="$build/artifacts/$fuzzer"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -artifact_prefix="$artifacts/" -print_final_stats=1)
  [ -f "$here/$fuzzer.dict" ] && options+=(-dict="$here/$fuzzer.dict")
  echo "== $fuzzer for ${seconds}s"
  if ! "$build/$fuzzer" "${options[@]}" "$corpus" "$here/corpus/$fuzzer" 2>"$build/$fuzzer.log"; then
    echo "$fuzzer found a fault; see $build/$fuzzer.log and $artifacts/" >&2
    tail -n 30 "$build/$fuzzer.log" >&2
    status=1
  else
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|Done )' "$build/$fuzzer.log" || true
  fi
done
exit $status
