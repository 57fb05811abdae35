#!/usr/bin/env bash
# Source checks that need no build: every C++ file of the project is formatted
# as .clang-format says, and the engine stays apart from the host side (it
# includes no processor header and nothing of juce_audio_processors).
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== the engine does not see the host"
if grep -rnE '#include.*(processor/|juce_audio_processors)' src/engine; then
    echo "FAIL: src/engine includes a processor header or juce_audio_processors" >&2
    exit 1
fi
