#pragma once
// The game's side of its web page (web/index.html). The page calls into the game through the exported
// functions astral_type_text, astral_backspace, astral_press, astral_release and astral_page_hidden (tests
// also read astral_summary, astral_player_position, astral_watched_summary and astral_element_centre,
// app/web/page_hooks.cpp); the game calls the page's Module.astralTextField to
// place the page's own text field over the game's focused input field (so that a phone opens its keyboard) or
// to hide it.

namespace astral {

class World;
class InputField;
class GameSession;

/// Directs the page's calls to `world` and its `session`, which must outlive the page.
void connect_web_page(World& world, GameSession& session);
/// The world the page's calls go to, or null before connect_web_page.
World* web_page_world();
/// The session playing in that world, or null before connect_web_page.
GameSession* web_page_session();
/// Shows the page's text field over `field` (a screen of `screen_width` × `screen_height` pixels), or hides it
/// when `field` is null.
void show_web_text_field(const InputField* field, int screen_width, int screen_height);

}  // namespace astral
