// The stub image's places in the build trees, given by the build as
// ZS_SFX_STUB_CANDIDATES: a list of string literals.
#include "stub/StubLocate.h"

#ifndef ZS_SFX_STUB_CANDIDATES
#define ZS_SFX_STUB_CANDIDATES "Hatch.exe"
#endif

static const char* const kCandidates[] = {ZS_SFX_STUB_CANDIDATES};

const char* SfxStubCandidate(int index) {
    if (index < 0 || index >= (int)(sizeof kCandidates / sizeof kCandidates[0])) return 0;
    return kCandidates[index];
}
