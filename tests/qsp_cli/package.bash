#!/usr/bin/env bash
# qsp installs like a Linux tool: `cmake --install` puts the program, its
# manual page, bash completion, copyright and changelog under the prefix;
# `cpack -G DEB` makes a Debian package that installs into a scratch root
# (dpkg-deb -x) where the installed qsp runs; the manual page renders without
# warnings and names every option; the completion offers exactly the
# options each command's help lists; lintian finds no error or warning (when
# it is installed).
#   package.bash BUILD_DIR
set -u
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qsp_package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$scratch/prefix" > install.log || fail "cmake --install"
for f in bin/qsp share/man/man1/qsp.1.gz share/bash-completion/completions/qsp \
         share/doc/qsp/copyright share/doc/qsp/changelog.gz; do
  [ -f "prefix/$f" ] || fail "cmake --install left out $f"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" > cpack.log 2>&1 ||
  { cat cpack.log; fail "cpack -G DEB"; }
deb=$(ls pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package made"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = qsp ] || fail "package name $(dpkg-deb -f "$deb" Package)"
dpkg-deb -x "$deb" root || fail "dpkg-deb -x"

qsp=root/usr/bin/qsp
version=$(sed -n 's/^#define ZS_VERSION_TEXT "\(.*\)"$/\1/p' "$(dirname "$0")/../../common/Version.h")
[ "$("$qsp" --version)" = "qsp (Zentsuite) $version" ] || fail "installed qsp --version: $("$qsp" --version)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
mkdir -p tree/sub && echo hello > tree/a.txt && seq 1 5000 > tree/sub/b.txt
"$qsp" a -q -r t.qsp tree && "$qsp" x -q t.qsp out && diff -r tree out/tree ||
  fail "installed qsp round trip"

warnings=$(MANWIDTH=80 man --warnings -l root/usr/share/man/man1/qsp.1.gz 2>&1 >man.txt)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
grep -q 'EXIT STATUS' man.txt || fail "manual page without EXIT STATUS"
for option in $(for c in a x l t d compress decompress sfx; do "$qsp" "$c" --help; done |
                grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" man.txt || fail "manual page without $option"
done

# shellcheck source=/dev/null
source root/usr/share/bash-completion/completions/qsp
for command in a x l t d compress decompress sfx; do
  COMP_WORDS=(qsp "$command" --) COMP_CWORD=2
  _qsp
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | grep '^--.' | sort)
  listed=$("$qsp" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ "$offered" = "$listed" ] || fail "completion of qsp $command: [$offered] vs help [$listed]"
done

if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'root privileges' > lintian.txt
  [ "${PIPESTATUS[0]}" -eq 0 ] || { cat lintian.txt; fail "lintian"; }
fi

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb") installs and runs"
