#pragma once

#include <cstdlib>
#include <memory>

namespace dropreceiver {

struct FreeWithCFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

// xcb hands out replies, events and errors allocated with malloc, for the caller to free.
template <typename T> using XcbReply = std::unique_ptr<T, FreeWithCFree>;

} // namespace dropreceiver
