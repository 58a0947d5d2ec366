/*
 * Turns strings into ready-to-draw textures and keeps them for reuse. A lookup in get() that
 * misses takes a font from font(), renders the text in white, lays it over a black shadow with
 * with_shadow(), and stores the result both as a texture and as a plain pixel copy. measure()
 * shares the same opened fonts. Entries are stamped with the frame counter that end_frame()
 * advances, so end_frame() has to run once per frame for unused ones to be dropped.
 */
#include "app/desktop/text_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace astral {
namespace {

// An entry last used in frame 10 survives while the counter is at most 70 and is freed when it
// reaches 71.
constexpr int kKeepFrames = 60;

// Folder order outranks name order. An empty result means nothing could be opened, which is what
// available() tests for.
std::string first_existing(std::initializer_list<const char*> names) {
    const char* folders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                             "/usr/share/fonts/truetype/", "/usr/local/share/fonts/", "/system/fonts/"};
    for (const char* folder : folders) {
        for (const char* name : names) {
            std::string path = std::string(folder) + name;
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                return path;
            }
        }
    }
    return "";
}

constexpr float kShadowAlpha = 0.45f;

/// The alpha of a pixel of an ARGB8888 surface, 0 outside it.
float alpha_at(const SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    return static_cast<float>(reinterpret_cast<const Uint32*>(row)[x] >> 24) / 255.0f;
}

/// The white text over its shadow (black, `offset` pixels right and down) as one surface: one copy draws both.
SDL_Surface* with_shadow(SDL_Surface* text, int offset) {
    SDL_Surface* source = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!source) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, source->w + offset, source->h + offset, 32, SDL_PIXELFORMAT_ARGB8888);
    // When `out` could not be created the loop is skipped, so `source` is still freed and null is
    // returned.
    for (int y = 0; out && y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            float front = alpha_at(source, x, y), shadow = kShadowAlpha * alpha_at(source, x - offset, y - offset);
            float alpha = front + shadow * (1 - front);  // the text over its shadow
            // Pixels hold straight alpha, so the white share is divided by the combined alpha.
            // With front 0.5 over a fully covered shadow pixel, shadow is 0.45, alpha 0.725, white
            // 176 and the alpha byte 185. The test avoids dividing by zero where both are
            // transparent.
            auto white = static_cast<Uint32>(alpha > 0 ? std::lround(255.0f * front / alpha) : 0);
            row[x] = static_cast<Uint32>(std::lround(alpha * 255.0f)) << 24 | white << 16 | white << 8 | white;
        }
    }
    SDL_FreeSurface(source);
    return out;
}

}  // namespace

// A sixteenth of the size, rounded, but at least 1: size 4 gives 1, 24 gives 2, 40 gives 3.
int TextCache::shadow_offset(int pixel_size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixel_size) / 16.0f))); }

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (const char* custom = std::getenv("ASTRAL_FONT")) regular_path_ = custom;
    if (regular_path_.empty()) regular_path_ = first_existing({"DejaVuSans.ttf"});
    bold_path_ = first_existing({"DejaVuSans-Bold.ttf"});
    if (bold_path_.empty()) bold_path_ = regular_path_;
}

// Must run while the renderer and SDL_ttf are still up, since it hands textures and fonts back to
// them.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
    for (auto& [key, f] : fonts_) {
        if (f) TTF_CloseFont(f);
    }
}

TTF_Font* TextCache::font(int pixel_size, bool bold) {
    if (!available()) return nullptr;
    auto key = std::make_pair(pixel_size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* opened = TTF_OpenFont((bold ? bold_path_ : regular_path_).c_str(), pixel_size);
    if (opened) TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so that size and weight is not tried again on later
    // calls.
    fonts_[key] = opened;
    return opened;
}

int TextCache::measure(const std::string& text, int pixel_size, bool bold) {
    TTF_Font* f = font(pixel_size, bold);
    int w = 0, h = 0;
    if (f && !text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return w;
}

const TextCache::Entry* TextCache::get(const std::string& text, int pixel_size, bool bold, int wrap_width, int align) {
    if (text.empty() || pixel_size <= 0) return nullptr;
    auto key = std::make_tuple(text, pixel_size, bold, wrap_width, align);
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    TTF_Font* f = font(pixel_size, bold);
    if (!f) return nullptr;
    SDL_Surface* surface = nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // A line break needs the wrapped renderer even without a width; a width of 0 then breaks only
    // at the newlines.
    if (wrap_width > 0 || text.find('\n') != std::string::npos) {
        // Alignment is state of the font, which other strings share, so it is set before each
        // wrapped render.
        TTF_SetFontWrappedAlign(f, align);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap_width));
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!surface) return nullptr;
    Entry entry;
    entry.width = surface->w;
    entry.height = surface->h;
    entry.shadow = shadow_offset(pixel_size);
    entry.last_used = frame_;
    SDL_Surface* shadowed = with_shadow(surface, entry.shadow);
    SDL_FreeSurface(surface);
    if (!shadowed) return nullptr;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, shadowed);
    entry.pixels.resize(static_cast<size_t>(shadowed->w) * static_cast<size_t>(shadowed->h));
    // Copied row by row because the surface's pitch may exceed its width times 4, while `pixels`
    // is tightly packed.
    for (int y = 0; y < shadowed->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(shadowed->pixels) + static_cast<ptrdiff_t>(y) * shadowed->pitch;
        std::memcpy(entry.pixels.data() + static_cast<size_t>(y) * shadowed->w, row, static_cast<size_t>(shadowed->w) * 4);
    }
    SDL_FreeSurface(shadowed);
    if (!entry.texture) return nullptr;
    // Map nodes do not move, so the returned pointer stays valid as other strings are added, until
    // end_frame() drops this entry.
    return &(entries_[key] = std::move(entry));
}

void TextCache::end_frame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.last_used > kKeepFrames) {
            // Entry does not free its texture itself, so this has to happen before the erase.
            SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace astral
