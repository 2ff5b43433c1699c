#pragma once

#include <memory>

namespace zibble {

// A weak reference to a node (or any object that hands out a liveness token):
// get() answers null once the object is destroyed. Cheap to copy; never keeps
// the object alive.
template <typename T>
class NodeRef {
  public:
    NodeRef() = default;
    NodeRef(T* ptr, std::weak_ptr<void> alive) : ptr_(ptr), alive_(std::move(alive)) {}

    template <typename U>
    NodeRef(const NodeRef<U>& other) : ptr_(other.ptr_), alive_(other.alive_) {}

    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return alive_.expired(); }
    void reset() {
        ptr_ = nullptr;
        alive_.reset();
    }

  private:
    template <typename U>
    friend class NodeRef;
    T* ptr_ = nullptr;
    std::weak_ptr<void> alive_;
};

}  // namespace zibble
