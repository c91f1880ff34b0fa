#include "platform/linux/large_blocks.h"

#include <malloc.h>

namespace vekta {

void returnLargeBlocksWhenFreed() {
    // Setting the size at all turns its raising off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace vekta
