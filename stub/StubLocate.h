// Where the command-line tool looks for the stub image when it is not told:
// the build trees that made it, compiled in.
#pragma once

// The index-th built-in place of the stub image (a padded Hatch.exe), or
// null past the last. Places that don't exist are the caller's to skip.
const char* SfxStubCandidate(int index);
