#include "app/desktop/backdrop_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "presentation/background_scroller.h"

namespace astral {
namespace {

// How fast each layer moves, as a share of the background's own scroll.
constexpr float kFarCloudSpeed = 0.2f;
constexpr float kStarSpeed = 0.45f;
constexpr float kNearCloudSpeed = 0.7f;
constexpr int kStarsPerTile = 70;
constexpr int kPuffsPerTile = 3;
constexpr float kBarDim = 0.45f;  ///< darkening of the letterbox bars
const Color kDefaultMood{0.28f, 0.22f, 0.69f, 1};

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    return h ^ (h >> 15);
}

float unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF); }

float smooth(float t) { return t * t * (3 - 2 * t); }

/// Value noise on a lattice of `cells_x` by `cells_y` cells that wraps around at 1 in both directions, so that
/// tiles repeat seamlessly.
float wrapped_noise(float u, float v, int cells_x, int cells_y, uint32_t seed) {
    float x = u * static_cast<float>(cells_x), y = v * static_cast<float>(cells_y);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        return unit(hash(static_cast<uint32_t>(i % cells_x), static_cast<uint32_t>(j % cells_y), seed));
    };
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

/// Five octaves of wrapped noise, in about [0, 1]; `aspect` is the tile's height over its width.
float clouds(float u, float v, int aspect, uint32_t seed) {
    float sum = 0, weight = 0.5f;
    for (int octave = 0; octave < 5; ++octave) {
        int cells = 3 << octave;
        sum += weight * wrapped_noise(u, v, cells, cells * aspect, seed + static_cast<uint32_t>(octave));
        weight *= 0.5f;
    }
    return sum / 0.97f;
}

constexpr int kFarW = 256, kFarH = 512;  ///< the far clouds' density grid (one tile, twice as tall as wide)
constexpr int kPuffGrid = 96;            ///< a near cloud's density grid

/// The far layer's density: faint banks of cloud, wrapping around in both directions.
std::vector<float> far_density() {
    std::vector<float> grid(kFarW * kFarH);
    for (int y = 0; y < kFarH; ++y) {
        for (int x = 0; x < kFarW; ++x) {
            float c = clouds((static_cast<float>(x) + 0.5f) / kFarW, (static_cast<float>(y) + 0.5f) / kFarH, 2, 7);
            grid[static_cast<size_t>(y * kFarW + x)] = smooth(std::clamp((c - 0.42f) / 0.4f, 0.0f, 1.0f));
        }
    }
    return grid;
}

/// A near cloud's density: a ragged soft disc.
std::vector<float> puff_density() {
    std::vector<float> grid(kPuffGrid * kPuffGrid);
    for (int y = 0; y < kPuffGrid; ++y) {
        for (int x = 0; x < kPuffGrid; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / kPuffGrid, v = (static_cast<float>(y) + 0.5f) / kPuffGrid;
            float dx = u * 2 - 1, dy = v * 2 - 1;
            float fall = std::max(0.0f, 1 - (dx * dx + dy * dy));
            grid[static_cast<size_t>(y * kPuffGrid + x)] = fall * fall * smooth(std::clamp(clouds(u, v, 1, 21) * 1.6f - 0.45f, 0.0f, 1.0f));
        }
    }
    return grid;
}

/// The grid's value at (u, v) in [0, 1), interpolated between its cells; wrapping around or held at the edges.
float sample(const std::vector<float>& grid, int w, int h, float u, float v, bool wrap) {
    float x = u * static_cast<float>(w) - 0.5f, y = v * static_cast<float>(h) - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        i = wrap ? (i % w + w) % w : std::clamp(i, 0, w - 1);
        j = wrap ? (j % h + h) % h : std::clamp(j, 0, h - 1);
        return grid[static_cast<size_t>(j * w + i)];
    };
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

Uint32 byte(float v) { return static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// An opaque texture is made without alpha, as a window's pixels are: the software renderer then copies it
/// without converting each pixel.
SDL_Texture* make_texture(SDL_Renderer* renderer, int width, int height, const std::vector<Uint32>& pixels, SDL_BlendMode blend) {
    Uint32 format = blend == SDL_BLENDMODE_NONE ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(texture, blend);
    return texture;
}

/// Two looks are alike when no channel differs by more than a few steps: a fading mood rebuilds the textures
/// now and then, not at every frame.
bool alike(SDL_Color a, SDL_Color b) {
    constexpr int kSteps = 6;
    return std::abs(a.r - b.r) <= kSteps && std::abs(a.g - b.g) <= kSteps && std::abs(a.b - b.b) <= kSteps && a.a == b.a;
}

/// Tiles `tile` pixels tall stand at origin - offset + k * tile for every whole k: the lowest one that reaches
/// above `bottom`, and its k (which names the tile, so that it keeps its content while it scrolls).
float first_tile(float bottom, float origin, float tile, double offset, long& k) {
    double base = origin - offset;
    k = static_cast<long>(std::floor((bottom - base) / tile));
    return static_cast<float>(base + static_cast<double>(k) * tile);
}

}  // namespace

BackdropDrawer::BackdropDrawer(SDL_Renderer* renderer)
    : renderer_(renderer), far_density_(far_density()), puff_density_(puff_density()) {}

BackdropDrawer::~BackdropDrawer() { release(); }

void BackdropDrawer::release() {
    if (far_tile_) SDL_DestroyTexture(far_tile_);
    far_tile_ = nullptr;
    for (SDL_Texture*& puff : puffs_) {
        if (puff) SDL_DestroyTexture(puff);
        puff = nullptr;
    }
    for (std::vector<Uint32>& pixels : puff_pixels_) pixels.clear();
}

void BackdropDrawer::prepare(int tile_width, SDL_Color space, SDL_Color far_tint, SDL_Color near_tint) {
    if (far_tile_ && tile_width == built_.tile_width && alike(space, built_.space) && alike(far_tint, built_.far_tint) &&
        alike(near_tint, built_.near_tint)) {
        return;
    }
    release();
    built_ = {tile_width, space, far_tint, near_tint};
    // The far tile, opaque: the camera's background where there is no cloud, the mood's colour where it is dense.
    int w = std::max(tile_width / kFarScale, 1), h = w * 2;
    std::vector<Uint32> pixels(static_cast<size_t>(w * h));
    auto mix = [](Uint8 a, Uint8 b, float t) { return byte((static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t) / 255.0f); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float d = 0.5f * sample(far_density_, kFarW, kFarH, (static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(h), true);
            pixels[static_cast<size_t>(y * w + x)] = 0xFF000000u | mix(space.r, far_tint.r, d) << 16 |
                                                      mix(space.g, far_tint.g, d) << 8 | mix(space.b, far_tint.b, d);
        }
    }
    far_tile_ = make_texture(renderer_, w, h, pixels, SDL_BLENDMODE_NONE);
    // The near clouds at their few sizes, in their colour, the density as alpha.
    Uint32 rgb = static_cast<Uint32>(near_tint.r) << 16 | static_cast<Uint32>(near_tint.g) << 8 | near_tint.b;
    for (size_t k = 0; k < kPuffSizes; ++k) {
        int size = puff_size(tile_width, k);
        pixels.assign(static_cast<size_t>(size * size), 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float d = sample(puff_density_, kPuffGrid, kPuffGrid, (static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(size), false);
                pixels[static_cast<size_t>(y * size + x)] = rgb | byte(d * static_cast<float>(near_tint.a) / 255.0f) << 24;
            }
        }
        puffs_[k] = make_cropped(size, pixels, puff_crops_[k], puff_pixels_[k]);
    }
}

int BackdropDrawer::puff_size(int tile_width, size_t k) {
    return std::max(static_cast<int>(static_cast<float>(tile_width) * kPuffShares[k]), 1);
}

SDL_Texture* BackdropDrawer::make_cropped(int size, const std::vector<Uint32>& pixels, SDL_Rect& crop,
                                          std::vector<Uint32>& shown) const {
    // Only the rows and columns that show: the software renderer blends every pixel of a copy, clear or not.
    int left = size, right = 0, top = size, bottom = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if ((pixels[static_cast<size_t>(y * size + x)] >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    crop = {left, top, right - left, bottom - top};
    shown.clear();
    if (crop.w <= 0 || crop.h <= 0) return nullptr;
    shown.resize(static_cast<size_t>(crop.w * crop.h));
    for (int y = 0; y < crop.h; ++y) {
        std::copy_n(pixels.begin() + (top + y) * size + left, crop.w, shown.begin() + y * crop.w);
    }
    return make_texture(renderer_, crop.w, crop.h, shown, SDL_BLENDMODE_BLEND);
}

void BackdropDrawer::follow_scroll(const BackgroundScroller& scroller) {
    float z = scroller.transform().position().z;
    if (has_last_z_) {
        float moved = last_z_ - z;
        float wrap = scroller.backgroundHeight;
        if (wrap > 0 && moved < -wrap * 0.5f) moved += wrap;
        if (wrap > 0 && moved > wrap * 0.5f) moved -= wrap;
        travelled_ += moved;
    }
    last_z_ = z;
    has_last_z_ = true;
}

bool BackdropDrawer::draw(World& world, GeometryBatch& batch, SDL_Texture* glow, const Camera& camera, const PixelRect& screen) {
    if (!scroller_) {
        std::vector<BackgroundScroller*> found = world.find_components<BackgroundScroller>();
        if (found.empty()) return false;
        scroller_ = found.front();
        has_last_z_ = false;
    }
    const BackgroundScroller& scroller = *scroller_.get();
    follow_scroll(scroller);
    Color mood = kDefaultMood;
    for (const Ref<Renderer>& tinted : scroller.tintedRenderers) {
        if (const Renderer* r = tinted.get()) mood = r->material().color;
    }
    PixelRect play = camera.pixel_rect();
    float ppu = camera.pixels_per_unit(camera.near_clip);
    Color space = camera.background;
    space.a = 1;
    prepare(static_cast<int>(std::lround(play.width)), to_sdl(space), to_sdl({mood.r * 1.4f, mood.g * 1.4f, mood.b * 1.4f, 1}),
            to_sdl({0.35f + mood.r * 0.9f, 0.3f + mood.g * 0.9f, 0.35f + mood.b * 0.9f, 0.42f}));
    if (!far_tile_) batch.fill_rect(screen.x, screen.y, screen.width, screen.height, to_sdl(space), Blend::opaque);
    draw_far_clouds(batch, play, screen, ppu);
    draw_stars(batch, glow, play, screen, ppu);
    draw_near_clouds(batch, play, screen, ppu);
    // The bars beside the play area stay darker, so that its edges read.
    SDL_Color dim = to_sdl({0, 0, 0, kBarDim});
    batch.fill_rect(screen.x, screen.y, play.x - screen.x, screen.height, dim);
    batch.fill_rect(play.x + play.width, screen.y, screen.x + screen.width - play.x - play.width, screen.height, dim);
    batch.fill_rect(play.x, screen.y, play.width, play.y - screen.y, dim);
    batch.fill_rect(play.x, play.y + play.height, play.width, screen.y + screen.height - play.y - play.height, dim);
    return true;
}

void BackdropDrawer::draw_far_clouds(GeometryBatch& batch, const PixelRect& play, const PixelRect& screen, float ppu) {
    if (!far_tile_) return;
    float tile_w = static_cast<float>(built_.tile_width), tile_h = tile_w * 2;
    long row = 0;
    float y = first_tile(screen.y, play.y, tile_h, travelled_ * ppu * kFarCloudSpeed, row);
    float x0 = play.x - std::ceil((play.x - screen.x) / tile_w) * tile_w;
    for (y = std::round(y); y < screen.y + screen.height; y += tile_h) {
        for (float x = x0; x < screen.x + screen.width; x += tile_w) {
            batch.copy(far_tile_, std::round(x), y, tile_w, tile_h, {255, 255, 255, 255}, Blend::opaque);
        }
    }
}

void BackdropDrawer::draw_stars(GeometryBatch& batch, SDL_Texture* glow, const PixelRect& play, const PixelRect& screen, float ppu) {
    float tile = play.height;
    float scale = play.height / 960.0f;
    long row = 0;
    float y = first_tile(screen.y, play.y, tile, travelled_ * ppu * kStarSpeed, row);
    batch.use(glow, Blend::add);
    for (; y < screen.y + screen.height; y += tile, ++row) {
        for (int i = 0; i < kStarsPerTile; ++i) {
            uint32_t h = hash(static_cast<uint32_t>(row), static_cast<uint32_t>(i), 3);
            float sx = screen.x + unit(h) * screen.width;
            float sy = y + unit(hash(h, 1, 3)) * tile;
            float bright = 0.25f + 0.6f * unit(hash(h, 2, 3));
            float blue = unit(hash(h, 3, 3));
            float size = (1.5f + 2.5f * bright) * scale;
            batch.sprite({sx, sy}, size, to_sdl({0.75f + 0.25f * (1 - blue), 0.85f, 1, bright}));
        }
    }
}

void BackdropDrawer::draw_near_clouds(GeometryBatch& batch, const PixelRect& play, const PixelRect& screen, float ppu) {
    float tile = play.height * 0.75f;
    long row = 0;
    float y = first_tile(screen.y - play.width, play.y, tile, travelled_ * ppu * kNearCloudSpeed, row);
    for (; y < screen.y + screen.height + play.width; y += tile, ++row) {
        for (int i = 0; i < kPuffsPerTile; ++i) {
            uint32_t h = hash(static_cast<uint32_t>(row), static_cast<uint32_t>(i), 11);
            size_t k = hash(h, 1, 11) % kPuffSizes;
            if (!puffs_[k]) continue;
            float cx = play.x - play.width * 0.15f + unit(h) * play.width * 1.3f;
            float cy = y + unit(hash(h, 2, 11)) * tile;
            const SDL_Rect& crop = puff_crops_[k];
            int size = puff_size(built_.tile_width, k);
            float half = static_cast<float>(size) * 0.5f;
            // The crop's place in the whole cloud, which has its origin at the top-left (the screen's is bottom-left).
            float left = std::round(cx - half) + static_cast<float>(crop.x);
            float bottom = std::round(cy - half) + static_cast<float>(size - crop.y - crop.h);
            batch.blend_image(puffs_[k], puff_pixels_[k], crop.w, left, bottom);
        }
    }
}

}  // namespace astral
