#!/usr/bin/env bash
# Installs what the web target needs and builds its third-party libraries once.
#
# The toolchain is Debian's Emscripten (its system libraries come prebuilt, so nothing is downloaded at build
# time); Node runs the web tests and Chromium the browser test. The libraries the game links (SDL2, SDL2_ttf,
# freetype, Bullet, yaml-cpp, zlib and GoogleTest) are built for WebAssembly from Debian's own source packages,
# as static libraries, into build/web-deps/<key>/, where the key names the source versions and the toolchain:
# a later run with the same versions reuses the folder and does nothing. Prints that folder on its last line.
#
# JOBS=N sets the parallel build jobs (default: every core of the machine).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${JOBS:-$(nproc)}"

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Node may come from another source than Debian; only its commands matter.
tools=(emscripten chromium dpkg-dev cmake ninja-build pkg-config gzip)
command -v node >/dev/null || tools+=(nodejs)
command -v npm >/dev/null || tools+=(npm)
install_missing "${tools[@]}"

# apt-get source needs a deb-src line beside each deb line of the machine's sources (the same mirrors).
has_deb_src() {
  grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
  echo "Adding deb-src entries for the machine's Debian sources" >&2
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" | "${sudo[@]}" tee "/etc/apt/sources.list.d/astral-src-$(basename "$f")" >/dev/null
  done
  if [ -s /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo[@]}" tee /etc/apt/sources.list.d/astral-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
fi

# puppeteer-core for the browser test, at the version of the lock file (again when the lock file changes).
browser_test="$root/tests/web/browser"
if ! cmp -s "$browser_test/package-lock.json" "$browser_test/node_modules/.installed-lock.json" 2>/dev/null; then
  (cd "$browser_test" && npm ci --no-audit --no-fund --loglevel=error >&2)
  cp "$browser_test/package-lock.json" "$browser_test/node_modules/.installed-lock.json"
fi

# Source package => the installed package whose source version is taken (the native build's versions).
# zlib stays at its release version: the mirror does not carry the security update's source.
declare -A version_of=(
  [libsdl2]=libsdl2-dev [libsdl2-ttf]=libsdl2-ttf-dev [freetype]=libfreetype-dev [bullet]=libbullet-dev
  [yaml-cpp]=libyaml-cpp-dev [googletest]=libgtest-dev
)
sources=(zlib=1:1.2.13.dfsg-1)
for src in libsdl2 libsdl2-ttf freetype bullet yaml-cpp googletest; do
  version="$(dpkg-query -W -f='${source:Version}' "${version_of[$src]}" 2>/dev/null || true)"
  sources+=("$src${version:+=$version}")
done
emcc_version="$(emcc -dumpversion 2>/dev/null)"
# The key: the source versions, the toolchain and the recipe below (raise it when the build steps change).
recipe=2
key="$(printf '%s\n' "${sources[@]}" "emcc-$emcc_version" "recipe-$recipe" | sha1sum | cut -c1-12)"
deps="$root/build/web-deps/$key"
prefix="$deps/prefix"
current="$root/build/web-deps/current"
if [ -e "$deps/done" ]; then
  ln -sfn "$key" "$current"
  echo "$deps"
  exit 0
fi

echo "Building the web libraries into $deps (jobs: $jobs)" >&2
rm -rf "$deps"
mkdir -p "$deps/src" "$prefix/lib/pkgconfig" "$prefix/include"
printf '%s\n' "${sources[@]}" "emcc-$emcc_version" "recipe-$recipe" >"$deps/versions"
(cd "$deps/src" && apt-get source -qq "${sources[@]}" >/dev/null 2>"$deps/apt-source.log") || {
  cat "$deps/apt-source.log" >&2
  exit 1
}
source_dir() { find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
flags="-O2"

cmake_build() { # NAME SOURCE_DIR EXTRA_FLAGS [CMAKE ARGS...]
  local name="$1" dir="$2" extra="$3"
  shift 3
  echo "  $name" >&2
  emcmake cmake -S "$dir" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags $extra" -DCMAKE_CXX_FLAGS="$flags $extra" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$deps/$name.log" 2>&1 || { tail -n 40 "$deps/$name.log" >&2; exit 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/$name.log" 2>&1 \
    && cmake --install "$deps/build/$name" >>"$deps/$name.log" 2>&1 || { tail -n 40 "$deps/$name.log" >&2; exit 1; }
}

# SDL2's configure runs about 300 checks one after another, so it builds beside the others. Each check only
# compiles (linking a WebAssembly program takes twice as long); the two whose answer needs the linker are given:
# Emscripten's libc carries iconv (there is no libiconv), and its linker takes no --no-undefined.
cmake_build sdl2 "$(source_dir libsdl2)" "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_LIBICONV=OFF -DHAVE_NO_UNDEFINED=OFF &
sdl2_job=$!
# A failure elsewhere waits for it, so that nothing writes into the folder after this script has ended.
trap 'wait "$sdl2_job" 2>/dev/null || true' EXIT

# zlib: its CMake build insists on a shared library; its C files need nothing but the compiler.
zlib="$(source_dir zlib)"
echo "  zlib" >&2
mkdir -p "$deps/build/zlib"
(cd "$deps/build/zlib" &&
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do echo "$c"; done | xargs -P "$jobs" -I{} emcc $flags -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$zlib/{}.c" -o "{}.o" &&
  emar rcs "$prefix/lib/libz.a" ./*.o)
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF

cmake_build freetype "$(source_dir freetype)" "" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_build bullet "$(source_dir bullet)" "" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
# yaml-cpp reports faults in the files by exceptions, which the game catches; GoogleTest catches them too.
# Its emitter binds static references to temporaries, whose clean-up clang 14 registers for the exit with the
# wrong WebAssembly signature (the program fails as it exits); through atexit they get a proper wrapper.
cmake_build yaml-cpp "$(source_dir yaml-cpp)" "-fexceptions -fno-use-cxa-atexit" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
  -DYAML_BUILD_SHARED_LIBS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
cmake_build googletest "$(source_dir googletest)" -fexceptions -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
wait "$sdl2_job"
cmake_build sdl2-ttf "$(source_dir libsdl2-ttf)" "" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DSDL2_DIR="$prefix/lib/cmake/SDL2"

rm -rf "$deps/src" "$deps/build"
touch "$deps/done"
ln -sfn "$key" "$current"
echo "$deps"
