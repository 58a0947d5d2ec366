#include "engine/physics/detail/box_grid.h"

#include <algorithm>
#include <cmath>

namespace astral::detail {
namespace {

constexpr int32_t kMaxSpan = 4;          ///< cells along an axis beyond which a box counts as large
constexpr float kCellLimit = 1 << 20;    ///< cell coordinates are clamped here: far boxes share the edge cells
constexpr float kFallbackCell = 1;       ///< when the boxes have no size

bool overlap(const BoxGrid::Box& a, const BoxGrid::Box& b) {
    return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1] &&
           a.min[2] <= b.max[2] && b.min[2] <= a.max[2];
}

bool layers_pair(const BoxGrid::Box& a, const BoxGrid::Box& b) { return (a.pairs_with & b.layer_bit) != 0; }

BoxGrid::Pair ordered(uint32_t a, uint32_t b) { return a < b ? BoxGrid::Pair{a, b} : BoxGrid::Pair{b, a}; }

}  // namespace

void BoxGrid::find_pairs(const std::vector<Box>& boxes, std::vector<Pair>& out) {
    out.clear();
    if (boxes.size() < 2) return;
    inverse_cell_ = 1 / cell_size(boxes);
    list_boxes(boxes);
    sort_into_buckets();
    pairs_in_buckets(boxes, out);
    pairs_of_large(boxes, out);
}

// Twice the median of the boxes' largest sides: a typical box touches one or two cells along each axis.
float BoxGrid::cell_size(const std::vector<Box>& boxes) {
    sizes_.clear();
    for (const Box& b : boxes) {
        sizes_.push_back(std::max({b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]}));
    }
    auto middle = sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.size() / 2);
    std::nth_element(sizes_.begin(), middle, sizes_.end());
    float size = 2 * *middle;
    return std::isfinite(size) && size > 0 ? size : kFallbackCell;
}

BoxGrid::Cell BoxGrid::cell_of(const float point[3]) const {
    auto axis = [&](int i) {
        return static_cast<int32_t>(std::floor(std::clamp(point[i] * inverse_cell_, -kCellLimit, kCellLimit)));
    };
    return {axis(0), axis(1), axis(2)};
}

void BoxGrid::list_boxes(const std::vector<Box>& boxes) {
    entries_.clear();
    large_.clear();
    lowest_.resize(boxes.size());
    is_large_.assign(boxes.size(), 0);
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        Cell lo = cell_of(boxes[i].min), hi = cell_of(boxes[i].max);
        lowest_[i] = lo;
        if (hi.x - lo.x >= kMaxSpan || hi.y - lo.y >= kMaxSpan || hi.z - lo.z >= kMaxSpan) {
            is_large_[i] = 1;
            large_.push_back(i);
            continue;
        }
        for (int32_t x = lo.x; x <= hi.x; ++x) {
            for (int32_t y = lo.y; y <= hi.y; ++y) {
                for (int32_t z = lo.z; z <= hi.z; ++z) entries_.push_back({{x, y, z}, i});
            }
        }
    }
}

uint32_t BoxGrid::bucket_of(const Cell& c) const {
    uint32_t h = static_cast<uint32_t>(c.x) * 73856093u ^ static_cast<uint32_t>(c.y) * 19349663u ^
                 static_cast<uint32_t>(c.z) * 83492791u;
    return (h ^ (h >> 15)) & bucket_mask_;
}

// A counting sort of the entries by the hash of their cell: one pass to count, one to place.
void BoxGrid::sort_into_buckets() {
    uint32_t buckets = 64;
    while (buckets < 2 * entries_.size()) buckets *= 2;
    bucket_mask_ = buckets - 1;
    starts_.assign(buckets + 1, 0);
    for (const Entry& e : entries_) ++starts_[bucket_of(e.cell) + 1];
    for (uint32_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
    sorted_.resize(entries_.size());
    cursor_.assign(starts_.begin(), starts_.end() - 1);
    for (const Entry& e : entries_) sorted_[cursor_[bucket_of(e.cell)]++] = e;
}

// Within a bucket, two entries of the same cell are a candidate pair; the pair is reported by the lowest cell
// both boxes touch (the cell of the larger of their lowest corners), so by exactly one of their shared cells.
void BoxGrid::pairs_in_buckets(const std::vector<Box>& boxes, std::vector<Pair>& out) const {
    for (size_t bucket = 0; bucket + 1 < starts_.size(); ++bucket) {
        for (uint32_t i = starts_[bucket]; i < starts_[bucket + 1]; ++i) {
            const Entry& a = sorted_[i];
            const Box& box_a = boxes[a.box];
            for (uint32_t j = i + 1; j < starts_[bucket + 1]; ++j) {
                const Entry& b = sorted_[j];
                if (!(a.cell == b.cell)) continue;
                const Box& box_b = boxes[b.box];
                if (!layers_pair(box_a, box_b) || !overlap(box_a, box_b)) continue;
                const Cell& la = lowest_[a.box];
                const Cell& lb = lowest_[b.box];
                Cell shared{std::max(la.x, lb.x), std::max(la.y, lb.y), std::max(la.z, lb.z)};
                if (shared == a.cell) out.push_back(ordered(a.box, b.box));
            }
        }
    }
}

void BoxGrid::pairs_of_large(const std::vector<Box>& boxes, std::vector<Pair>& out) const {
    for (uint32_t large : large_) {
        const Box& box = boxes[large];
        for (uint32_t other = 0; other < boxes.size(); ++other) {
            if (other == large || (is_large_[other] && other < large)) continue;
            if (layers_pair(box, boxes[other]) && overlap(box, boxes[other])) out.push_back(ordered(large, other));
        }
    }
}

}  // namespace astral::detail
