#include "engine/physics/detail/box_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace astral::detail {
namespace {

constexpr int32_t kMaxSpan = 4;        ///< cells along an axis beyond which a box counts as large
constexpr float kCellLimit = 1 << 20;  ///< cell coordinates are clamped here: far boxes share the edge cells
constexpr float kFallbackCell = 1;     ///< when the boxes have no size
constexpr size_t kSizeSamples = 257;   ///< boxes whose sizes choose the cell
constexpr float kUndividedSpan = 4;    ///< cells an axis may span and still be left undivided

// floor() for values well inside the int32 range, without a library call.
int32_t floor_to_int(float v) {
    auto truncated = static_cast<int32_t>(v);
    return truncated - (v < static_cast<float>(truncated));
}

// The cell of a coordinate along one axis (`inverse` is 1 / the cell, or 0 for an axis not divided).
int32_t cell_along(float v, float inverse) {
    return floor_to_int(std::clamp(v * inverse + 0.5f, -kCellLimit, kCellLimit));
}

// All six comparisons, without a branch between them: most candidates fail one of them, unpredictably.
template <class A, class B>
bool overlap(const A& a, const B& b) {
    return static_cast<bool>((a.min[0] <= b.max[0]) & (b.min[0] <= a.max[0]) & (a.min[1] <= b.max[1]) &
                             (b.min[1] <= a.max[1]) & (a.min[2] <= b.max[2]) & (b.min[2] <= a.max[2]));
}

bool layers_pair(const BoxGrid::Box& a, const BoxGrid::Box& b) {
    return (a.pairs_with & b.layer_bit) != 0;
}

BoxGrid::Pair ordered(uint32_t a, uint32_t b) {
    return a < b ? BoxGrid::Pair{a, b} : BoxGrid::Pair{b, a};
}

}  // namespace

void BoxGrid::find_pairs(const std::vector<Box>& boxes, std::vector<Pair>& out) {
    out.clear();
    large_.clear();
    if (boxes.size() < 2) return;
    divide_axes(boxes, cell_size(boxes));
    order_by_layer(boxes);
    list_boxes(boxes);
    sort_into_buckets(boxes);
    pairs_in_buckets(boxes, out);
    pairs_of_large(boxes, out);
}

// Twice the median of the boxes' largest sides (of an evenly spaced sample of them): a typical box touches
// one or two cells along each axis.
float BoxGrid::cell_size(const std::vector<Box>& boxes) {
    sizes_.clear();
    size_t stride = boxes.size() / kSizeSamples + 1;
    for (size_t i = 0; i < boxes.size(); i += stride) {
        const Box& b = boxes[i];
        sizes_.push_back(std::max({b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]}));
    }
    auto middle = sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.size() / 2);
    std::nth_element(sizes_.begin(), middle, sizes_.end());
    float size = 2 * *middle;
    return std::isfinite(size) && size > 0 ? size : kFallbackCell;
}

// Cells are offset by half a cell, so that boxes centred on the play plane (y = 0) and thinner than a cell
// lie in one layer of cells rather than two.
void BoxGrid::divide_axes(const std::vector<Box>& boxes, float cell) {
    for (int axis = 0; axis < 3; ++axis) {
        float lo = boxes[0].min[axis], hi = boxes[0].max[axis];
        for (const Box& b : boxes) {
            lo = std::min(lo, b.min[axis]);
            hi = std::max(hi, b.max[axis]);
        }
        inverse_cell_[axis] = hi - lo <= kUndividedSpan * cell ? 0 : 1 / cell;
    }
}

// The boxes are listed layer by layer: the sort into buckets keeps that order, so each bucket holds its
// entries grouped by layer.
void BoxGrid::order_by_layer(const std::vector<Box>& boxes) {
    uint32_t starts[33] = {};
    for (const Box& b : boxes) ++starts[std::countr_zero(b.layer_bit) + 1];
    for (int i = 0; i < 32; ++i) starts[i + 1] += starts[i];
    by_layer_.resize(boxes.size());
    for (uint32_t i = 0; i < boxes.size(); ++i) by_layer_[starts[std::countr_zero(boxes[i].layer_bit)]++] = i;
}

void BoxGrid::list_boxes(const std::vector<Box>& boxes) {
    entries_.clear();
    large_.clear();
    lowest_.resize(boxes.size());
    is_large_.assign(boxes.size(), 0);
    first_cell_ = {INT32_MAX, INT32_MAX, INT32_MAX};
    last_cell_ = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (uint32_t i : by_layer_) {
        const Box& box = boxes[i];
        Cell lo{cell_along(box.min[0], inverse_cell_[0]), cell_along(box.min[1], inverse_cell_[1]),
                cell_along(box.min[2], inverse_cell_[2])};
        Cell hi{cell_along(box.max[0], inverse_cell_[0]), cell_along(box.max[1], inverse_cell_[1]),
                cell_along(box.max[2], inverse_cell_[2])};
        lowest_[i] = lo;
        if (hi.x - lo.x >= kMaxSpan || hi.y - lo.y >= kMaxSpan || hi.z - lo.z >= kMaxSpan) {
            is_large_[i] = 1;
            large_.push_back(i);
            continue;
        }
        first_cell_ = {std::min(first_cell_.x, lo.x), std::min(first_cell_.y, lo.y),
                       std::min(first_cell_.z, lo.z)};
        last_cell_ = {std::max(last_cell_.x, hi.x), std::max(last_cell_.y, hi.y),
                      std::max(last_cell_.z, hi.z)};
        for (int32_t x = lo.x; x <= hi.x; ++x) {
            for (int32_t y = lo.y; y <= hi.y; ++y) {
                for (int32_t z = lo.z; z <= hi.z; ++z)
                    entries_.push_back({{x, y, z}, i, boxes[i].layer_bit, 0});
            }
        }
    }
}

uint32_t BoxGrid::bucket_of(const Cell& c) const {
    if (dense_) {
        return static_cast<uint32_t>(c.x - first_cell_.x) +
               span_x_ * (static_cast<uint32_t>(c.y - first_cell_.y) +
                          span_y_ * static_cast<uint32_t>(c.z - first_cell_.z));
    }
    uint32_t h = static_cast<uint32_t>(c.x) * 73856093u ^ static_cast<uint32_t>(c.y) * 19349663u ^
                 static_cast<uint32_t>(c.z) * 83492791u;
    return (h ^ (h >> 15)) & bucket_mask_;
}

// When the cells the small boxes touch are few enough, each cell is its own bucket (no hashing, no two cells
// in one bucket); otherwise (boxes strayed far apart) the cells are hashed into twice as many buckets as
// entries.
uint32_t BoxGrid::choose_buckets() {
    dense_ = false;
    if (entries_.empty()) return 1;
    int64_t cells = 1;
    const int64_t limit = std::max<int64_t>(64, 2 * static_cast<int64_t>(entries_.size()));
    for (auto [lo, hi] : {std::pair{first_cell_.x, last_cell_.x}, std::pair{first_cell_.y, last_cell_.y},
                          std::pair{first_cell_.z, last_cell_.z}}) {
        cells *= int64_t{hi} - lo + 1;
        if (cells > limit) break;
    }
    if (cells <= limit) {
        dense_ = true;
        span_x_ = static_cast<uint32_t>(last_cell_.x - first_cell_.x + 1);
        span_y_ = static_cast<uint32_t>(last_cell_.y - first_cell_.y + 1);
        return static_cast<uint32_t>(cells);
    }
    uint32_t buckets = 64;
    while (buckets < 2 * entries_.size()) buckets *= 2;
    bucket_mask_ = buckets - 1;
    return buckets;
}

// A counting sort of the entries by their bucket: one pass to count, one to place.
void BoxGrid::sort_into_buckets(const std::vector<Box>& boxes) {
    const uint32_t buckets = choose_buckets();
    starts_.assign(buckets + 1, 0);
    for (Entry& e : entries_) {
        e.bucket = bucket_of(e.cell);
        ++starts_[e.bucket + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
    sorted_.resize(entries_.size());
    extents_.resize(entries_.size());
    cursor_.assign(starts_.begin(), starts_.end() - 1);
    for (const Entry& e : entries_) {
        uint32_t at = cursor_[e.bucket]++;
        sorted_[at] = e;
        const Box& box = boxes[e.box];
        extents_[at] = {{box.min[0], box.min[1], box.min[2]}, {box.max[0], box.max[1], box.max[2]}};
    }
}

// A bucket's entries come in groups of one layer; two groups are compared only when their layers pair. Two
// entries of the same cell are a candidate pair; the pair is reported by the lowest cell both boxes touch
// (the cell of the larger of their lowest corners), so by exactly one of their shared cells.
void BoxGrid::pairs_in_buckets(const std::vector<Box>& boxes, std::vector<Pair>& out) const {
    const uint32_t count = static_cast<uint32_t>(sorted_.size());
    for (uint32_t first = 0, end = 0; first < count;
         first = end) {  // bucket by bucket, the empty ones skipped
        end = starts_[sorted_[first].bucket + 1];
        if (end - first < 2) continue;  // a box alone in its cell: the most common bucket of a sparse field
        for (uint32_t group = first, group_end = first; group < end; group = group_end) {
            const uint32_t layer = sorted_[group].layer_bit;
            while (group_end < end && sorted_[group_end].layer_bit == layer) ++group_end;
            const uint32_t pairs_with = boxes[sorted_[group].box].pairs_with;
            for (uint32_t other = group_end, other_end = group_end; other < end; other = other_end) {
                const uint32_t other_layer = sorted_[other].layer_bit;
                while (other_end < end && sorted_[other_end].layer_bit == other_layer) ++other_end;
                if (pairs_with & other_layer) pairs_between(group, group_end, other, other_end, out);
            }
            if (pairs_with & layer) pairs_between(group, group_end, group, group_end, out);
        }
    }
}

// Entries [a_first, a_end) against [b_first, b_end); the same range is compared with itself once per pair.
void BoxGrid::pairs_between(uint32_t a_first, uint32_t a_end, uint32_t b_first, uint32_t b_end,
                            std::vector<Pair>& out) const {
    const bool same = a_first == b_first;
    for (uint32_t i = a_first; i < a_end; ++i) {
        const Entry& a = sorted_[i];
        const Extent& box_a = extents_[i];
        for (uint32_t j = same ? i + 1 : b_first; j < b_end; ++j) {
            if (!overlap(box_a, extents_[j])) continue;
            const Entry& b = sorted_[j];
            if (!(a.cell == b.cell)) continue;
            const Cell& la = lowest_[a.box];
            const Cell& lb = lowest_[b.box];
            Cell shared{std::max(la.x, lb.x), std::max(la.y, lb.y), std::max(la.z, lb.z)};
            if (shared == a.cell) out.push_back(ordered(a.box, b.box));
        }
    }
}

void BoxGrid::pairs_of_large(const std::vector<Box>& boxes, std::vector<Pair>& out) const {
    for (uint32_t large : large_) {
        const Box& box = boxes[large];
        for (uint32_t other = 0; other < boxes.size(); ++other) {
            if (other == large || (is_large_[other] && other < large)) continue;
            if (layers_pair(box, boxes[other]) && overlap(box, boxes[other]))
                out.push_back(ordered(large, other));
        }
    }
}

}  // namespace astral::detail
