# Sourced by the build scripts (after setting root): when ccache is there, the paths under the
# checkout are hashed relative to it, so a fresh clone in another folder reuses what an earlier
# checkout compiled. Settings already in the environment win.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # Room for the four trees of a CI run (plain, both sanitizers, fuzz): at ccache's own 5 GB the
  # last trees pushed the first ones out, and a run after a warm session compiled everything again.
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
fi
