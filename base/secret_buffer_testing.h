// A seam for tests of the secret buffer: what a page holds as it goes
// back to the system, after its wipe, read while it is still mapped.
#pragma once

#include <cstddef>

namespace base::secret_buffer_testing {

using ReleaseObserver = void (*)(const unsigned char *page, std::size_t size);

// Every buffer released from now on shows its page to observer (null:
// none) just before the page is unmapped.
void observe_release(ReleaseObserver observer);

} // namespace base::secret_buffer_testing
