// Handle tables: the small integers that stand for objects a caller never
// holds by address (a window system's anchor blocks, queues and windows, a
// profile facility's open profiles). A handle is never given out twice, so
// a stale handle finds nothing instead of some newer object that took its
// place: once the last handle of the range has been given out, the table
// gives out no more.
#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <utility>

namespace base {

template <std::unsigned_integral Handle, typename T> class HandleTable {
  public:
    // first: the first handle given out; 0 stands for no object and is
    // never one. Tables of different kinds start in different places, so
    // that a handle of one kind does not name an object of another.
    explicit HandleTable(Handle first) : next_(first) {}

    // The new handle of object, or 0 (object dropped) when every handle
    // has been given out.
    Handle add(std::unique_ptr<T> object) {
        if (next_ == 0) {
            return 0;
        }
        const Handle handle = next_++; // past the largest handle: 0, none left
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    // The object of handle, or null when there is none (0, stale, foreign).
    T *find(Handle handle) const {
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second.get();
    }

    // Removes the object and hands it to the caller, so that it can be
    // taken apart after its handle is gone; null when there is none.
    std::unique_ptr<T> remove(Handle handle) {
        const auto found = objects_.find(handle);
        if (found == objects_.end()) {
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    bool empty() const { return objects_.empty(); }

    // Every object with its handle, in the order the handles were given out.
    template <typename F> void forEach(F &&visit) const {
        for (const auto &[handle, object] : objects_) {
            visit(handle, *object);
        }
    }

  private:
    Handle next_;
    std::map<Handle, std::unique_ptr<T>> objects_;
};

} // namespace base
