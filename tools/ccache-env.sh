# Sourced by the build scripts (after setting root): when ccache is there, the paths under the
# checkout are hashed relative to it, so a fresh clone in another folder reuses what an earlier
# checkout compiled. Settings already in the environment win.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
