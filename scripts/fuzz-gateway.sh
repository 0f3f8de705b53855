#!/usr/bin/env bash
# Runs the fuzzer over the gateway library's answer reader for one minute,
# starting from a copy of tests/smsgateway/fuzz_corpus.  Fails on a finding
# (the input that caused it is kept in build-fuzz/fuzz-findings/); skips when
# clang++ or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build=build-fuzz

skip() {
    echo "fuzz-gateway: skipped, $1"
    exit 0
}

command -v clang++ >/dev/null 2>&1 || skip "clang++ is not installed"
command -v clang >/dev/null 2>&1 || skip "clang is not installed"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$work/probe.cpp"
clang++ -fsanitize=fuzzer,address "$work/probe.cpp" -o "$work/probe" >/dev/null 2>&1 \
    || skip "the fuzzer runtime of clang is not installed (libclang-rt-dev)"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j4 --target velsms_fuzz_answer

cp -r tests/smsgateway/fuzz_corpus "$work/corpus"
findings="$build/fuzz-findings"
mkdir -p "$findings"
fuzzer="$build/tests/smsgateway/velsms_fuzz_answer"

if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work/corpus" >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log"
    echo "fuzz-gateway: FINDING, the input is in $findings/" >&2
    exit 1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")"
echo "fuzz-gateway: ${seconds} s, ${runs:-?} inputs, no finding"
