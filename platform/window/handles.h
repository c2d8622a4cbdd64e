// Handle tables: the small integers that stand for anchor blocks, queues
// and windows. A handle is never given out twice, so a stale handle finds
// nothing instead of some newer object that took its place.
#pragma once

#include "platform/api/os2def.h"

#include <map>
#include <memory>

namespace platform {

template <typename T> class HandleTable {
  public:
    // first: the first handle given out; each kind starts elsewhere so
    // that a handle of one kind never names an object of another.
    explicit HandleTable(LHANDLE first) : next_(first) {}

    LHANDLE add(std::unique_ptr<T> object) {
        const LHANDLE handle = next_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    // The object of handle, or null when there is none (0, stale, foreign).
    T *find(LHANDLE handle) const {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second.get();
    }

    // Removes the object and hands it to the caller, so that it can be
    // taken apart after its handle is gone.
    std::unique_ptr<T> remove(LHANDLE handle) {
        const auto found = objects_.find(handle);
        if (found == objects_.end()) {
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    bool empty() const { return objects_.empty(); }

    // Handles in the order they were given out.
    template <typename F> void forEach(F &&visit) const {
        for (const auto &[handle, object] : objects_) {
            visit(handle, *object);
        }
    }

  private:
    LHANDLE next_;
    std::map<LHANDLE, std::unique_ptr<T>> objects_;
};

} // namespace platform
