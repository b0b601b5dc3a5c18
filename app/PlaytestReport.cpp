/*
 * Watches a running world and turns what happened into one HTML page: a timeline, a table of
 * scares, maps of the head's path and the settings in force. Scene loads open a visit and look up
 * the scare components, and each AfterFrame call then extends the visit, samples the head and
 * passes each scare found to Track, which uses Measure to judge how much of the creature was in
 * view. Visits refer to samples by index range, so the sample list only grows. Html reads the
 * gathered data without changing it and can be called once the frames of interest have been
 * recorded.
 */
#include "app/PlaytestReport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/VRGameSettings.h"
#include "game/WindowLightningJumpscare.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace bl::app {
namespace {

/// Head samples per second of game time for the map: enough for a path, few enough for a page.
constexpr double kSamplesPerSecond = 10.0;
/// Share of a creature's box in view at its peak from which it counts as seen.
constexpr double kSeenShare = 0.5;
/// Sample points per axis of a creature's box, for its share inside the view.
constexpr int kGrid = 3;

// Positions in scares_ and peakWeight_. The constructor must fill scares_ in this same order,
// because AfterFrame picks its entry by these values.
enum ScareIndex { CeilingScare = 0, BehindScare = 1, WindowScare = 2 };

// Builds one piece of markup in a fixed buffer, so a result holds at most 511 characters and
// anything longer is cut. Arguments must match the printf format, and a std::string has to be
// passed through c_str().
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

/// Text made safe inside HTML and SVG.
std::string Escape(const std::string& text) {
    // One pass over the input, so the ampersands of the entities it writes are not escaped again:
    // a<b&c becomes a&lt;b&amp;c. Apostrophes pass unchanged, so escaped text may stand only in
    // attributes with double quotes.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

} // namespace

// Judges the moment of the peak alone, not the whole act. With 27 sample points, 14 inside the
// view give 0.52 and count as seen, 13 give 0.48 and count as glimpsed, and 0 is missed. A
// negative peakTime means that no peak was recorded. The returned words also serve as CSS classes.
std::string PlaytestReport::Scare::Verdict() const {
    if (peakTime < 0.0)
        return "not reached";
    if (peakVisible >= kSeenShare)
        return "seen";
    return peakVisible > 0.0 ? "glimpsed" : "missed";
}

// The world must outlive the report, since the report keeps a reference and uses it again in the
// destructor.
PlaytestReport::PlaytestReport(World& world, std::vector<Setting> run) : world_(world), run_(std::move(run)) {
    // The handler captures this, so the report has to stay at one address while subscribed, and
    // the destructor has to remove the subscription before the object goes away.
    subscription_ = world_.Scenes().sceneLoaded.Add(
        [this](Scene scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    // Enough for an hour of samples before the list grows.
    samples_.reserve(static_cast<std::size_t>(3600 * kSamplesPerSecond));
    // The first string is the id used in labels and data attributes, the second the title in the
    // table. The order follows ScareIndex.
    scares_ = {{"ceiling", "The ceiling monster turns its head (peak: the head spin begins)"},
               {"behind-you", "The behind-you monster lunges (peak: the lunge begins)"},
               {"window", "The figure at the window (peak: the brightest flash while it stands there)"}};
}

PlaytestReport::~PlaytestReport() { world_.Scenes().sceneLoaded.Remove(subscription_); }

// Closes the previous visit at the current time and opens the next one. Scare results are not
// reset here, so they accumulate over all visits of the run.
void PlaytestReport::OnSceneLoaded(Scene scene, LoadSceneMode) {
    const double time = world_.GetClock().time;
    if (!visits_.empty()) {
        visits_.back().end = time;
        // The sample range is half open: endSample is one past the visit's last sample, and the
        // next visit begins at that same index.
        visits_.back().endSample = samples_.size();
    }
    Visit& visit = visits_.emplace_back();
    visit.scene = scene.Name();
    // A visit starts with no length and no samples. AfterFrame moves both ends forward.
    visit.start = visit.end = time;
    visit.firstSample = visit.endSample = samples_.size();
    // The components belong to the loaded scene, so they are looked up anew on each load. A scene
    // without one of them leaves that reference empty, and AfterFrame then skips the scare.
    ceiling_ = world_.FindFirstOfType<CeilingMonsterJumpscare>(true);
    behind_ = world_.FindFirstOfType<BehindYouMonsterJumpscare>(true);
    window_ = world_.FindFirstOfType<WindowLightningJumpscare>(true);
    // The states remembered from the former scene must not count as the previous frame of the new
    // components, or a peak could be detected or lost at the scene change.
    ceilingState_ = behindState_ = 0;
    RecordSettings(world_, time);
}

// Adds a row only when the text differs from the last one, so scene loads with unchanged settings
// leave a single row that carries the time it first applied.
void PlaytestReport::RecordSettings(World& world, double time) {
    VRGameSettings& comfort = VRGameSettings::Of(world);
    std::string text = std::string("snap turning ") + OnOff(comfort.SnapTurningEnabled()) + ", distance grab " +
                       OnOff(comfort.DistanceGrabEnabled()) + ", head-clip fade " +
                       OnOff(comfort.HeadClipFadeEnabled());
    if (settings_.empty() || settings_.back().second != text)
        settings_.emplace_back(time, std::move(text));
}

// Beats keep their order of arrival, which gives the timeline's ticks and the numbered list the
// same numbers.
void PlaytestReport::Beat(double time, const std::string& text) { beats_.push_back({time, text}); }

// Runs once per visit, on the first AfterFrame that finds it unmapped. The boxes are a snapshot of
// that frame, so furniture moved later stays where it was on the map.
void PlaytestReport::MapScene(World& world, Visit& visit) {
    visit.mapped = true;
    std::vector<MeshRenderer*> renderers;
    world.FindAllOfType(renderers);
    for (const MeshRenderer* renderer : renderers) {
        const Bounds bounds = renderer->WorldBounds();
        // The height test uses the underside in world units: a lamp from 2.4 to 2.6 is left out,
        // while a wardrobe from 0 to 2.2 stays.
        const Vector3 low = bounds.Min();
        const Vector3 high = bounds.Max();
        // What hangs above head height (the ceiling, its lamp) would hide the room below it.
        if (low.y > 2.0f || !std::isfinite(low.x) || !std::isfinite(high.x))
            continue;
        visit.boxes.push_back({low.x, low.z, high.x, high.z, high.y});
    }
    // SVG paints later shapes over earlier ones, so sorting by top puts the floor first and taller
    // things over it.
    std::sort(visit.boxes.begin(), visit.boxes.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
}

// Finds how far the creature is from the centre of the view and what share of its bounding box
// lies inside. False when there is no active creature, no main camera or no enabled renderer;
// angle is then 180, visible 0 and centre untouched. Walls in between do not lower the share.
bool PlaytestReport::Measure(World& world, GameObject* creature, double& angle, double& visible, Vector3& centre) {
    angle = 180.0;
    visible = 0.0;
    const Camera* camera = Camera::Main(world);
    if (!creature || !creature->ActiveInHierarchy() || !camera)
        return false;
    // renderers_ is a scratch list kept as a member so that its storage is reused from frame to
    // frame. Its contents mean nothing between calls.
    renderers_.clear();
    creature->GetComponentsInChildren(renderers_);
    Bounds box;
    bool any = false;
    for (const Renderer* renderer : renderers_) {
        if (!renderer->Enabled())
            continue;
        // The first enabled renderer replaces the default box instead of joining it, otherwise the
        // default box would become part of the union.
        const Bounds bounds = renderer->WorldBounds();
        if (!any)
            box = bounds;
        else
            box.Encapsulate(bounds);
        any = true;
    }
    if (!any)
        return false;
    centre = box.center;
    const Vector3 eye = camera->EyePosition();
    const Vector3 forward = camera->EyeRotation() * math::Forward();
    const Vector3 toCentre = centre - eye;
    const float distance = glm::length(toCentre);
    // The clamp keeps a rounding error such as 1.0000001 from turning acos into NaN, and the
    // distance test avoids dividing by zero when the eye is at the box's centre. A creature
    // exactly to the side gives a dot product of 0 and so 90 degrees.
    angle = distance > 1e-5f ? glm::degrees(std::acos(std::clamp(glm::dot(forward, toCentre / distance), -1.0f, 1.0f)))
                             : 0.0;
    int inside = 0;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            for (int k = 0; k < kGrid; ++k) {
                // Dividing by kGrid - 1 puts the indices 0, 1 and 2 at 0, one half and the full
                // size, so the points cover the corners, the edge and face middles and the centre
                // of the box.
                const Vector3 at = box.Min() + box.Size() * Vector3(i, j, k) / static_cast<float>(kGrid - 1);
                const Vector3 view = camera->WorldToViewportPoint(at);
                // The depth test comes first because a point behind the camera can still project
                // to coordinates between 0 and 1.
                if (view.z > 0.0f && view.x >= 0.0f && view.x <= 1.0f && view.y >= 0.0f && view.y <= 1.0f)
                    ++inside;
            }
    visible = static_cast<double>(inside) / (kGrid * kGrid * kGrid);
    return true;
}

// Updates one scare for this frame. inAct marks frames that count towards the act, and peakNow
// forces a peak. A peakWeight of 0 or more lets the strongest frame win instead, while a negative
// one leaves the choice to peakNow alone.
void PlaytestReport::Track(World& world, Scare& scare, GameObject* creature, bool inAct, bool peakNow,
                           double peakWeight) {
    // Outside the act and the peak nothing is measured, which spares the renderer search on most
    // frames.
    if (!inAct && !peakNow)
        return;
    const Clock& clock = world.GetClock();
    double angle = 180.0;
    double visible = 0.0;
    Vector3 centre{0.0f};
    const bool shown = Measure(world, creature, angle, visible, centre);
    // actStart is set once and actEnd follows the latest frame, but actSeconds adds up only frames
    // inside the act. Acts from 10 to 12 s and from 20 to 21 s span 10 to 21 s on the timeline and
    // count as about 3 s.
    if (inAct) {
        if (scare.actStart < 0.0)
            scare.actStart = clock.time;
        scare.actEnd = clock.time;
        scare.actSeconds += clock.deltaTime;
        if (visible > 0.0)
            scare.inViewSeconds += clock.deltaTime;
        scare.bestVisible = std::max(scare.bestVisible, visible);
    }
    // The index comes from the address, so scare must be an element of scares_ and not a copy.
    const int index = static_cast<int>(&scare - scares_.data());
    // A scare whose peak is its strongest moment (weight 0 or more) takes the latest best one.
    const bool peak = peakNow || (peakWeight >= 0.0 && shown && peakWeight >= peakWeight_[index]);
    if (!peak)
        return;
    // Storing the weight makes it the mark to reach: after a flash of 5, a later 3 is passed over
    // and another 5 replaces the peak, because the comparison accepts equal values.
    if (peakWeight >= 0.0)
        peakWeight_[index] = peakWeight;
    scare.peakTime = clock.time;
    scare.peakAngle = angle;
    scare.peakVisible = visible;
    // When nothing could be measured the earlier position is kept, since centre would be the
    // origin and place the creature wrongly on the map.
    scare.peakCreature = shown ? centre : scare.peakCreature;
    if (const Camera* camera = Camera::Main(world)) {
        scare.peakHead = camera->EyePosition();
        scare.peakForward = camera->EyeRotation() * math::Forward();
    }
}

// Meant to be called once per frame: peaks are found by comparing each state with the one stored
// on the previous call, and act times add one deltaTime per call.
void PlaytestReport::AfterFrame(World& world) {
    const Clock& clock = world.GetClock();
    lastTime_ = clock.time;
    if (!visits_.empty()) {
        Visit& visit = visits_.back();
        if (!visit.mapped)
            MapScene(world, visit);
        visit.end = clock.time;
    }
    if (clock.time >= nextSample_) {
        // The next sample is timed from this frame, not from the planned moment, so the spacing is
        // at least 0.1 s. At 72 frames per second that is 8 frames, about 0.11 s.
        nextSample_ = clock.time + 1.0 / kSamplesPerSecond;
        if (const Camera* camera = Camera::Main(world))
            samples_.push_back({clock.time, camera->EyePosition(), camera->EyeRotation() * math::Forward()});
        if (!visits_.empty())
            visits_.back().endSample = samples_.size();
    }

    if (CeilingMonsterJumpscare* ceiling = ceiling_.Get()) {
        using State = CeilingMonsterJumpscare::JumpscareState;
        const State state = ceiling->State();
        const bool inAct = state == State::SpinningHead || state == State::CrawlingAway;
        // The peak is the first frame of the act after waiting for the look, and it still
        // registers if the state has already passed on to crawling away. ceilingState_ may be
        // overwritten only after this test.
        const bool peakNow = inAct && ceilingState_ == static_cast<int>(State::WaitingForLook);
        ceilingState_ = static_cast<int>(state);
        Track(world, scares_[CeilingScare], &ceiling->GetGameObject(), inAct, peakNow, -1.0);
    }
    if (BehindYouMonsterJumpscare* behind = behind_.Get()) {
        using State = BehindYouMonsterJumpscare::SequenceState;
        const State state = behind->CurrentState();
        // The range test depends on the declaration order of SequenceState: states between
        // WaitingForMonsterLook and Lunging belong to the act as long as the monster is visible.
        const bool inAct = behind->IsMonsterVisible() && state >= State::WaitingForMonsterLook && state <= State::Lunging;
        // Not tied to visibility: a lunge by a hidden monster still records a peak, which Measure
        // can then rate at 0.
        const bool peakNow = state == State::Lunging && behindState_ != static_cast<int>(State::Lunging);
        behindState_ = static_cast<int>(state);
        // Without a monsterRoot the component's own object stands in as the creature.
        GameObject* creature = behind->monsterRoot ? &behind->monsterRoot->GetGameObject() : &behind->GetGameObject();
        Track(world, scares_[BehindScare], creature, inAct, peakNow, -1.0);
    }
    if (WindowLightningJumpscare* window = window_.Get()) {
        GameObject* creature = window->monsterVisualRoot.Get();
        const bool inAct = window->HasTriggeredSequence() && window->IsSequenceRunning() && creature &&
                           creature->ActiveInHierarchy();
        // This scare has no single peak state, so the summed intensity of the active lights serves
        // as the weight, and the brightest frame with the figure present becomes the peak.
        double flash = 0.0;
        for (const Ref<Light>& light : window->lightningLights)
            if (const Light* lit = light.Get(); lit && lit->IsActiveAndEnabled())
                flash += lit->intensity;
        Track(world, scares_[WindowScare], creature, inAct, false, inAct ? flash : -1.0);
    }
}

std::string PlaytestReport::TimelineSvg() const {
    // At least one second, so that x never divides by zero in a run that has not advanced.
    const double total = std::max(lastTime_, 1.0);
    const double width = 960.0;
    const double left = 20.0;
    // Maps game time to pixels: in a run of 120 s, 30 s lies at 20 + 0.25 * 960 = 260.
    auto x = [&](double time) { return left + time / total * width; };
    const int scareTop = 60;
    // One row of 26 pixels per scare plus room for the axis: three scares give 60 + 78 + 40 = 178.
    const int height = scareTop + static_cast<int>(scares_.size()) * 26 + 40;
    std::string svg = Format("<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" "
                             "height=\"%d\" viewBox=\"0 0 %.0f %d\">\n",
                             width + 2 * left, height, width + 2 * left, height);
    // Scene visits as bands.
    for (std::size_t i = 0; i < visits_.size(); ++i) {
        const Visit& visit = visits_[i];
        // Bands alternate between two classes so neighbouring visits can be told apart, and a very
        // short visit still gets one pixel of width.
        svg += Format("<rect class=\"scene-band band%zu\" x=\"%.1f\" y=\"4\" width=\"%.1f\" height=\"22\"><title>%s "
                      "%.2f s to %.2f s</title></rect>\n",
                      i % 2, x(visit.start), std::max(1.0, x(visit.end) - x(visit.start)), Escape(visit.scene).c_str(),
                      visit.start, visit.end);
        svg += Format("<text class=\"scene-name\" x=\"%.1f\" y=\"19\">%s</text>\n", x(visit.start) + 4,
                      Escape(visit.scene).c_str());
    }
    // Beats as numbered ticks, the numbers of the list below.
    for (std::size_t i = 0; i < beats_.size(); ++i) {
        // Numbers alternate between two heights so that beats close together overlap less.
        const double at = x(beats_[i].time);
        svg += Format("<line class=\"beat-tick\" x1=\"%.1f\" y1=\"28\" x2=\"%.1f\" y2=\"%d\"><title>%.2f s %s</title>"
                      "</line><text class=\"beat-number\" x=\"%.1f\" y=\"%d\">%zu</text>\n",
                      at, at, height - 24, beats_[i].time, Escape(beats_[i].text).c_str(), at + 2,
                      40 + static_cast<int>(i % 2) * 12, i + 1);
    }
    // Scares: their act as a bar, the peak as a mark coloured by the verdict.
    for (std::size_t i = 0; i < scares_.size(); ++i) {
        const Scare& scare = scares_[i];
        const int y = scareTop + static_cast<int>(i) * 26;
        svg += Format("<text class=\"scare-label\" x=\"%.1f\" y=\"%d\">%s</text>\n", left, y + 14,
                      Escape(scare.id).c_str());
        if (scare.actStart >= 0.0)
            svg += Format("<rect class=\"scare-act\" x=\"%.1f\" y=\"%d\" width=\"%.1f\" height=\"16\"><title>%s: act "
                          "%.2f s to %.2f s</title></rect>\n",
                          x(scare.actStart), y + 2, std::max(2.0, x(scare.actEnd) - x(scare.actStart)),
                          Escape(scare.id).c_str(), scare.actStart, scare.actEnd);
        // With a peak recorded the verdict is a single word, so it can serve as a class name
        // without the replacement that Html makes for "not reached".
        if (scare.peakTime >= 0.0)
            svg += Format("<circle class=\"scare-peak %s\" cx=\"%.1f\" cy=\"%d\" r=\"6\"><title>%s at %.2f s: %s"
                          "</title></circle>\n",
                          scare.Verdict().c_str(), x(scare.peakTime), y + 10, Escape(scare.id).c_str(),
                          scare.peakTime, scare.Verdict().c_str());
    }
    // The time axis, every 5 or 10 seconds.
    const double step = total > 120.0 ? 30.0 : total > 40.0 ? 10.0 : 5.0;
    // The small tolerance keeps the last label when rounding leaves total just below a multiple of
    // the step.
    for (double t = 0.0; t <= total + 1e-9; t += step)
        svg += Format("<text class=\"axis\" x=\"%.1f\" y=\"%d\">%.0f s</text>\n", x(t), height - 8, t);
    svg += "</svg>\n";
    return svg;
}

std::string PlaytestReport::MapSvg(const Visit& visit) const {
    // The extent: the head's path, and what of the room lies near it.
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    // The limits start inverted, so a visit without samples leaves minX above maxX. That case is
    // caught below and centred on the origin.
    for (std::size_t i = visit.firstSample; i < visit.endSample; ++i) {
        minX = std::min(minX, samples_[i].head.x);
        maxX = std::max(maxX, samples_[i].head.x);
        minZ = std::min(minZ, samples_[i].head.z);
        maxZ = std::max(maxZ, samples_[i].head.z);
    }
    if (minX > maxX)
        minX = maxX = minZ = maxZ = 0.0f;
    const float reach = 4.0f;
    // The one-metre margin also keeps the extent at 2 m or more, so the scale never divides by
    // zero for a head that stood still.
    float lowX = minX - 1.0f, highX = maxX + 1.0f, lowZ = minZ - 1.0f, highZ = maxZ + 1.0f;
    // Only boxes under 30 m and wholly within 4 m of the path widen the extent, so a huge ground
    // plane cannot shrink the room to a dot. The test uses the path's limits, not the growing
    // ones, which keeps the result independent of box order. Boxes that fail it are still drawn.
    for (const Box& box : visit.boxes)
        if (box.maxX - box.minX < 30.0f && box.maxZ - box.minZ < 30.0f && box.minX > minX - reach &&
            box.maxX < maxX + reach && box.minZ > minZ - reach && box.maxZ < maxZ + reach) {
            lowX = std::min(lowX, box.minX);
            highX = std::max(highX, box.maxX);
            lowZ = std::min(lowZ, box.minZ);
            highZ = std::max(highZ, box.maxZ);
        }
    const float size = std::max(highX - lowX, highZ - lowZ);
    // The longer side fills 440 pixels: an area of 8 by 4 m gets 55 pixels per metre and, with
    // padding, an image of 480 by 260.
    const float scale = 440.0f / size; // pixels per metre
    const float pad = 20.0f;
    // Seen from above: x to the right, the room's forward (+z) up the page.
    auto px = [&](float worldX) { return pad + (worldX - lowX) * scale; };
    // SVG's y grows downwards, so z is flipped. A rectangle's top edge is therefore py(maxZ), not
    // py(minZ).
    auto py = [&](float worldZ) { return pad + (highZ - worldZ) * scale; };
    const float width = (highX - lowX) * scale + 2 * pad;
    const float height = (highZ - lowZ) * scale + 2 * pad;
    std::string svg = Format("<svg class=\"map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                             "viewBox=\"0 0 %.0f %.0f\">\n<rect class=\"map-ground\" x=\"0\" y=\"0\" width=\"%.0f\" "
                             "height=\"%.0f\"/>\n",
                             width, height, width, height, width, height);
    for (const Box& box : visit.boxes)
        svg += Format("<rect class=\"room\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", px(box.minX),
                      py(box.maxZ), std::max(0.5f, (box.maxX - box.minX) * scale),
                      std::max(0.5f, (box.maxZ - box.minZ) * scale));
    // Where the head pointed, every half second, then the path over it.
    for (std::size_t i = visit.firstSample; i < visit.endSample; i += 5) {
        const Sample& s = samples_[i];
        // Only the horizontal direction is drawn, brought to 0.35 m whatever the pitch. A gaze
        // straight up or down has no such direction and is skipped, as normalizing it would divide
        // by almost zero.
        Vector3 flat(s.forward.x, 0.0f, s.forward.z);
        if (glm::length(flat) < 1e-3f)
            continue;
        flat = glm::normalize(flat) * 0.35f;
        svg += Format("<line class=\"gaze\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", px(s.head.x),
                      py(s.head.z), px(s.head.x + flat.x), py(s.head.z + flat.z));
    }
    std::string points;
    for (std::size_t i = visit.firstSample; i < visit.endSample; ++i)
        points += Format("%.1f,%.1f ", px(samples_[i].head.x), py(samples_[i].head.z));
    if (!points.empty())
        svg += "<polyline class=\"path\" points=\"" + points + "\"/>\n";
    // An empty range has no last sample, and endSample - 1 would then point outside the visit.
    if (visit.endSample > visit.firstSample) {
        const Sample& first = samples_[visit.firstSample];
        const Sample& last = samples_[visit.endSample - 1];
        svg += Format("<circle class=\"start\" cx=\"%.1f\" cy=\"%.1f\" r=\"5\"><title>start</title></circle>\n"
                      "<circle class=\"end\" cx=\"%.1f\" cy=\"%.1f\" r=\"5\"><title>end</title></circle>\n",
                      px(first.head.x), py(first.head.z), px(last.head.x), py(last.head.z));
    }
    // Each scare that peaked in this visit: the creature, and the gaze at that moment.
    for (const Scare& scare : scares_) {
        if (scare.peakTime < visit.start || scare.peakTime > visit.end || scare.peakTime < 0.0)
            continue;
        Vector3 flat(scare.peakForward.x, 0.0f, scare.peakForward.z);
        // A nearly vertical gaze becomes a line of no length here, so the creature's mark and
        // label still appear.
        flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) * 1.2f : Vector3(0.0f);
        svg += Format("<line class=\"peak-gaze %s\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n"
                      "<circle class=\"creature %s\" cx=\"%.1f\" cy=\"%.1f\" r=\"7\"><title>%s at its peak (%s)"
                      "</title></circle>\n<text class=\"creature-label\" x=\"%.1f\" y=\"%.1f\">%s</text>\n",
                      scare.Verdict().c_str(), px(scare.peakHead.x), py(scare.peakHead.z),
                      px(scare.peakHead.x + flat.x), py(scare.peakHead.z + flat.z), scare.Verdict().c_str(),
                      px(scare.peakCreature.x), py(scare.peakCreature.z), Escape(scare.id).c_str(),
                      scare.Verdict().c_str(), px(scare.peakCreature.x) + 9, py(scare.peakCreature.z) + 4,
                      Escape(scare.id).c_str());
    }
    svg += "</svg>\n";
    return svg;
}

// Assembles the page from the recorded data; frames comes from the caller because the report does
// not count them. Free text is escaped on its way in.
std::string PlaytestReport::Html(std::uint64_t frames) const {
    // The class names in this style sheet are the ones that TimelineSvg, MapSvg and the tables
    // below write, so a renamed class has to change in both places.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Blacklight playtest report</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 24px; color: #1d1d1f; background: #fafafa; }\n"
        "h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }\n"
        "table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 4px 8px; text-align: left; }\n"
        "th { background: #eee; } .verdict.seen { color: #0a7a2f; font-weight: bold; }\n"
        ".verdict.glimpsed { color: #b06d00; font-weight: bold; } .verdict.missed, .verdict.not-reached "
        "{ color: #b3261e; font-weight: bold; }\n"
        "svg text { font-size: 11px; fill: #333; } .scene-band { fill: #dde6f5; } .scene-band.band1 { fill: #e8eef8; }\n"
        ".beat-tick { stroke: #7a7a7a; stroke-dasharray: 2 2; } .beat-number { fill: #555; }\n"
        ".scare-act { fill: #f1c9c5; } circle.seen { fill: #0a7a2f; } circle.glimpsed { fill: #e0a000; }\n"
        "circle.missed, circle.not-reached { fill: #b3261e; }\n"
        ".map-ground { fill: #20242a; } .room { fill: #5b6470; fill-opacity: 0.35; stroke: #9aa4b1; stroke-width: 0.6; }\n"
        ".path { fill: none; stroke: #ffd166; stroke-width: 2; } .gaze { stroke: #66c2ff; stroke-width: 1; }\n"
        ".peak-gaze { stroke-width: 2.5; } .peak-gaze.seen { stroke: #33d17a; } .peak-gaze.glimpsed { stroke: #e0a000; }\n"
        ".peak-gaze.missed { stroke: #ff5a4f; } .start { fill: #ffffff; } .end { fill: #ffd166; }\n"
        ".map .creature-label { fill: #ffffff; font-weight: bold; } figure { display: inline-block; margin: 0 24px 24px 0; }\n"
        ".legend span { margin-right: 16px; }\n"
        "</style>\n</head>\n<body>\n<h1>Blacklight playtest report</h1>\n";
    html += Format("<p class=\"summary\">%.2f s of game time, %llu frames, %zu scene loads, %zu beats.</p>\n",
                   lastTime_, static_cast<unsigned long long>(frames), visits_.size(), beats_.size());

    html += "<section id=\"timeline\">\n<h2>Timeline</h2>\n" + TimelineSvg() + "<ol class=\"beats\">\n";
    // The beat's text is appended outside Format, so its length is not bound by the buffer. The
    // list's automatic numbers match those on the timeline.
    for (const Beat_& beat : beats_)
        html += Format("<li class=\"beat\" data-time=\"%.2f\">[%.2f s] ", beat.time, beat.time) + Escape(beat.text) +
                "</li>\n";
    html += "</ol>\n</section>\n";

    // The words "at least half" restate kSeenShare by hand and must change along with it.
    html += "<section id=\"scares\">\n<h2>Scares</h2>\n<p>A creature is <b>seen</b> when at least half of its box "
            "stood inside the view at the scare's peak, <b>glimpsed</b> when less did, <b>missed</b> when none did "
            "(inside the view's frustum; walls in between are not counted).</p>\n<table>\n<tr><th>scare</th><th>"
            "peak</th><th>verdict</th><th>angle from the view's centre at the peak</th><th>in view at the peak</th>"
            "<th>in view during the act</th><th>best view</th></tr>\n";
    for (const Scare& scare : scares_) {
        std::string verdict = scare.Verdict();
        std::string verdictClass = verdict;
        // A space would split the attribute into two classes, so "not reached" becomes
        // "not-reached" for the style sheet, while data-verdict keeps the original words.
        std::replace(verdictClass.begin(), verdictClass.end(), ' ', '-');
        html += Format("<tr class=\"scare\" data-scare=\"%s\" data-verdict=\"%s\"><td>", scare.id.c_str(),
                       verdict.c_str()) +
                Escape(scare.title) + "</td>";
        if (scare.peakTime < 0.0) {
            html += "<td>—</td><td class=\"verdict " + verdictClass + "\">" + verdict + "</td><td>—</td><td>—</td>";
        } else {
            html += Format("<td>%.2f s</td><td class=\"verdict %s\">%s</td><td>%.0f°</td><td>%.0f %%</td>",
                           scare.peakTime, verdictClass.c_str(), verdict.c_str(), scare.peakAngle,
                           scare.peakVisible * 100.0);
        }
        // Tested apart from the peak, because an act can begin without ever reaching one, as when
        // the behind-you monster is visible but never lunges.
        if (scare.actStart >= 0.0)
            html += Format("<td>%.2f s of %.2f s</td><td>%.0f %%</td></tr>\n",  scare.inViewSeconds,
                           scare.actSeconds, scare.bestVisible * 100.0);
        else
            html += "<td>—</td><td>—</td></tr>\n";
    }
    html += "</table>\n</section>\n";

    html += "<section id=\"maps\">\n<h2>Map</h2>\n<p class=\"legend\"><span>seen from above, the room's "
            "forward up the page</span><span style=\"color:#c89b00\">■ the head's path</span><span "
            "style=\"color:#2a8fd6\">■ where it pointed, every 0.5 s</span><span>● a scare's creature at its peak, "
            "with the gaze then</span></p>\n";
    for (const Visit& visit : visits_) {
        // Visits shorter than one second get no map, though they still appear as bands on the
        // timeline and in the count of scene loads.
        if (visit.end - visit.start < 1.0)
            continue;
        html += Format("<figure class=\"scene-map\" data-scene=\"%s\">\n", Escape(visit.scene).c_str()) +
                MapSvg(visit) +
                Format("<figcaption>%s, %.2f s to %.2f s</figcaption>\n</figure>\n", Escape(visit.scene).c_str(),
                       visit.start, visit.end);
    }
    html += "</section>\n";

    html += "<section id=\"settings\">\n<h2>Settings in force</h2>\n<table>\n";
    // The settings handed to the constructor come first, followed by one row for each recorded
    // change of the comfort settings.
    for (const Setting& setting : run_)
        html += "<tr class=\"setting\"><th>" + Escape(setting.first) + "</th><td>" + Escape(setting.second) +
                "</td></tr>\n";
    for (const auto& [time, text] : settings_)
        html += Format("<tr class=\"setting\"><th>comfort settings from %.2f s</th><td>", time) + Escape(text) +
                "</td></tr>\n";
    html += "</table>\n</section>\n</body>\n</html>\n";
    return html;
}

} // namespace bl::app
