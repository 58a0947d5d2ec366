/*
 * Checks a continuous beam: how much damage a tick does, what stops the beam, which side it hurts,
 * and the line, burn effect and sounds that go with it. Targets record each hit, so a test can
 * tell a tick of 0 damage from no tick at all. Beams, targets and effects are built per test or
 * per table row, while the audio and game managers live for the whole test. Time advances in steps
 * of 0.02 s, and the hit counts follow from the number of steps and the tick interval.
 */
#include "combat/laser.h"

#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
#include "combat/damageable.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "presentation/audio_pool_fixture.h"

namespace astral {
namespace {

/// Something a beam can burn: it records every hit it takes.
class BeamTarget : public Damageable {
    ASTRAL_COMPONENT(BeamTarget, Damageable)
public:
    std::vector<int> hits;
    // Records the amount before passing it on, so hits of 0 are kept too, and the base class still
    // lowers the health and flashes the material.
    void applyDamage(int damage) override {
        hits.push_back(damage);
        Damageable::applyDamage(damage);
    }
};
ASTRAL_DEFINE_COMPONENT(BeamTarget);

class LaserTest : public testing::CombatTest {
protected:
    AudioManager& audio = testing::make_audio_manager(world, 4);
    // Must be declared after the audio manager, because make_manager() stores a reference to it.
    GameManager& manager = make_manager();
    const AudioClip& firingClip = testing::make_clip(world, "firing", 60);
    // Both clips last 60 s, much longer than a test runs, so a sound that stops was stopped by the
    // beam and did not just reach its end.
    const AudioClip& burnClip = testing::make_clip(world, "burn", 60);

    GameManager& make_manager() {
        GameManager& gm = add_game_manager();
        gm.AudioManager = audio;
        return gm;
    }

    /// A burning beam of width 1 pointing up the screen (+Z) from the origin, 2 damage a tick every 0.1 s. It
    /// is a child of a mount, as beams always are: a beam sits at its parent's origin.
    Laser& make_beam(BulletSource source = BulletSource::player, bool piercing = false) {
        GameObject& mount = world.create_object("Mount");
        GameObject& object = world.create_object("Beam", &mount);
        Laser& beam = object.add_component<Laser>();
        beam.LineLaser = object.add_component<LineRenderer>();
        beam.BulletSource = source;
        beam.isPiercing = piercing;
        beam.Width = 1;
        beam.DamagePerSecond = 25;
        beam.DamageInterval = 0.1f;
        return beam;
    }
    ParticleSystem& add_burn(Laser& beam) {
        ParticleSystem& burn = world.create_object("Burn", &beam.object()).add_component<ParticleSystem>();
        // Without this the effect could start by itself, and is_playing() would say nothing about
        // the beam.
        burn.play_on_awake = false;
        beam.LaserBurn = burn;
        return burn;
    }
    /// A unit box with a hit recorder, centred on (0, 0, z).
    BeamTarget& add_target(const std::string& tag, float z) {
        GameObject& object = world.create_object(tag);
        object.set_tag(tag);
        object.transform().set_position({0, 0, z});
        // The box reaches half a unit either side of its centre, so a beam from the origin meets a
        // target at Z 5 at 4.5.
        object.add_component<BoxCollider>();
        object.add_component<MeshRenderer>();
        BeamTarget& target = object.add_component<BeamTarget>();
        target.maxHealth = 1000;
        return target;
    }
    /// Removes the beams and targets of a case.
    void clear_field() {
        // Destroying the roots is enough, as each beam and its effects hang below a mount. The two
        // managers are spared because the fixture keeps references to them.
        for (GameObject* root : world.roots()) {
            if (root != &audio.object() && root != &manager.object()) world.destroy(*root);
        }
        step();
    }
    /// Pool sources that play `clip` in a loop.
    int looping(const AudioClip& clip) const {
        int count = 0;
        for (const Ref<AudioSource>& source : audio.SfxSources) {
            // Compares the address of the clip and counts only sources that still play, so a
            // source that has stopped but keeps its clip is left out.
            count += source->clip == &clip && source->loop && source->is_playing() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(LaserTest, EachTickAppliesTheRateTimesTheIntervalTruncated) {
    struct Case {
        float damagePerSecond, interval;
        int perTick;
        size_t ticksPerSecond;
    };
    // The damage of a tick is the rate times the interval, cut to a whole number: 25 x 0.1 = 2.5
    // does 2, and ten ticks take 20. With an interval of 0 the product is 0, but the beam ticks in
    // each of the 50 frames.
    const Case cases[] = {
        {25, 0.1f, 2, 10},  // 2.5 truncated: 20 a second, not 25
        {30, 0.1f, 3, 10},
        {25, 0, 0, 50},  // a tick in every frame, each of 0 damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        Laser& beam = make_beam();
        beam.DamagePerSecond = c.damagePerSecond;
        beam.DamageInterval = c.interval;
        BeamTarget& target = add_target("Asteroid", 5);
        step();
        EXPECT_EQ(target.hits.size(), 1u) << "the first tick comes in the first burning frame";
        // Together with the step above this makes 50 steps, one second of burning.
        step(49);
        EXPECT_EQ(target.hits, std::vector<int>(c.ticksPerSecond, c.perTick));
        EXPECT_EQ(target.health(), 1000 - c.perTick * static_cast<int>(c.ticksPerSecond));
        clear_field();
    }
}

TEST_F(LaserTest, ZeroDamageTicksStillMakeTheTargetBlink) {
    Laser& beam = make_beam();
    beam.DamageInterval = 0;
    BeamTarget& target = add_target("Enemy", 5);
    // The hits do no damage but still count as hits, so the flash keeps being renewed while the
    // health stays full.
    step(3);
    const MeshRenderer& renderer = *target.get_component<MeshRenderer>();
    EXPECT_EQ(renderer.material().shader, world.render().find_shader("FX/Flare"));
    EXPECT_EQ(target.health(), 1000);
}

TEST_F(LaserTest, ANonPiercingBeamStopsAtTheFirstColliderOfAnyTag) {
    struct Case {
        const char* firstTag;
        size_t firstHits;
    };
    // The last two tags take no damage but still block the beam, which shows that stopping and
    // hurting are decided separately.
    const Case cases[] = {{"Asteroid", 1}, {"Enemy", 1}, {"Bullet", 0}, {"Powerup", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstTag);
        Laser& beam = make_beam();
        ParticleSystem& burn = add_burn(beam);
        BeamTarget& first = add_target(c.firstTag, 5);
        BeamTarget& beyond = add_target("Enemy", 10);
        step();
        EXPECT_EQ(first.hits.size(), c.firstHits);
        EXPECT_TRUE(beyond.hits.empty()) << "no damage beyond the stop";
        EXPECT_LT(distance(beam.LineLaser->get_position(1), {0, 0, 4.5f}), 1e-4f)
            << "the line ends at the hit";
        EXPECT_LT(distance(burn.transform().position(), {0, 5, 4.5f}), 1e-4f)
            << "the burn sits 5 units above";
        EXPECT_TRUE(burn.is_playing());

        world.destroy(first.object());
        // With the first target gone the beam reaches the near face of the second, 10 - 0.5 = 9.5.
        step();
        EXPECT_LT(distance(beam.LineLaser->get_position(1), {0, 0, 9.5f}), 1e-4f)
            << "the next in line stops it";
        clear_field();
    }
}

TEST_F(LaserTest, ThroughTheShipAnAsteroidAndAnEnemyOnlyTheOtherSideIsHit) {
    struct Case {
        const char* name;
        BulletSource source;
        bool piercing;
        size_t ship, asteroid, enemy;  // hits in 2.5 s of burning: ticks at 0, 1 and 2 s
    };
    // The asteroid is hurt by beams of both sides, and a ship only by the other side's beam. In
    // the second row the enemy is spared because the beam ends at the asteroid, and in the third
    // because the beam is its own side's.
    const Case cases[] = {
        {"piercing player beam", BulletSource::player, true, 0, 3, 3},
        {"non-piercing player beam", BulletSource::player, false, 0, 3, 0},
        {"piercing enemy beam", BulletSource::enemy, true, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Laser& beam = make_beam(c.source, c.piercing);
        beam.DamageInterval = 1;
        ParticleSystem& burn = add_burn(beam);
        // The beam starts inside the ship, whose collider therefore never stops the ray.
        BeamTarget& ship = add_target("Player", 0);
        BeamTarget& asteroid = add_target("Asteroid", 5);
        BeamTarget& enemy = add_target("Enemy", 10);
        // Ends halfway between the ticks at 2 and 3 s, so rounding of the time cannot change the
        // count.
        run_for(2.5f);
        EXPECT_EQ(ship.hits.size(), c.ship);
        EXPECT_EQ(asteroid.hits.size(), c.asteroid);
        EXPECT_EQ(enemy.hits.size(), c.enemy);
        // A piercing beam runs its full length of 30, while the other ends at the asteroid's near
        // face, 5 - 0.5.
        const float end = c.piercing ? 30 : 4.5f;
        EXPECT_LT(distance(beam.LineLaser->get_position(1), {0, 0, end}), 1e-4f);
        EXPECT_EQ(burn.is_playing(), !c.piercing) << "a piercing beam shows no burn";
        clear_field();
    }
}

TEST_F(LaserTest, AnObjectWithTwoCollidersInTheBeamIsHitOncePerTick) {
    make_beam().DamageInterval = 1;
    BeamTarget& enemy = add_target("Enemy", 5);
    // The second box is centred 2 units further along the beam, on the same object, so the object
    // must still count once per tick.
    enemy.object().add_component<BoxCollider>().center = {0, 0, 2};
    run_for(2.5f);
    EXPECT_EQ(enemy.hits.size(), 3u) << "ticks at 0, 1 and 2 s";
}

TEST_F(LaserTest, TheBurnLoopPlaysWhileTicksDamageSomething) {
    Laser& beam = make_beam();
    beam.Clip_Burn = &burnClip;
    BeamTarget& asteroid = add_target("Asteroid", 5);
    step();
    EXPECT_EQ(looping(burnClip), 1);
    world.destroy(asteroid.object());
    step();
    // One tick interval has to pass, as the loop is only stopped by a tick that finds nothing to
    // damage.
    run_for(0.1f);
    EXPECT_EQ(looping(burnClip), 0) << "stopped at the first tick that damages nothing";
}

TEST_F(LaserTest, RemovingTheBeamStopsTheFiringAndBurnLoops) {
    Laser& beam = make_beam();
    beam.Clip_Firing = &firingClip;
    beam.Clip_Burn = &burnClip;
    add_target("Enemy", 5);
    step(3);
    ASSERT_EQ(looping(firingClip), 1) << "one firing loop, not one a frame";
    ASSERT_EQ(looping(burnClip), 1);
    // Removes the mount and with it the beam. The sources belong to the audio manager's pool and
    // outlive the beam, so the loops end only if the beam stops them as it goes.
    world.destroy(beam.transform().parent()->object());
    step();
    EXPECT_EQ(looping(firingClip), 0);
    EXPECT_EQ(looping(burnClip), 0);
}

TEST_F(LaserTest, TheChargeShowsTheAimingLineThenTheBeamBurns) {
    const AudioClip& charge = testing::make_clip(world, "charge", 0.5f);
    Laser& beam = make_beam();
    beam.StartDelay = 0.5f;
    beam.Clip_Charge = &charge;
    beam.LineBulletPath = add_template("AimingLine").add_component<LineRenderer>();
    // Moving the mount off the centre shows that the aiming line follows the beam's position. The
    // enemy is moved to X 2 as well, to stay in its path.
    beam.transform().parent()->set_position({2, 0, 0});
    BeamTarget& enemy = add_target("Enemy", 5);
    enemy.transform().set_position({2, 0, 5});
    step(2);
    ASSERT_EQ(copies_named("AimingLine").size(), 1u);
    const LineRenderer& line = *copies_named("AimingLine")[0]->get_component<LineRenderer>();
    EXPECT_EQ(line.transform().parent(), &beam.transform());
    EXPECT_EQ(line.get_position(0), (Vec3{2, 0, 0}));
    EXPECT_LT(distance(line.get_position(1), {2, 0, 30}), 1e-4f);
    EXPECT_EQ(audio.SfxSources[0]->clip, &charge);
    // About 0.44 s have now passed, still within the charge of 0.5 s. The next 0.1 s cross its
    // end, which leaves time for just one tick.
    run_for(0.4f);
    EXPECT_TRUE(enemy.hits.empty()) << "no damage while charging";
    run_for(0.1f);
    // The aiming line is removed when the charge ends, so the reference taken above must not be
    // used any more.
    EXPECT_TRUE(copies_named("AimingLine").empty());
    EXPECT_EQ(enemy.hits.size(), 1u);
}

}  // namespace
}  // namespace astral
