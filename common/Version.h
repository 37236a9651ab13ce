// The suite's version, written once: the resource scripts (version blocks,
// About boxes), the generated manifest and the programs all take it from here.
// Plain macros only, so that the resource compiler can read this file too.
#pragma once

#define ZS_VERSION_MAJOR 4
#define ZS_VERSION_MINOR 5
#define ZS_VERSION_TEXT "4.5"
