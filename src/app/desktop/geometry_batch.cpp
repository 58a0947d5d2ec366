/*
 * Gathers vertices and indices until the texture or blend mode changes, then draws the run in one
 * renderer call or, where the software canvas can take it, triangle by triangle. Rectangles,
 * copies and images are drawn at once, each after a flush, so things appear in the order they were
 * asked for. The offset and the flip are applied as a position comes in, so a later set_offset()
 * does not move what is already collected.
 */
#include "app/desktop/geometry_batch.h"

#include <algorithm>
#include <utility>

#include "app/desktop/software_canvas.h"

namespace astral {
namespace {
SDL_BlendMode sdl_blend(Blend blend) {
    switch (blend) {
        case Blend::opaque: return SDL_BLENDMODE_NONE;
        case Blend::add: return SDL_BLENDMODE_ADD;
        case Blend::alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}
}  // namespace

SDL_Color to_sdl(Color c) {
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, and 1.0 stays 255.
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void GeometryBatch::use(SDL_Texture* texture, Blend blend) {
    if (texture == texture_ && blend == blend_) return;
    flush();
    texture_ = texture;
    blend_ = blend;
}

// The index is good only until the next flush, which empties the vertices. A use() that changes
// state, a sprite, a rectangle or a copy in between makes it stale, so a shape's vertices and
// triangles belong together.
int GeometryBatch::vertex(Vec2 screen, SDL_Color color, Vec2 uv) {
    Vec2 at = on_target(screen);
    vertices_.push_back({{at.x, at.y}, color, {uv.x, uv.y}});
    return static_cast<int>(vertices_.size()) - 1;
}

void GeometryBatch::triangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void GeometryBatch::sprite(Vec2 center, float half, SDL_Color color) {
    // A copy each: the software renderer blits a rectangle far faster than it fills two textured triangles,
    // and the GPU renderers join a run of copies of one texture into one draw themselves.
    copy(texture_, center.x - half, center.y - half, half * 2, half * 2, color, blend_);
}

void GeometryBatch::flush() {
    if (!indices_.empty()) {
        // The canvas takes only untextured runs that replace or mix. Textured or additive runs,
        // and those for which begin() returns false, go through the renderer.
        if (!texture_ && blend_ != Blend::add && canvas_ && canvas_->begin()) paint();
        else render();
        triangles_drawn_ += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
}

void GeometryBatch::render() {
    SDL_BlendMode mode = sdl_blend(blend_);
    // SDL keeps the blend mode of textured triangles on the texture and that of plain ones on the
    // renderer, so it is set on whichever applies.
    if (texture_) SDL_SetTextureBlendMode(texture_, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void GeometryBatch::paint() {
    auto same = [](const SDL_Color& a, const SDL_Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    for (size_t i = 0; i < indices_.size(); i += 3) {
        const SDL_Vertex &a = vertices_[static_cast<size_t>(indices_[i])],
                         &b = vertices_[static_cast<size_t>(indices_[i + 1])],
                         &c = vertices_[static_cast<size_t>(indices_[i + 2])];
        const SDL_FPoint points[3] = {a.position, b.position, c.position};
        // One colour at all three corners needs no shading across the triangle and takes the flat
        // fill.
        if (same(a.color, b.color) && same(a.color, c.color)) {
            canvas_->fill_triangle(points, a.color, blend_ == Blend::alpha);
        } else {
            const SDL_Color colors[3] = {a.color, b.color, c.color};
            canvas_->fill_shaded_triangle(points, colors, blend_ == Blend::alpha);
        }
    }
}

void GeometryBatch::fill_rect(float x, float y, float width, float height, SDL_Color color, Blend blend) {
    if (color.a == 0 || width <= 0 || height <= 0) return;
    flush();
    // SDL wants the top edge, hence the height in the subtraction: on a screen 960 high, y 10 and
    // height 20 with no offset give a top of 930.
    SDL_FRect rect{x + offset_.x, screen_height_ - y - offset_.y - height, width, height};
    if (blend == Blend::alpha && canvas_ && canvas_->begin()) {
        canvas_->blend_rect(rect, color);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend));
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &rect);
}

void GeometryBatch::copy(SDL_Texture* texture, float x, float y, float width, float height, SDL_Color color, Blend blend) {
    if (!texture || color.a == 0 || width <= 0 || height <= 0) return;
    flush();
    // The blend mode and tint stay on the texture after a copy, so each copy sets all three
    // afresh.
    SDL_SetTextureBlendMode(texture, sdl_blend(blend));
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_FRect rect{x + offset_.x, screen_height_ - y - offset_.y - height, width, height};
    SDL_RenderCopyF(renderer_, texture, nullptr, &rect);
}

void GeometryBatch::blend_image(SDL_Texture* texture, const std::vector<Uint32>& pixels, int width, float x, float y,
                                SDL_Color tint) {
    if (width <= 0 || pixels.empty() || tint.a == 0) return;
    int height = static_cast<int>(pixels.size()) / width;
    flush();
    if (canvas_ && canvas_->begin()) {
        // The canvas takes the top-left corner, which is y plus the height before the flip: y 100
        // and height 20 on a screen 960 high land at 840.
        Vec2 top_left = on_target({x, y + static_cast<float>(height)});
        canvas_->blend_pixels(pixels.data(), width, height, {top_left.x, top_left.y}, tint);
        return;
    }
    copy(texture, x, y, static_cast<float>(width), static_cast<float>(height), tint, Blend::alpha);
}

int GeometryBatch::take_triangle_count() { return std::exchange(triangles_drawn_, 0); }

}  // namespace astral
