# Sourced by the scripts that build into build/ (./run.sh, ./test.sh,
# scripts/package.sh): the window, velmira-cli, the tests and the .deb are one
# build there, made with Debian's hardening flags (fortified functions, stack
# protector, read-only relocations, immediate binding) wherever dpkg-buildflags
# is installed. So the tests run the very programs the package holds, and
# scripts/package.sh compiles nothing that ./test.sh has built. Sets
# hardening=(cmake options...), empty without dpkg-buildflags.
hardening=()
if command -v dpkg-buildflags >/dev/null; then
  deb_flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get "$1"; }
  hardening=("-DCMAKE_CXX_FLAGS=$(deb_flags CPPFLAGS) $(deb_flags CXXFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(deb_flags LDFLAGS)")
  unset -f deb_flags
fi
