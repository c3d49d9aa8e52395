# shellcheck shell=bash
# Debian's compiler and linker flags, as a package built by dpkg-buildpackage gets them:
# fortified functions, stack protector, full RELRO and immediate binding. Source this file
# from the source root (the flags map that folder to "."); it exports CXXFLAGS (with the
# preprocessor's flags, since the project is C++ only) and LDFLAGS for CMake's first
# configure of a build folder.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS ${CPPFLAGS:-}"

# deb_flags_of BUILD_DIR: succeeds when that build was configured with exactly these flags
# and an optimised build type, so that its programs are what the package would hold.
deb_flags_of() {
  local cache="$1/CMakeCache.txt"
  [ -f "$cache" ] || return 1
  deb_cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | tr -s ' ' | sed 's/^ //; s/ $//'; }
  deb_same() { [ "$(deb_cached "$1")" = "$(printf '%s' "$2" | tr -s ' ' | sed 's/^ //; s/ $//')" ]; }
  deb_same CMAKE_CXX_FLAGS "$CXXFLAGS" && deb_same CMAKE_EXE_LINKER_FLAGS "$LDFLAGS" &&
    case "$(deb_cached CMAKE_BUILD_TYPE)" in Release | RelWithDebInfo) true ;; *) false ;; esac
}
