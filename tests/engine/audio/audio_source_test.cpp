/*
 * Checks that both ways of switching a source off, through the component and through its object,
 * silence it. A looping clip and a one-shot are sounding at that moment, and switching back on
 * must start neither again.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio_clip.h"
#include "support/test_world.h"

namespace astral {
namespace {

using AudioSourceTest = testing::WorldTest;

TEST_F(AudioSourceTest, DisablingTheSourceOrDeactivatingItsObjectStopsItsSound) {
    AudioClip clip;
    clip.samples.assign(44100, 0.5f);
    const std::function<void(AudioSource&, bool)> switches[] = {
        [](AudioSource& source, bool on) { source.set_enabled(on); },
        [](AudioSource& source, bool on) { source.object().set_active(on); },
    };
    // Each switch gets a source of its own, so the second starts from a clean state.
    for (const auto& set_on : switches) {
        AudioSource& source = world.create_object("speaker").add_component<AudioSource>();
        source.clip = &clip;
        source.loop = true;
        source.play();
        source.play_one_shot(clip);
        step();
        set_on(source, false);
        EXPECT_FALSE(source.is_playing());
        set_on(source, true);
        step();
        EXPECT_FALSE(source.is_playing()) << "it does not resume by itself";
    }
}

}  // namespace
}  // namespace astral
