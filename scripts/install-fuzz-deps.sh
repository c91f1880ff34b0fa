#!/usr/bin/env bash
# Installs what `make fuzz` needs beyond the build packages: clang with the
# libFuzzer and sanitizer runtimes. Only the missing packages are installed.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
