#pragma once
// The scrolling background behind the play field, in parallax layers over the whole screen (the letterbox bars
// too, dimmed, so that a tall phone shows no black bands while the play area keeps its shape): far nebula
// clouds, far stars, near clouds with soft edges, each moving slower the farther it is; the scene's own star
// field moves at full speed above them. They lie over the camera's background colour, which shows between them. The layers follow the background's scroll and take the colour mood
// the background scroller gives its tinted renderers. Textures are made once, from a fixed seed.

#include <SDL.h>

#include <vector>

#include "app/desktop/geometry_batch.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"

namespace astral {

class World;
class BackgroundScroller;

class BackdropDrawer {
public:
    /// The renderer must outlive the drawer.
    explicit BackdropDrawer(SDL_Renderer* renderer);
    ~BackdropDrawer();
    BackdropDrawer(const BackdropDrawer&) = delete;
    BackdropDrawer& operator=(const BackdropDrawer&) = delete;

    /// Draws the layers over `screen` around the camera's `play_area`; false (nothing drawn) when the scene has
    /// no background scroller. `glow` is the soft round sprite of the stars.
    bool draw(World& world, GeometryBatch& batch, SDL_Texture* glow, const Camera& camera, const PixelRect& screen);

private:
    /// Adds this frame's scroll to the distance travelled (the scroller's wrap-around undone).
    void follow_scroll(const BackgroundScroller& scroller);
    /// Makes the layers' textures for a tile `tile_width` pixels wide in these colours, unless those made last
    /// are alike: ready-made sizes and colours blit without scaling or tinting, which is what software does fast.
    void prepare(int tile_width, SDL_Color space, SDL_Color far_tint, SDL_Color near_tint);
    void release();
    /// Pixels across the near cloud of size `k` on a tile `tile_width` pixels wide.
    static int puff_size(int tile_width, size_t k);
    /// The part of a `size` × `size` cloud that is not clear: `crop` says which part, `shown` gets its pixels,
    /// and the texture of them is returned.
    SDL_Texture* make_cropped(int size, const std::vector<Uint32>& pixels, SDL_Rect& crop, std::vector<Uint32>& shown) const;
    void draw_far_clouds(GeometryBatch& batch, const PixelRect& play, const PixelRect& screen, float ppu);
    void draw_stars(GeometryBatch& batch, SDL_Texture* glow, const PixelRect& play, const PixelRect& screen, float ppu);
    void draw_near_clouds(GeometryBatch& batch, const PixelRect& play, const PixelRect& screen, float ppu);

    static constexpr int kFarScale = 1;  ///< the far tile's texture is this many times smaller than drawn
    static constexpr size_t kPuffSizes = 3;
    static constexpr float kPuffShares[kPuffSizes] = {0.38f, 0.55f, 0.72f};  ///< near clouds' sizes, of the tile width
    struct Look {
        int tile_width = 0;
        SDL_Color space{}, far_tint{}, near_tint{};
    };

    SDL_Renderer* renderer_;
    std::vector<float> far_density_, puff_density_;
    SDL_Texture* far_tile_ = nullptr;
    SDL_Texture* puffs_[kPuffSizes] = {};
    SDL_Rect puff_crops_[kPuffSizes] = {};
    std::vector<Uint32> puff_pixels_[kPuffSizes];  ///< each texture's pixels, for a software canvas
    Look built_;
    Ref<BackgroundScroller> scroller_;
    double travelled_ = 0;  ///< world units the background has scrolled
    float last_z_ = 0;
    bool has_last_z_ = false;
};

}  // namespace astral
