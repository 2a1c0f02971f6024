#!/usr/bin/env bash
# Builds the libraries the browser build links -- SDL2, FreeType, SDL2_ttf,
# SDL2_mixer, SQLite and GoogleTest -- for WebAssembly from Debian's own source packages,
# into the prefix given as $1. The prefix is complete only when its stamp file
# exists; a half-built one is wiped and built again.
#
# Source packages come through a private apt configuration with deb-src lines
# derived from the system's own sources, so /etc/apt stays untouched.
set -euo pipefail

prefix=$1
jobs=${GLINTORA_JOBS:-$(nproc)}
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "$prefix/.complete" ] && exit 0

rm -rf "$prefix"
mkdir -p "$prefix"
work="$prefix/.work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/src"

# deb-src twins of the system's deb sources.
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$work/apt/sources.list.d/system.list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$work/apt/sources.list.d/system.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/sources.list.d/$(basename "$f")"
done
cat > "$work/apt/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/apt/sources.list.d";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
CONF
export APT_CONFIG="$work/apt/apt.conf"
apt-get update -qq
cd "$work/src"
apt-get source -qq --download-only libsdl2 libsdl2-ttf libsdl2-mixer freetype sqlite3 >/dev/null
for dsc in *.dsc; do dpkg-source -x --no-check "$dsc" >/dev/null; done
unset APT_CONFIG

src_of() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

flags="-O2 -fwasm-exceptions"  # as the game: the two kinds of exceptions do not link together
cmake_common=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags")

build_cmake() {  # source-dir name, cmake options...
  local src=$1; shift
  emcmake cmake -S "$src" -B "$src/build-wasm" "${cmake_common[@]}" "$@" >/dev/null
  cmake --build "$src/build-wasm" -j"$jobs" >/dev/null
  cmake --install "$src/build-wasm" >/dev/null
}

echo "web: building SDL2 for WebAssembly"
build_cmake "$(src_of libsdl2)" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF

echo "web: building FreeType for WebAssembly"
build_cmake "$(src_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DBUILD_SHARED_LIBS=OFF

echo "web: building SDL2_ttf for WebAssembly"
build_cmake "$(src_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DBUILD_SHARED_LIBS=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"

echo "web: building SDL2_mixer for WebAssembly"
# WAV and Ogg Vorbis (its own built-in decoder) are all the game plays.
build_cmake "$(src_of libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DBUILD_SHARED_LIBS=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

echo "web: building SQLite for WebAssembly"
sq="$(src_of sqlite3)"
mkdir -p "$sq/build-wasm"
(cd "$sq/build-wasm" && ../configure >/dev/null && make -s sqlite3.c sqlite3.h >/dev/null)
# No threads in the page: one connection, on the main thread.
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$sq/build-wasm/sqlite3.c" -o "$sq/build-wasm/sqlite3.o"
mkdir -p "$prefix/lib" "$prefix/include"
emar rcs "$prefix/lib/libsqlite3.a" "$sq/build-wasm/sqlite3.o"
cp "$sq/build-wasm/sqlite3.h" "$prefix/include/"

echo "web: building GoogleTest for WebAssembly"
cp -r /usr/src/googletest "$work/src/googletest"
build_cmake "$work/src/googletest" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON

# Header-only libraries the game uses, outside the system include folder so
# the cross build cannot pick up anything else from there.
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/stb "$prefix/include/"
# The game's build finds its libraries through pkg-config. SDL2_ttf's cmake
# build writes no .pc file; WebGL comes with emscripten itself.
pc="$prefix/lib/pkgconfig"
cat > "$pc/SDL2_ttf.pc" <<PC
prefix=$prefix
Name: SDL2_ttf
Description: TrueType fonts for SDL2, built for WebAssembly
Version: $(sed -n 's/.*SDL_TTF_MAJOR_VERSION[[:space:]]*\([0-9]*\).*/\1/p' "$prefix/include/SDL2/SDL_ttf.h" | head -n1)
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_ttf -lfreetype
Cflags: -I\${prefix}/include/SDL2
PC
cat > "$pc/SDL2_mixer.pc" <<PC
prefix=$prefix
Name: SDL2_mixer
Description: sound mixing for SDL2, built for WebAssembly
Version: 2
Requires: sdl2
Libs: -L\${prefix}/lib -lSDL2_mixer
Cflags: -I\${prefix}/include/SDL2
PC
cat > "$pc/glesv2.pc" <<PC
Name: glesv2
Description: OpenGL ES 3.0 as WebGL 2, provided by emscripten
Version: 3.0
Libs:
Cflags:
PC
cat > "$pc/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: single-file libraries (headers only)
Version: 0
Cflags: -I\${prefix}/include/stb
PC

# libc++ of older emscripten releases keeps coroutines under experimental/.
if ! echo '#include <coroutine>' | em++ -std=c++20 -x c++ -fsyntax-only - 2>/dev/null; then
  mkdir -p "$prefix/compat"
  cp "$here/compat/coroutine" "$prefix/compat/coroutine"
fi

rm -rf "$work"
touch "$prefix/.complete"
