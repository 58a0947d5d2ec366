/*
 * Serves small requests from per-size free lists, then from the current block, and large ones from
 * the heap. Sizes are rounded the same way on both paths, so a node returns to the list it came
 * from.
 */
#include "engine/core/node_pool.h"

#include <new>

namespace astral {
namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

size_t rounded_up(size_t bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

NodePool::SizeClass& NodePool::size_class(size_t bytes) {
    for (SizeClass& c : classes_) {
        if (c.bytes == bytes) return c;
    }
    return classes_.emplace_back(SizeClass{bytes});
}

void* NodePool::allocate(size_t bytes) {
    bytes = rounded_up(bytes);
    if (bytes > kLargestNode) return ::operator new(bytes);
    SizeClass& c = size_class(bytes);
    if (FreeNode* node = c.free) {
        c.free = node->next;
        return node;
    }
    // The rest of the old block is left unused when a node does not fit.
    if (left_ < bytes) {
        blocks_.push_back(std::make_unique<std::byte[]>(kBlockBytes));
        cursor_ = blocks_.back().get();
        left_ = kBlockBytes;
    }
    void* memory = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return memory;
}

void NodePool::deallocate(void* memory, size_t bytes) noexcept {
    bytes = rounded_up(bytes);
    if (bytes > kLargestNode) {
        ::operator delete(memory);
        return;
    }
    SizeClass& c = size_class(bytes);
    // The list link is stored inside the freed memory itself.
    c.free = new (memory) FreeNode{c.free};
}

}  // namespace astral
