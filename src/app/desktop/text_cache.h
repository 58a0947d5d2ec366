#pragma once
// Text for the UI: DejaVu fonts found on the system, opened per pixel size, and rendered strings kept as white
// textures over their own soft shadow (tinted when drawn: the shadow stays black). A string unused for a while is dropped, so a score that changes every frame
// costs one texture per shown value and no growth.

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace astral {

class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  ///< of the text itself
        int shadow = 0;  ///< pixels the shadow lies right of and below the text: the texture is that much larger
        int last_used = 0;
        std::vector<Uint32> pixels;  ///< the texture's, ARGB8888, width + shadow across: for a software canvas
    };

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// A font file was found and opens.
    bool available() const { return !regular_path_.empty(); }
    /// The rendered text (wrapped at `wrap_width` pixels when above 0), or nullptr for empty text or no font.
    const Entry* get(const std::string& text, int pixel_size, bool bold, int wrap_width, int align);
    /// Pixels the shadow of text of this size lies off the text.
    static int shadow_offset(int pixel_size);
    /// Width in pixels of a single line of text.
    int measure(const std::string& text, int pixel_size, bool bold);
    /// Ends a frame: textures not used for a second of frames are freed.
    void end_frame();

private:
    TTF_Font* font(int pixel_size, bool bold);

    SDL_Renderer* renderer_;
    std::string regular_path_, bold_path_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, int, int>, Entry> entries_;
    int frame_ = 0;
};

}  // namespace astral
