#!/bin/sh
# Compiler launcher for the Windows tree: compiles with clang for the same
# i686 mingw target in place of the mingw gcc or g++ that CMake passes as $1.
# The objects link with the mingw toolchain and its static libraries. The CPU
# stays the mingw compiler's default, so both compilers' code runs on the
# same machines.
case $1 in
  *-gcc*) compiler=clang ;;
  *) compiler=clang++ ;;
esac
shift
exec "$compiler" --target=i686-w64-mingw32 -march=pentiumpro "$@"
