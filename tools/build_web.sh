#!/usr/bin/env bash
# Builds the page: DIR/figurenet.html, one self-contained file with the
# network's module (WebAssembly, from clang's wasm32-wasi target) inlined.
#   bash tools/build_web.sh DIR [BUILD]
# BUILD is the build folder, build-web unless given. The same sources give
# the same page from any folder: neither folder's name reaches the module.
set -euo pipefail
out=${1:?usage: tools/build_web.sh DIR [BUILD]}
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=${2:-build-web}
mkdir -p "$build"
build=$(cd "$build" && pwd)
cd "$(dirname "$0")/.."
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=toolchains/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD=. -ffile-prefix-map=$build=." >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
python3 - "$build/figurenet_web.wasm" web/figurenet.html "$out/figurenet.html" <<'PY'
import base64, sys
module, template, page = sys.argv[1:4]
with open(module, "rb") as f:
    encoded = base64.b64encode(f.read()).decode("ascii")
with open(template, encoding="utf-8") as f:
    text = f.read()
assert text.count("@MODULE_BASE64@") == 1
with open(page, "w", encoding="utf-8", newline="\n") as f:
    f.write(text.replace("@MODULE_BASE64@", encoded))
PY
echo "$out/figurenet.html"
