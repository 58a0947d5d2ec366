#pragma once
// Memory for node-based containers whose nodes come and go by the hundred each step (the physics' trigger
// pairs): a freed node goes to a free list of its size and is handed out again, and new ones are cut from
// large blocks, instead of a trip to the heap for each. Single-threaded; the blocks live as long as the pool.

#include <cstddef>
#include <memory>
#include <vector>

namespace astral {

class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    /// Memory for `bytes`, aligned for any type; valid until deallocate or the pool's end.
    void* allocate(size_t bytes);
    /// Returns memory from allocate with the same `bytes`.
    void deallocate(void* memory, size_t bytes) noexcept;

private:
    struct FreeNode {
        FreeNode* next;
    };
    struct SizeClass {
        size_t bytes;
        FreeNode* free = nullptr;
    };
    static constexpr size_t kLargestNode = 256;  ///< larger requests (bucket arrays) go to the heap
    static constexpr size_t kBlockBytes = 64 * 1024;

    SizeClass& size_class(size_t bytes);

    std::vector<SizeClass> classes_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* cursor_ = nullptr;
    size_t left_ = 0;
};

/// A standard allocator drawing on a NodePool, which must outlive the container.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(NodePool& pool) : pool_(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool()) {}

    T* allocate(size_t count) { return static_cast<T*>(pool_->allocate(count * sizeof(T))); }
    void deallocate(T* memory, size_t count) noexcept { pool_->deallocate(memory, count * sizeof(T)); }
    NodePool* pool() const { return pool_; }

    template <class U>
    bool operator==(const PoolAllocator<U>& other) const {
        return pool_ == other.pool();
    }

private:
    NodePool* pool_;
};

}  // namespace astral
