# Sourced by the build scripts: one place for the build folder and the compiler cache.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${NORIX_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
# NORIX_JOBS caps the build and test jobs where the machine is shared.
jobs="${NORIX_JOBS:-$(nproc)}"
# Extra cmake arguments (-DNORIX_SANITIZE=ON ...) follow the defaults, so they win.
configure() {
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}
