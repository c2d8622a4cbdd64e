// Overwriting memory that held secret bytes (a pass phrase, a text typed
// into a field, the bytes digested from them) before it is reused or goes
// back to the allocator, in a form that the optimiser may not drop even
// when the memory is never read again.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// Sets the count bytes at bytes to zero.
void secure_wipe(void *bytes, std::size_t count);

// Sets every byte that the string's buffer holds to zero, the capacity
// beyond its size included, and leaves the string empty.
void secure_wipe(std::string &text);

} // namespace base
