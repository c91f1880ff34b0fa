#pragma once

namespace vekta {

// Blocks of memory larger than 128 KiB (the pictures of full-screen windows)
// are mapped on their own, so that freeing one gives it back to the system.
// Left to itself the C library raises that size to the largest block freed
// so far (up to 32 MiB), and the next such blocks then come from the heap,
// which keeps them: a standby screen opened and closed at 1280x1024 left
// 5 MiB a time behind. Call before the first window.
void returnLargeBlocksWhenFreed();

} // namespace vekta
