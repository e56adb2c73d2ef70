#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and with AddressSanitizer +
# UndefinedBehaviorSanitizer, generates GameData and runs the whole test suite (under Xvfb
# when there is no display; no sound card needed), then runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

./scripts/deps.sh

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-45}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The tests run under a display (Xvfb when there is none): a drawing test that finds none
# fails instead of skipping.
export TP_REQUIRE_DISPLAY=1

with_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
}

build() {  # build <dir> <cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir" -j "$JOBS"
}

echo "== Release build"
build build -DCMAKE_BUILD_TYPE=Release
echo "== Sanitizer build"
build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTP_SANITIZE=ON -DTP_BENCH=OFF

status=0
echo "== Tests (Release)"
(cd build && with_display ctest --output-on-failure -j "$JOBS" --timeout 300) || status=1
echo "== Tests (sanitizers)"
(cd build-asan && with_display ctest --output-on-failure -j "$JOBS" --timeout 600) || status=1

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  echo "== Fuzz targets (${FUZZ_SECONDS} s each)"
  # Only the fuzz targets: the clang build keeps UTF-8 literals, so its game cannot read our data.
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTP_FUZZ=ON \
    -DTP_BENCH=OFF >/dev/null
  ninja -C build-fuzz -j "$JOBS" $(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p')
  CORPUS=$ROOT/build-fuzz/corpus
  mkdir -p "$CORPUS"
  pids=()
  for f in build-fuzz/tests/fuzz_*; do
    name=$(basename "$f")
    mkdir -p "$CORPUS/$name"
    seeds=()
    [ -d "tests/fuzz/seeds/${name#fuzz_}" ] && seeds=("$ROOT/tests/fuzz/seeds/${name#fuzz_}")
    # Absolute paths: a target may change its working folder. A fixed seed makes the run
    # repeatable (FUZZ_SEED=0 lets libFuzzer choose one).
    ( cd build-fuzz && ASAN_OPTIONS=detect_leaks=0 "$ROOT/build-fuzz/tests/$name" -max_total_time="$FUZZ_SECONDS" \
        -seed="${FUZZ_SEED:-1}" \
        -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$CORPUS/$name-" "$CORPUS/$name" "${seeds[@]}" \
        >"$CORPUS/$name.log" 2>&1 ) &
    pids+=("$!:$name")
  done
  for entry in "${pids[@]}"; do
    pid=${entry%%:*}; name=${entry#*:}
    if wait "$pid"; then
      echo "fuzz $name: $(grep -E '^#[0-9]+.*(DONE|pulse)' "$CORPUS/$name.log" | tail -1)"
    else
      echo "fuzz $name FAILED:"; grep -v -E '^#[0-9]+ ' "$CORPUS/$name.log" | tail -60; status=1
    fi
  done
fi

if [ $status -eq 0 ]; then echo "All tests passed."; else echo "Some tests FAILED."; fi
exit $status
