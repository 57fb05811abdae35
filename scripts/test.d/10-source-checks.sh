#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Source checks that need no build: every C++ file of the project is formatted
# as .clang-format says, every source file names its licence, and the engine
# stays apart from the host side (it includes no processor header and nothing
# of juce_audio_processors).
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== every source file names its licence"
missing=()
while IFS= read -r -d '' file; do
    case "$file" in
        *.cpp | *.h | *.inl | *.cmake | *.sh | *.py | CMakeLists.txt | */CMakeLists.txt) ;;
        *) [ "$(head -c 2 "$file")" = "#!" ] || continue ;; # the scripts without an ending
    esac
    grep -q "SPDX-License-Identifier: GPL-3.0-or-later" <<< "$(head -n 3 "$file")" || missing+=("$file")
done < <(git ls-files -z)
if [ ${#missing[@]} -gt 0 ]; then
    printf 'FAIL: no SPDX-License-Identifier line in %s\n' "${missing[@]}" >&2
    exit 1
fi

echo "== the engine does not see the host"
if grep -rnE '#include.*(processor/|juce_audio_processors)' src/engine; then
    echo "FAIL: src/engine includes a processor header or juce_audio_processors" >&2
    exit 1
fi
