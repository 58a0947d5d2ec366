#include "app/desktop/text_cache.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace astral {
namespace {

constexpr int kKeepFrames = 60;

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

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (const char* custom = std::getenv("ASTRAL_FONT")) regular_path_ = custom;
    if (regular_path_.empty()) regular_path_ = first_existing({"DejaVuSans.ttf"});
    bold_path_ = first_existing({"DejaVuSans-Bold.ttf"});
    if (bold_path_.empty()) bold_path_ = regular_path_;
}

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
    if (wrap_width > 0 || text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(f, align);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrap_width));
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!surface) return nullptr;
    Entry entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    entry.last_used = frame_;
    SDL_FreeSurface(surface);
    if (!entry.texture) return nullptr;
    return &(entries_[key] = entry);
}

void TextCache::end_frame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.last_used > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace astral
