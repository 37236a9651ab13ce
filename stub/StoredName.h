// The check every stored name passes before the stub makes a path of it.
#pragma once

// 1 when `name` is a relative path that stays below the folder it is joined
// to: not empty, no drive, no leading separator, no "." or ".." component
// (nor one of dots and spaces only, which Windows reads as such), no
// characters that Windows refuses in names, no device names. Either kind
// of separator counts.
int StubNameIsSafe(const char* name);
