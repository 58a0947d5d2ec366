/*
 * Keeps objects in an array sorted by serial, so lookups are binary searches and the newest object
 * is simply appended. Erasing nulls the object but leaves its entry, and the gaps are closed
 * together later.
 */
#include "engine/core/serial_index.h"

#include <algorithm>

namespace astral {

namespace {
/// Closing the gaps costs a pass over the array: wait until they are a good share of it.
constexpr size_t kFewGaps = 32;
}  // namespace

std::vector<SerialIndex::Entry>::iterator SerialIndex::find_place(uint64_t serial) {
    return std::lower_bound(entries_.begin(), entries_.end(), serial,
                            [](const Entry& e, uint64_t s) { return e.serial < s; });
}

void SerialIndex::insert(uint64_t serial, GameObject* object) {
    if (entries_.empty() || entries_.back().serial < serial) {
        entries_.push_back({serial, object});
        return;
    }
    auto place = find_place(serial);
    if (place != entries_.end() && place->serial == serial) {
        // The serial was erased earlier and its gap is still there: filling it makes one gap
        // fewer.
        if (!place->object) --gaps_;
        place->object = object;
        return;
    }
    entries_.insert(place, {serial, object});
}

void SerialIndex::erase(uint64_t serial) {
    auto place = find_place(serial);
    if (place == entries_.end() || place->serial != serial || !place->object) return;
    // The serial stays, so the array remains sorted for find_place.
    place->object = nullptr;
    ++gaps_;
    // With 100 entries the 51st gap triggers the pass; with 60 it is the 33rd.
    if (gaps_ > kFewGaps && gaps_ * 2 > entries_.size()) {
        std::erase_if(entries_, [](const Entry& e) { return !e.object; });
        gaps_ = 0;
    }
}

void SerialIndex::clear() {
    entries_.clear();
    gaps_ = 0;
}

}  // namespace astral
