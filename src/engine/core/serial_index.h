#pragma once
// Scene objects by creation serial, oldest first: the world's lists of all objects, of the objects of a tag
// and of a name. Objects are nearly always added as the newest and leave in any order, and searches walk
// them oldest first, thousands of times a second: a sorted array walks without a tree's pointer chasing and
// adds and removes without an allocation each. A removal leaves a gap that a later removal closes, once the
// gaps are many.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace astral {

class GameObject;

class SerialIndex {
    struct Entry {
        uint64_t serial;
        GameObject* object;  ///< null: removed
    };

public:
    /// Walks the objects oldest first; invalidated by an insertion or a removal.
    class Iterator {
    public:
        Iterator(const Entry* at, const Entry* end) : at_(at), end_(end) { skip_gaps(); }
        GameObject* operator*() const { return at_->object; }
        Iterator& operator++() {
            ++at_;
            skip_gaps();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void skip_gaps() {
            while (at_ != end_ && !at_->object) ++at_;
        }
        const Entry* at_;
        const Entry* end_;
    };

    /// Adds the object, or replaces the one of the same serial.
    void insert(uint64_t serial, GameObject* object);
    /// Removes the object of that serial, if there is one.
    void erase(uint64_t serial);
    void clear();
    size_t size() const { return entries_.size() - gaps_; }
    bool empty() const { return size() == 0; }

    Iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
    Iterator end() const { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }

private:
    std::vector<Entry>::iterator find_place(uint64_t serial);

    std::vector<Entry> entries_;  ///< by serial
    size_t gaps_ = 0;
};

}  // namespace astral
