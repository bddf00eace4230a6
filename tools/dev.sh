#!/usr/bin/env bash
# One entry point for a fresh Debian machine:
#   bash tools/dev.sh run    install what is missing, build, start the program
#   bash tools/dev.sh test   install what is missing, build with sanitizers and run every test,
#                            then build the Release tree and run every test in it
#   bash tools/dev.sh test Debug|Release|RelWithDebInfo|MinSizeRel
#                            every test in that one build type (Debug with sanitizers in
#                            build-test, the others without in build-test-<type>)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-run}"
jobs="$(nproc)"

packages=(cmake g++ make pkg-config libsdl2-dev libglew-dev libgl-dev libgtest-dev
          libbenchmark-dev libfreetype-dev zlib1g-dev fonts-terminus-otb fonts-spleen xvfb xauth xdotool)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]]; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]})); then
    local sudo=""
    [[ "$(id -u)" == 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
}

# Builds BUILD_TYPE in its own folder and runs its tests, or only the suites
# whose names match the optional pattern.
test_in() {
  local build_type="$1" pattern="${2:-}" dir
  if [[ "$build_type" == Debug ]]; then
    dir="$root/build-test"
    build "$dir" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON
  else
    dir="$root/build-test-${build_type,,}"
    build "$dir" -DCMAKE_BUILD_TYPE="$build_type" -DQV_SANITIZE=OFF -DQV_TESTS=ON
  fi
  local select=()
  [[ -z "$pattern" ]] || select=(-R "$pattern")
  # Each test gets its environment from ctest (cmake/Modules.cmake). Tests
  # follow the programs' frames and tell a hang themselves; the time-out
  # only ends a test that hangs where they cannot see it, far above the
  # longest test on a busy machine. Without -noreset the server resets
  # whenever its last client leaves, and a test connecting meanwhile cannot
  # open the display or is cut off (SIGPIPE).
  (cd "$dir" && xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' \
    ctest --output-on-failure -j "$jobs" --timeout 3000 "${select[@]}")
}

case "$mode" in
  run)
    install_missing
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF
    exec "$root/build/bin/quorvane"
    ;;
  test)
    build_type="${2:-}"
    case "$build_type" in
      ""|Debug|Release|RelWithDebInfo|MinSizeRel) ;;
      *) echo "unknown build type: $build_type" >&2; exit 2 ;;
    esac
    install_missing
    # Here every test must run: a test that skips (no program, no display,
    # no xdotool) fails (tools/testmain).
    export QV_SKIP_IS_FAILURE=1
    if [[ -z "$build_type" ]]; then
      # Under the sanitizers, then as shipped: the Release tree, tests
      # included, with warnings as errors, and the whole suite in it.
      test_in Debug
      test_in Release
    else
      test_in "$build_type"
    fi
    ;;
  *)
    echo "usage: bash tools/dev.sh run | test [Debug|Release|RelWithDebInfo|MinSizeRel]" >&2
    exit 2
    ;;
esac
