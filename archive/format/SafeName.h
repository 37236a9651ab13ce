// Which stored names may be written out under a destination folder. An
// archive is untrusted input: a name must never lead outside the folder it
// is expanded into, nor name a device. Kept free of stdio so that the
// self-extracting stub can link it.
#pragma once

// Null when `name` is safe to append to a destination folder, else a short
// reason ("empty name", "rooted name", ...). A name is refused when it is
// empty or 260 bytes or longer; begins with '\\' or '/' (rooted, UNC,
// device-prefixed); holds a colon anywhere (drive or stream); holds a control
// character; or has a component (split on '\\' and '/') that is empty, "."
// or "..", ends in a dot or a space, or is a reserved device name (CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, with or without an extension).
// The add refuses the same names, so that everything stored can be expanded.
const char* UnsafeNameReason(const char* name);

// 1 when UnsafeNameReason finds nothing, else 0.
int IsSafeStoredName(const char* name);
