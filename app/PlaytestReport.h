#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bl {
class World;
class GameObject;
class Renderer;
class CeilingMonsterJumpscare;
class BehindYouMonsterJumpscare;
class WindowLightningJumpscare;
} // namespace bl

namespace bl::app {

/// A designer's account of one run, written as a self-contained HTML page (inline SVG and CSS,
/// no script, nothing fetched): a timeline of the scene loads, the story's beats and the scares;
/// for each scare whether its creature stood inside the view at its peak (angle from the view's
/// centre, share of its box inside the view) and for how long during its act; a top-down map of
/// each scene with the head's path and where it pointed; and the settings in force.
///
/// It is made from what the run did, watched after every frame (the main camera, the encounters'
/// public state, the comfort settings), never from the input that drove it, so a replayed, a
/// recorded, a hand-played or a headset run all report the same way. Watching allocates only
/// when a recorded list grows.
class PlaytestReport {
public:
    /// One line of the settings table: what, and its value.
    using Setting = std::pair<std::string, std::string>;

    /// Listens to `world`'s scene loads from now on, so make it before the first scene loads.
    /// `run` lists how the run was set up (input, seed, frame time, files), shown with the settings.
    PlaytestReport(World& world, std::vector<Setting> run);
    ~PlaytestReport();
    PlaytestReport(const PlaytestReport&) = delete;
    PlaytestReport& operator=(const PlaytestReport&) = delete;

    /// Called after every frame.
    void AfterFrame(World& world);
    /// A beat of the story, told by StoryBeats as it happens.
    void Beat(double time, const std::string& text);
    /// The page for the run so far, `frames` frames long.
    std::string Html(std::uint64_t frames) const;

    /// How the creature of one scare stood in the view.
    struct Scare {
        std::string id;
        std::string title;
        /// The act: from the creature's showing (or the scare's start) to its end; -1 until begun.
        double actStart = -1.0;
        double actEnd = -1.0;
        /// The peak: the moment the scare is built around; -1 when it never came.
        double peakTime = -1.0;
        /// At the peak: the angle between the view's centre and the creature's centre, degrees,
        /// and the share of sample points of its box inside the view (0 to 1).
        double peakAngle = 0.0;
        double peakVisible = 0.0;
        /// Where the creature and the head were at the peak (world space).
        Vector3 peakCreature{0.0f};
        Vector3 peakHead{0.0f};
        Vector3 peakForward{0.0f, 0.0f, 1.0f};
        /// Game time of the act during which some of the creature was inside the view, seconds.
        double inViewSeconds = 0.0;
        /// Game time of the act, seconds (its frames' times added up, as inViewSeconds is).
        double actSeconds = 0.0;
        /// The best view of it during the act (largest share inside the view).
        double bestVisible = 0.0;
        /// "seen" (half of it or more in view at its peak), "glimpsed" (less), "missed" (none),
        /// or "not reached" when the peak never came.
        std::string Verdict() const;
    };
    const std::vector<Scare>& Scares() const { return scares_; }

private:
    struct Sample {
        double time;
        Vector3 head;
        Vector3 forward;
    };
    struct Box {
        float minX, minZ, maxX, maxZ, top;
    };
    struct Visit {
        std::string scene;
        double start = 0.0;
        double end = 0.0;
        std::size_t firstSample = 0;
        std::size_t endSample = 0;
        bool mapped = false;
        std::vector<Box> boxes;
    };
    struct Beat_ {
        double time;
        std::string text;
    };

    void OnSceneLoaded(Scene scene, LoadSceneMode mode);
    void MapScene(World& world, Visit& visit);
    /// Measures `creature` against the main camera: its box's centre angle and visible share.
    bool Measure(World& world, GameObject* creature, double& angle, double& visible, Vector3& centre);
    void Track(World& world, Scare& scare, GameObject* creature, bool inAct, bool peakNow, double peakWeight);
    void RecordSettings(World& world, double time);

    std::string TimelineSvg() const;
    std::string MapSvg(const Visit& visit) const;

    World& world_;
    CallbackKey subscription_;
    std::vector<Setting> run_;
    std::vector<Sample> samples_;
    std::vector<Visit> visits_;
    std::vector<Beat_> beats_;
    std::vector<Scare> scares_;
    /// The comfort settings as they changed: time and text.
    std::vector<std::pair<double, std::string>> settings_;
    double nextSample_ = 0.0;
    double lastTime_ = 0.0;
    /// The best peak candidate so far of a scare whose peak is the strongest moment of its act.
    double peakWeight_[3] = {-1.0, -1.0, -1.0};

    Ref<CeilingMonsterJumpscare> ceiling_;
    Ref<BehindYouMonsterJumpscare> behind_;
    Ref<WindowLightningJumpscare> window_;
    int ceilingState_ = 0;
    int behindState_ = 0;
    /// Renderers of the creature being measured, kept between frames so that measuring
    /// allocates nothing once it has grown.
    std::vector<Renderer*> renderers_;
};

} // namespace bl::app
