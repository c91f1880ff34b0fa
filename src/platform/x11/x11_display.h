#pragma once

// Xlib's Display, without pulling Xlib's macros into every file.
struct _XDisplay;

namespace vekta {

// The X display connection the application runs on, or null on another
// platform (or before the application object exists).
_XDisplay* applicationX11Display();

// Whether the X server is XWayland (by an extension of its name, or the
// names of its outputs); false without a display.
bool isXWayland(_XDisplay* display);

} // namespace vekta
