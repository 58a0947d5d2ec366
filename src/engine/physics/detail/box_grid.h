#pragma once
// The broadphase of the trigger pairs: which boxes overlap, among many small moving ones (thousands of
// bullets) and a few large ones (the play area's volume, a boss). A uniform grid is built anew at each step:
// its cell is sized from the boxes (twice the median box; an axis along which all the boxes lie within a few
// cells, such as the height above the play plane, is not divided at all), each box is listed in every cell it
// touches, and a pair is reported only from the lowest cell both touch, so once. Within a cell the boxes are
// grouped by layer, and two groups are compared only when their layers pair: thousands of shots that do not
// pair with each other cost nothing among themselves. Boxes spanning more than a few cells are tested against
// every box instead of being listed in many cells. The cost grows with the number of boxes and of pairs
// found, not with their square; a bounding-volume tree refitted at every step grew faster than that.

#include <cstdint>
#include <utility>
#include <vector>

namespace astral::detail {

class BoxGrid {
public:
    struct Box {
        float min[3];
        float max[3];
        uint32_t layer_bit;   ///< 1 << the box's layer
        uint32_t pairs_with;  ///< the layer bits of the boxes it may pair with: the same for a layer's boxes,
                              ///< and symmetric (a layer pairs with b's when b's pairs with a's)
    };
    using Pair = std::pair<uint32_t, uint32_t>;  ///< indices into the boxes, first < second

    /// Every pair of boxes that overlap or touch and whose layers pair (each other's bit in `pairs_with`),
    /// each once, in an order that depends only on the boxes. `out` is cleared first.
    void find_pairs(const std::vector<Box>& boxes, std::vector<Pair>& out);
    /// The boxes that the last find_pairs tested against every box instead of listing them in cells.
    const std::vector<uint32_t>& large() const { return large_; }

private:
    struct Cell {
        int32_t x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct Entry {
        Cell cell;
        uint32_t box;
        uint32_t layer_bit;
        uint32_t bucket;
    };
    struct Extent {
        float min[3], max[3];
    };

    float cell_size(const std::vector<Box>& boxes);
    void divide_axes(const std::vector<Box>& boxes, float cell);
    void order_by_layer(const std::vector<Box>& boxes);
    void list_boxes(const std::vector<Box>& boxes);
    void sort_into_buckets(const std::vector<Box>& boxes);
    void pairs_in_buckets(const std::vector<Box>& boxes, std::vector<Pair>& out) const;
    void pairs_between(uint32_t a_first, uint32_t a_end, uint32_t b_first, uint32_t b_end,
                       std::vector<Pair>& out) const;
    void pairs_of_large(const std::vector<Box>& boxes, std::vector<Pair>& out) const;
    uint32_t choose_buckets();
    uint32_t bucket_of(const Cell& cell) const;

    float inverse_cell_[3] = {1, 1, 1};  ///< per axis; 0 for an axis that is not divided
    std::vector<float> sizes_;           ///< scratch of cell_size
    std::vector<Cell> lowest_;           ///< each box's lowest cell
    std::vector<uint8_t> is_large_;      ///< per box
    std::vector<uint32_t> large_;        ///< boxes tested against all
    std::vector<uint32_t> by_layer_;     ///< box indices grouped by layer
    std::vector<Entry> entries_;         ///< (cell, box) for every cell a small box touches
    std::vector<Entry> sorted_;          ///< the entries by bucket
    std::vector<Extent> extents_;        ///< beside sorted_: the entry's box, read in turn by the pair search
    std::vector<uint32_t> starts_;       ///< first entry of each bucket in sorted_, and the end
    std::vector<uint32_t> cursor_;       ///< scratch of sort_into_buckets
    uint32_t bucket_mask_ = 0;           ///< hashed buckets
    bool dense_ = false;                 ///< one bucket per cell of [first_cell_, last_cell_]
    Cell first_cell_{}, last_cell_{};    ///< the range of cells the small boxes touch
    uint32_t span_x_ = 0, span_y_ = 0;
};

}  // namespace astral::detail
