/*
 * Runs a World inside an OpenXR session, drawn to a headset or headless. Create and CreateHeadless
 * build a State whose Init makes the instance, system, session, base space, swapchains and input
 * source in that order, since each needs handles made before it. Run then loops: it polls events,
 * checks for an end, and steps one frame while the session is running. The runtime's events set
 * the flags running, exiting and lost, which steer both Run and RequestExit. Failures travel up as
 * a one-line text, and State's destructor releases whatever had been made by then.
 */
#include "engine/xrruntime/OpenXrHost.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/xrruntime/OpenXr.h"
#include "engine/xrruntime/OpenXrInputSource.h"
#include "engine/xrruntime/OpenXrOpenGlBinding.h"
#include "engine/xrruntime/OpenXrVulkanBinding.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace bl {
namespace {

/// = 1.6, metres. Where the head is taken to stand above the floor when the runtime has no
/// stage and the local space starts at the head.
constexpr float StandingHeight = 1.6f;
/// How long the end of a run waits for the runtime to confirm the session's end, seconds.
constexpr double ExitWaitSeconds = 3.0;

// These words go into both the log and the xr_session_state trace event, so changing one changes
// what a reader of the trace sees. States without a case, such as the initial
// XR_SESSION_STATE_UNKNOWN, give "unknown".
const char* StateName(XrSessionState state) {
    switch (state) {
    case XR_SESSION_STATE_IDLE: return "idle";
    case XR_SESSION_STATE_READY: return "ready";
    case XR_SESSION_STATE_SYNCHRONIZED: return "synchronized";
    case XR_SESSION_STATE_VISIBLE: return "visible";
    case XR_SESSION_STATE_FOCUSED: return "focused";
    case XR_SESSION_STATE_STOPPING: return "stopping";
    case XR_SESSION_STATE_LOSS_PENDING: return "loss_pending";
    case XR_SESSION_STATE_EXITING: return "exiting";
    default: return "unknown";
    }
}

/// "A and B": the name each binding gives through `name`.
std::string NamesOf(const std::vector<std::unique_ptr<OpenXrGraphicsBinding>>& bindings,
                    const char* (OpenXrGraphicsBinding::*name)() const) {
    std::string names;
    // The separator is chosen before each append, so a single binding gives just its name and an
    // empty list gives an empty string. Asked for Name, the two bindings give "vulkan and opengl".
    for (const auto& binding : bindings)
        names += (names.empty() ? "" : " and ") + std::string(((*binding).*name)());
    return names;
}

// Seconds on the steady clock, which never jumps when the system time is set. Its zero point is
// arbitrary, so a value means something only when compared with another one from here.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Everything the session owns or borrows. Null handles and pointers mean "not made yet", which
// lets the destructor run after an Init that stopped halfway.
struct OpenXrHost::State {
    // One eye's images and their size in pixels. The swapchain has no destroy call of its own
    // here: it goes when the session is destroyed.
    struct EyeSwapchain {
        XrSwapchain swapchain = XR_NULL_HANDLE;
        int width = 0, height = 0;
    };

    // Window and device are borrowed and must outlive the host. Both stay null in a headless run,
    // and Run takes a null window to mean there is nothing to poll, swap or close.
    OpenGlWindow* window = nullptr;
    OpenGlRenderDevice* device = nullptr;
    // Not owned: the world's InputSystem holds the source once Init has handed it over. It is set
    // near the end of Init, so it is still null when an earlier step failed.
    OpenXrInputSource* input = nullptr;
    /// The world the session drives, for its trace (set by Init).
    World* world = nullptr;
    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    // The space in which the views are located, the input is read and the layer is submitted.
    // Using one space for all three keeps head, hands and picture aligned.
    XrSpace base = XR_NULL_HANDLE;
    XrSessionState sessionState = XR_SESSION_STATE_UNKNOWN;
    // True from a successful xrBeginSession until xrEndSession. Frames are stepped only in
    // between.
    bool running = false;
    // Set when the runtime reports the exiting state. It ends Run without an error, unlike lost,
    // which ends it with lostReason.
    bool exiting = false;
    bool lost = false;
    std::string lostReason;
    std::array<EyeSwapchain, 2> eyes{};
    std::array<XrView, 2> views{};
    // Swapchain and image rectangle are filled once by MakeSwapchains; pose and field of view are
    // overwritten for each rendered frame.
    std::array<XrCompositionLayerProjectionView, 2> layerViews{};
    OpenXrHostSettings settings;
    OpenXrHostStats stats;
    // The previous frame's display time in the runtime's nanoseconds; zero means no frame has been
    // stepped yet.
    XrTime lastDisplayTime = 0;
    bool headless = false;
    PFN_xrConvertTimespecTimeToTimeKHR convertTime = nullptr;
    // When the next headless frame is due, on the clock of Now().
    double nextFrameAt = 0.0;
    /// How the eyes reach the runtime's images; none without graphics.
    std::unique_ptr<OpenXrGraphicsBinding> binding;
    // While set, Present is given captured to fill with both eyes; otherwise it gets null and no
    // readback is asked for.
    bool capture = false;
    std::array<OpenXrEyePixels, 2> captured{};

    ~State();
    bool Init(World& world, std::string& error);
    bool MakeSwapchains(std::string& error);
    void PollEvents();
    void ChangeState(XrSessionState next);
    bool Frame(World& world, std::string& error);
    bool HeadlessFrame(World& world, std::string& error);
    bool CreateInstance(std::vector<std::unique_ptr<OpenXrGraphicsBinding>>& candidates, std::string& error);
    bool CreateSession(std::vector<std::unique_ptr<OpenXrGraphicsBinding>>& candidates, std::string& error);
    void ApplyViews(World& world, const XrView (&located)[2]);
    void RequestExit();
};

OpenXrHost::State::~State() {
    // The source belongs to the InputSystem and can outlive this object, so it is detached while
    // the session and instance still exist.
    if (input)
        input->Detach();
    // The device may still hold the last frame's eye targets, whose framebuffers belong to the
    // binding that is freed below.
    if (device)
        device->SetEyeTargets(nullptr, nullptr);
    // The session goes before the graphics it was bound to; destroying the instance frees
    // everything else made from it.
    if (session != XR_NULL_HANDLE)
        xrDestroySession(session);
    binding.reset();
    if (instance != XR_NULL_HANDLE)
        xrDestroyInstance(instance);
}

// Narrows candidates in place to the bindings whose extensions get enabled, so that CreateSession
// later tries no other. On failure instance is left null, which keeps the destructor from
// destroying a handle that was never made.
bool OpenXrHost::State::CreateInstance(std::vector<std::unique_ptr<OpenXrGraphicsBinding>>& candidates,
                                       std::string& error) {
    // The loader writes its own lines to stderr unless told not to; the one-line reason below
    // says what went wrong. XR_LOADER_DEBUG set by the user still wins.
    setenv("XR_LOADER_DEBUG", "none", 0);
    std::vector<const char*> extensions;
    if (headless) {
        extensions = {XR_MND_HEADLESS_EXTENSION_NAME, XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME};
    } else {
        // Only the bindings whose extension the runtime offers stay candidates; the instance
        // enables all of them, and the session is bound with the first that works.
        std::uint32_t count = 0;
        std::vector<XrExtensionProperties> offered;
        // The usual OpenXR pair of calls: the first asks for the count, the second fills the
        // array. Each element needs its type set before the runtime writes to it.
        if (XR_SUCCEEDED(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr))) {
            offered.assign(count, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
            xrEnumerateInstanceExtensionProperties(nullptr, count, &count, offered.data());
        }
        // An empty list means the runtime could not be asked. Every extension then counts as
        // offered, so that xrCreateInstance runs and its result tells what is really wrong, for
        // example that no runtime is installed.
        auto offers = [&offered](const char* name) {
            return offered.empty() ||
                   std::any_of(offered.begin(), offered.end(), [name](const XrExtensionProperties& p) {
                       return std::strcmp(p.extensionName, name) == 0;
                   });
        };
        // Tested before the erase below, while the list is still whole, so that the message can
        // name every extension that was looked for.
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&](const auto& c) { return offers(c->Extension()); })) {
            error = "the OpenXR runtime offers no graphics binding this game can draw with (it lacks " +
                    NamesOf(candidates, &OpenXrGraphicsBinding::Extension) + ")";
            return false;
        }
        // Erasing keeps the order of the rest, and with it the preference for Vulkan that Init set
        // up.
        std::erase_if(candidates, [&](const auto& c) { return !offers(c->Extension()); });
        for (const auto& candidate : candidates)
            extensions.push_back(candidate->Extension());
    }
    XrInstanceCreateInfo create{XR_TYPE_INSTANCE_CREATE_INFO};
    std::strcpy(create.applicationInfo.applicationName, "Blacklight");
    std::strcpy(create.applicationInfo.engineName, "Blacklight");
    create.applicationInfo.applicationVersion = 1;
    create.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    create.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    create.enabledExtensionNames = extensions.data();
    XrResult result = xrCreateInstance(&create, &instance);
    // Still possible after the filtering above: a headless run skips that check, and a failed
    // enumeration lets all candidates through.
    if (result == XR_ERROR_EXTENSION_NOT_PRESENT) {
        instance = XR_NULL_HANDLE;
        error = headless
                    ? "the OpenXR runtime cannot run a session without graphics (it lacks XR_MND_headless "
                      "or XR_KHR_convert_timespec_time)"
                    : "the OpenXR runtime offers no graphics binding this game can draw with (it lacks " +
                          NamesOf(candidates, &OpenXrGraphicsBinding::Extension) + ")";
        return false;
    }
    if (XR_FAILED(result)) {
        instance = XR_NULL_HANDLE;
        // A manifest named by hand that is not there is a typo to fix, not a missing install.
        const char* manifest = std::getenv("XR_RUNTIME_JSON");
        // With an error code, exists() reports trouble by returning false instead of throwing. An
        // unset or empty variable skips the test and leads to the general message.
        std::error_code ignored;
        if (manifest && *manifest && !std::filesystem::exists(manifest, ignored))
            error = std::string("no OpenXR runtime: XR_RUNTIME_JSON names the runtime manifest '") +
                    manifest + "', which does not exist (" + xr::ResultText(XR_NULL_HANDLE, result) + ")";
        else
            error = "no OpenXR runtime: none is installed or active (" +
                    xr::ResultText(XR_NULL_HANDLE, result) +
                    "); install one, or point XR_RUNTIME_JSON at its manifest";
        return false;
    }
    return true;
}

// The world must outlive the host, because its address is kept for the trace. When this returns
// false, the caller drops the State and the destructor cleans up the steps that had succeeded.
bool OpenXrHost::State::Init(World& world, std::string& error) {
    this->world = &world;
    std::vector<std::unique_ptr<OpenXrGraphicsBinding>> candidates;
    if (!headless) {
        // Each test rules out the opposite choice: OpenGl leaves one candidate, Vulkan leaves the
        // other, and any other setting leaves both. Vulkan is pushed first and is therefore tried
        // first.
        if (settings.graphics != XrGraphicsApi::OpenGl)
            candidates.push_back(std::make_unique<OpenXrVulkanBinding>());
        if (settings.graphics != XrGraphicsApi::Vulkan)
            candidates.push_back(std::make_unique<OpenXrOpenGlBinding>());
    }
    if (!CreateInstance(candidates, error))
        return false;
    XrResult result = XR_SUCCESS;
    XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    // A runtime can be installed and running with no headset attached. This is the call that finds
    // out, hence its own message.
    result = xrGetSystem(instance, &systemInfo, &system);
    if (XR_FAILED(result)) {
        error = "no headset: the OpenXR runtime finds no head-mounted display (" + xr::ResultText(instance, result) +
                "); connect and switch on the headset";
        return false;
    }
    if (headless) {
        // Extension functions have to be fetched through the instance. HeadlessFrame calls this
        // pointer each frame, so a missing one ends Init here.
        xrGetInstanceProcAddr(instance, "xrConvertTimespecTimeToTimeKHR",
                              reinterpret_cast<PFN_xrVoidFunction*>(&convertTime));
        if (!convertTime) {
            error = "the OpenXR runtime refused the session: it cannot convert times (XR_KHR_convert_timespec_time)";
            return false;
        }
        // No graphics binding is chained to next; the headless extension enabled on the instance
        // is what allows that.
        XrSessionCreateInfo sessionInfo{XR_TYPE_SESSION_CREATE_INFO};
        sessionInfo.systemId = system;
        result = xrCreateSession(instance, &sessionInfo, &session);
        if (XR_FAILED(result)) {
            session = XR_NULL_HANDLE;
            error = "the OpenXR runtime refused the session: " + xr::ResultText(instance, result);
            return false;
        }
        stats.graphics = "none";
    } else if (!CreateSession(candidates, error)) {
        return false;
    }

    // The stage puts the floor at zero; without one, a local space lowered by the standing
    // height keeps the head where a player standing in the room has it.
    std::uint32_t spaceCount = 0;
    xrEnumerateReferenceSpaces(session, 0, &spaceCount, nullptr);
    std::vector<XrReferenceSpaceType> spaces(spaceCount);
    xrEnumerateReferenceSpaces(session, spaceCount, &spaceCount, spaces.data());
    const bool stage = std::find(spaces.begin(), spaces.end(), XR_REFERENCE_SPACE_TYPE_STAGE) != spaces.end();
    XrReferenceSpaceCreateInfo baseInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    baseInfo.referenceSpaceType = stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
    // A w of 1 with the rest zero is the identity rotation. The all-zero quaternion left by the
    // initialiser is not a valid pose.
    baseInfo.poseInReferenceSpace.orientation.w = 1.0f;
    // The space's origin moves 1.6 m below the local one, so a head at local height 0 is reported
    // at height 1.6, much as a stage would report it.
    if (!stage)
        baseInfo.poseInReferenceSpace.position.y = -StandingHeight;
    result = xrCreateReferenceSpace(session, &baseInfo, &base);
    if (XR_FAILED(result)) {
        error = "the OpenXR runtime refused the session's tracking space: " + xr::ResultText(instance, result);
        return false;
    }
    stats.baseSpace = stage ? "stage" : "local";

    if (!headless && !MakeSwapchains(error))
        return false;
    // The source is handed to the InputSystem only once Create has succeeded, so a failure leaves
    // the world's present source in place. The plain pointer is taken before the move, which
    // empties the unique_ptr.
    auto source = std::make_unique<OpenXrInputSource>(world.GetTrace());
    if (!source->Create(instance, session, error))
        return false;
    input = source.get();
    world.System<InputSystem>().SetSource(std::move(source));
    return true;
}

bool OpenXrHost::State::CreateSession(std::vector<std::unique_ptr<OpenXrGraphicsBinding>>& candidates,
                                      std::string& error) {
    // The first binding that binds and whose session the runtime takes wins; a failed one frees
    // what it made before the next is tried.
    std::string reasons, fallbacks;
    // A binding goes through two gates: Bind on its own side, then xrCreateSession on the
    // runtime's. Failing either one leads to the reset below and on to the next candidate.
    for (std::unique_ptr<OpenXrGraphicsBinding>& candidate : candidates) {
        // Compared as text, since comparing the two char pointers would compare addresses.
        const char* api = std::string_view(candidate->Name()) == "vulkan" ? "Vulkan" : "OpenGL";
        XrSessionCreateInfo sessionInfo{XR_TYPE_SESSION_CREATE_INFO};
        sessionInfo.systemId = system;
        std::string reason;
        if (candidate->Bind(instance, system, sessionInfo, reason)) {
            if (const XrResult result = xrCreateSession(instance, &sessionInfo, &session);
                XR_SUCCEEDED(result)) {
                // The winner leaves the list for the State, where it must live as long as the
                // session bound to it.
                binding = std::move(candidate);
                stats.graphics = binding->Name();
                if (!fallbacks.empty())
                    Log::Info(fallbacks);
                Log::Info(std::string("OpenXR: the headset is drawn through ") + api + " (" +
                          binding->Extension() + ")");
                return true;
            } else {
                // Cleared so that neither a later candidate nor the destructor meets a handle from
                // a failed call.
                session = XR_NULL_HANDLE;
                reason = "the OpenXR runtime refused the session: " + xr::ResultText(instance, result);
            }
        }
        candidate.reset();
        // Said only when another binding works; otherwise the one-line error says it all.
        fallbacks += (fallbacks.empty() ? "OpenXR: " : "; ") + std::string("not drawing through ") + api +
                     ": " + reason;
        reasons += (reasons.empty() ? "" : "; ") + std::string(api) + ": " + reason;
    }
    // Failed candidates were reset, not erased, so the size still tells how many were tried. With
    // two, the text reads "(Vulkan: reason; OpenGL: reason)".
    if (candidates.size() == 1)
        error = "the headset cannot be drawn through " + reasons;
    else
        error = "the headset can be drawn through neither Vulkan nor OpenGL (" + reasons + ")";
    return false;
}

// Needs the session and its binding, so it runs after CreateSession. An error part way leaves the
// swapchains made so far to go with the session.
bool OpenXrHost::State::MakeSwapchains(std::string& error) {
    std::uint32_t viewCount = 0;
    xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &viewCount,
                                      nullptr);
    // The eye arrays, the layer and ApplyViews are all built for exactly two views, so any other
    // count is refused here.
    if (viewCount != 2) {
        error = "the OpenXR runtime refused the session: the headset has no two-eye view";
        return false;
    }
    std::array<XrViewConfigurationView, 2> configs{};
    for (XrViewConfigurationView& config : configs)
        config.type = XR_TYPE_VIEW_CONFIGURATION_VIEW;
    xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2, &viewCount,
                                      configs.data());

    std::uint32_t formatCount = 0;
    xrEnumerateSwapchainFormats(session, 0, &formatCount, nullptr);
    std::vector<std::int64_t> formats(formatCount);
    xrEnumerateSwapchainFormats(session, formatCount, &formatCount, formats.data());
    // The binding decides, because the format has to suit its own graphics API. Zero means nothing
    // in the runtime's list does.
    const std::int64_t format = binding->ChooseFormat(formats);
    if (!format) {
        error = "the OpenXR runtime refused the session: it offers no 8-bit colour swapchain format";
        return false;
    }
    for (std::size_t index = 0; index < eyes.size(); ++index) {
        EyeSwapchain& eye = eyes[index];
        XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
        info.usageFlags = binding->SwapchainUsage();
        info.format = format;
        info.sampleCount = 1;
        // The runtime's recommended size is used unscaled and asked for per eye, so the two eyes
        // may differ.
        info.width = configs[index].recommendedImageRectWidth;
        info.height = configs[index].recommendedImageRectHeight;
        info.faceCount = 1;
        info.arraySize = 1;
        info.mipCount = 1;
        if (const XrResult result = xrCreateSwapchain(session, &info, &eye.swapchain); XR_FAILED(result)) {
            error = "the OpenXR runtime refused the session's swapchain: " + xr::ResultText(instance, result);
            return false;
        }
        eye.width = static_cast<int>(info.width);
        eye.height = static_cast<int>(info.height);
        if (!binding->AddEye(index, eye.swapchain, format, eye.width, eye.height, error))
            return false;

        // The parts that stay the same for the whole session. The rectangle covers the full image
        // from its corner, as each eye has a swapchain of its own.
        XrCompositionLayerProjectionView& view = layerViews[index];
        view = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
        view.subImage.swapchain = eye.swapchain;
        view.subImage.imageRect = {{0, 0}, {eye.width, eye.height}};
    }
    stats.eyeWidth = eyes[0].width;
    stats.eyeHeight = eyes[0].height;
    return true;
}

// Turns the runtime's state changes into the flags Run reads. It returns nothing, so a failure
// inside is reported through lost and lostReason.
void OpenXrHost::State::ChangeState(XrSessionState next) {
    // A runtime may repeat a state; the trace records changes.
    if (next == sessionState)
        return;
    sessionState = next;
    Log::Info(std::string("OpenXR: the session is ") + StateName(next));
    if (world && world->GetTrace().Enabled())
        world->GetTrace().Emit("xr_session_state",
                               {{"state", StateName(next)}, {"graphics", stats.graphics}});
    switch (next) {
    case XR_SESSION_STATE_READY: {
        // OpenXR accepts the begin call only in the ready state, which is why it is made in answer
        // to this event and not in Init.
        XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
        begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        const XrResult result = xrBeginSession(session, &begin);
        if (XR_FAILED(result)) {
            lost = true;
            lostReason = "the OpenXR runtime refused to begin the session: " + xr::ResultText(instance, result);
        } else {
            running = true;
        }
        break;
    }
    case XR_SESSION_STATE_FOCUSED:
        // Stays true after focus is lost again: it tells whether the run ever got there.
        stats.reachedFocused = true;
        break;
    case XR_SESSION_STATE_STOPPING:
        // The runtime waits for this call before it moves on. With running cleared, Run idles but
        // keeps polling, so a later ready state can begin the session again.
        xrEndSession(session);
        running = false;
        break;
    case XR_SESSION_STATE_LOSS_PENDING:
        lost = true;
        lostReason = "the OpenXR session was lost (the headset or its runtime went away)";
        break;
    case XR_SESSION_STATE_EXITING:
        exiting = true;
        break;
    // Idle, synchronized and visible change no flag. A running session therefore keeps stepping
    // frames while visible without focus, and just the input is told about the focus.
    default: break;
    }
}

// Empties the runtime's queue in one go, so several state changes can be handled, in order, before
// the next frame.
void OpenXrHost::State::PollEvents() {
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    while (true) {
        // The runtime overwrites the buffer, its type included, and expects the generic type on
        // entry, so it is reset before each poll.
        event = {XR_TYPE_EVENT_DATA_BUFFER};
        const XrResult result = xrPollEvent(instance, &event);
        if (result == XR_EVENT_UNAVAILABLE)
            return;
        if (XR_FAILED(result)) {
            lost = true;
            lostReason = "the OpenXR runtime stopped answering (" + xr::ResultText(instance, result) + ")";
            return;
        }
        switch (event.type) {
        case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
            // The type field has just been checked, and OpenXR lays out its event structures so
            // that the buffer can be read as the one it names.
            ChangeState(reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state);
            break;
        case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
            lost = true;
            lostReason = "the OpenXR runtime is going away (instance loss pending)";
            break;
        case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED:
            if (input)
                input->ReadInteractionProfiles();
            break;
        default: break;
        }
    }
}

// Turns the two eye poses, given in the base space, into offsets from the head for the main
// camera. Without a main camera nothing is set and the frame goes on.
void OpenXrHost::State::ApplyViews(World& world, const XrView (&located)[2]) {
    Camera* camera = Camera::Main(world);
    if (!camera)
        return;
    // The eyes relative to the head object, which the input step moves to the view space's
    // pose for the same display time.
    Vector3 headPosition;
    Quaternion headRotation;
    const TrackedPose head = input ? input->Pose(InputDevice::Head) : TrackedPose{};
    Vector3 eyePosition[2];
    Quaternion eyeRotation[2];
    for (int index = 0; index < 2; ++index)
        xr::ToEngine(located[index].pose, eyePosition[index], eyeRotation[index]);
    // An untracked head is replaced by the point midway between the eyes. With eyes at x -0.03 and
    // 0.03 that is 0, and the offsets come out as -0.03 and 0.03.
    if (head.isTracked) {
        headPosition = head.position;
        headRotation = head.rotation;
    } else {
        headPosition = (eyePosition[0] + eyePosition[1]) * 0.5f;
        headRotation = eyeRotation[0];
    }
    // For a unit quaternion the conjugate is the inverse. It turns a difference measured in the
    // base space into the head's own axes, so the offset stays the same as the head turns.
    const Quaternion inverse = glm::conjugate(headRotation);
    constexpr float Degrees = 57.29577951308232f;
    for (int index = 0; index < 2; ++index) {
        const Eye eye = index == 0 ? Eye::Left : Eye::Right;
        camera->SetEyePoseOffset(eye, inverse * (eyePosition[index] - headPosition), inverse * eyeRotation[index]);
        // OpenXR gives the four angles in radians, signed from the view direction, so left and
        // down are normally negative. An angle of -0.7854 becomes about -45 degrees.
        const XrFovf& fov = located[index].fov;
        camera->SetEyeFieldOfView(eye, {fov.angleLeft * Degrees, fov.angleRight * Degrees, fov.angleUp * Degrees,
                                        fov.angleDown * Degrees});
    }
    // Switched on with the first located views and not switched off here, so frames without valid
    // views leave it on.
    camera->stereoEnabled = true;
}

// One frame of a drawn session. OpenXR fixes the order: wait, begin, acquire and wait for the
// images, draw, release, end. The world is stepped between acquiring and releasing because that
// step does the drawing. False ends Run with the text in error.
bool OpenXrHost::State::Frame(World& world, std::string& error) {
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    XrResult result = xrWaitFrame(session, nullptr, &frameState);
    if (XR_FAILED(result)) {
        error = "OpenXR: waiting for the frame failed: " + xr::ResultText(instance, result);
        return false;
    }
    // Taken after xrWaitFrame, which blocks to pace the loop, so frameWorkSeconds leaves that
    // waiting out.
    const double workStart = Now();
    result = xrBeginFrame(session, nullptr);
    if (XR_FAILED(result)) {
        error = "OpenXR: beginning the frame failed: " + xr::ResultText(instance, result);
        return false;
    }
    const XrTime displayTime = frameState.predictedDisplayTime;
    const bool focused = sessionState == XR_SESSION_STATE_FOCUSED;
    // Tracking and the step use the runtime's predicted time, so that what is drawn matches
    // where the head will be when the frame is shown.
    input->SetFrame(displayTime, base, true, focused);
    // The runtime may ask for no picture, for instance while the headset shows something else. The
    // world is stepped all the same, and the frame ends without a layer.
    bool render = frameState.shouldRender == XR_TRUE;
    XrView located[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};
    if (render) {
        XrViewLocateInfo locate{XR_TYPE_VIEW_LOCATE_INFO};
        locate.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        locate.displayTime = displayTime;
        locate.space = base;
        XrViewState viewState{XR_TYPE_VIEW_STATE};
        std::uint32_t count = 0;
        result = xrLocateViews(session, &locate, &viewState, 2, &count, located);
        constexpr XrViewStateFlags valid = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT;
        // Both validity bits are required. A view with a rotation but no position would be drawn
        // from the wrong place, so the picture is left out for this frame instead.
        render = XR_SUCCEEDED(result) && count == 2 && (viewState.viewStateFlags & valid) == valid;
    }
    // The eyes are set relative to the head before the step that draws them: the source locates
    // the head for this display time now, and the step's input phase reads the same pose again.
    if (render) {
        input->LocateHead();
        ApplyViews(world, located);
    }
    // Declared at this level because the device is given the addresses of these targets and draws
    // during the step further down.
    std::array<OpenGlRenderDevice::EyeTarget, 2> targets{};
    std::array<std::uint32_t, 2> images{};
    if (render) {
        for (std::size_t index = 0; index < eyes.size(); ++index) {
            EyeSwapchain& eye = eyes[index];
            XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
            XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
            wait.timeout = XR_INFINITE_DURATION;
            // An image may be drawn into only after both calls: acquiring tells which one is next,
            // and waiting ends once the runtime has finished reading it.
            if (XR_FAILED(xrAcquireSwapchainImage(eye.swapchain, &acquire, &images[index])) ||
                XR_FAILED(xrWaitSwapchainImage(eye.swapchain, &wait))) {
                error = "OpenXR: the runtime gave no swapchain image to draw into";
                return false;
            }
            targets[index] = binding->Target(index, images[index]);
        }
        device->SetEyeTargets(&targets[0], &targets[1]);
    } else {
        // Drops the targets of an earlier frame, whose images have gone back to the runtime.
        device->SetEyeTargets(nullptr, nullptr);
    }

    const double displaySeconds = static_cast<double>(displayTime) * 1e-9;
    const double period = static_cast<double>(frameState.predictedDisplayPeriod) * 1e-9;
    // The step follows the time between displayed frames, not the time spent working. The first
    // frame has no predecessor and takes the runtime's period; two display times 11,111,111 ns
    // apart give about 0.0111 s.
    const double elapsed = lastDisplayTime > 0 ? static_cast<double>(displayTime - lastDisplayTime) * 1e-9 : period;
    lastDisplayTime = displayTime;
    // The lower bound keeps the step above zero when a display time repeats or goes back. The
    // upper one keeps a long pause from becoming one huge step: with a maxStep of 0.1, a gap of 2
    // s steps 0.1 s. The settings must keep maxStep at 0.0001 or more, as clamp needs its bounds
    // in order.
    const float step = static_cast<float>(std::clamp(elapsed, 1e-4, double(settings.maxStep)));
    world.Step(step, displaySeconds);
    ++stats.framesStepped;
    stats.lastDisplayTime = displaySeconds;

    XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    const XrCompositionLayerBaseHeader* layers[1] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
    if (render) {
        // Comes before the release below, after which the images belong to the runtime and must
        // not be written.
        if (!binding->Present(images, capture ? &captured : nullptr, error))
            return false;
        for (std::size_t index = 0; index < eyes.size(); ++index) {
            XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
            xrReleaseSwapchainImage(eyes[index].swapchain, &release);
            // The pose and view angles the eye was drawn with. The runtime shifts the picture from
            // these to where the head really is at display time, so other values would make the
            // scene swim.
            layerViews[index].pose = located[index].pose;
            layerViews[index].fov = located[index].fov;
        }
        layer.space = base;
        layer.viewCount = 2;
        layer.views = layerViews.data();
    }
    XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
    end.displayTime = displayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    // A frame that was begun has to be ended even with nothing to show, and zero layers is how
    // that is said.
    end.layerCount = render ? 1 : 0;
    end.layers = render ? layers : nullptr;
    result = xrEndFrame(session, &end);
    stats.frameWorkSeconds += Now() - workStart;
    if (render) {
        // Submitted counts the frames sent with a picture, accepted those the runtime took. A gap
        // between the two shows refused frames.
        ++stats.framesSubmitted;
        if (XR_SUCCEEDED(result))
            ++stats.framesAccepted;
    }
    // A lost session is not an error at this point: the frame returns true and Run goes back to
    // polling events.
    if (XR_FAILED(result) && result != XR_ERROR_SESSION_LOST) {
        error = "OpenXR: the runtime refused the frame: " + xr::ResultText(instance, result);
        return false;
    }
    return true;
}

bool OpenXrHost::State::HeadlessFrame(World& world, std::string& error) {
    // No runtime frames to wait for: pace in real time at the fixed step, and read the runtime's
    // clock so that tracking is for now.
    const double now = Now();
    if (nextFrameAt > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt - now));
    // On time, the schedule moves on by a whole frame time, so small sleep errors do not add up.
    // When late, it restarts from now instead of rushing to catch up. With a frame time of 0.01
    // and a frame due at 5.00, arriving at 4.99 makes the next one due at 5.01, and arriving at
    // 5.03 makes it 5.04.
    nextFrameAt = std::max(now, nextFrameAt) + settings.headlessFrameTime;
    timespec clock{};
    // The time conversion extension is defined for the monotonic clock, so no other clock would do
    // here.
    clock_gettime(CLOCK_MONOTONIC, &clock);
    XrTime displayTime = 0;
    if (const XrResult result = convertTime(instance, &clock, &displayTime); XR_FAILED(result)) {
        error = "OpenXR: the runtime cannot convert the clock's time: " + xr::ResultText(instance, result);
        return false;
    }
    input->SetFrame(displayTime, base, true, sessionState == XR_SESSION_STATE_FOCUSED);
    const double displaySeconds = static_cast<double>(displayTime) * 1e-9;
    // The step is the configured length even after a late frame, so equal frame counts cover equal
    // amounts of game time.
    world.Step(settings.headlessFrameTime, displaySeconds);
    ++stats.framesStepped;
    stats.lastDisplayTime = displaySeconds;
    lastDisplayTime = displayTime;
    return true;
}

// Ends the session in the way OpenXR asks for: request the exit, then follow the runtime through
// its states. Does nothing unless the session is running, since the request is valid only then.
void OpenXrHost::State::RequestExit() {
    if (!running || exiting)
        return;
    xrRequestExitSession(session);
    // The runtime answers with stopping (the session ends here) and then exiting; a runtime
    // that never does still lets the program end.
    const double until = Now() + ExitWaitSeconds;
    while (!exiting && !lost && Now() < until) {
        PollEvents();
        // Headless sessions have no frame loop to keep up, and once stopping has cleared running
        // there are no frames to send. Both cases fall to the short sleep.
        if (running && !exiting && !lost && !headless) {
            // A running session keeps its frame loop until it is told to stop.
            XrFrameState frameState{XR_TYPE_FRAME_STATE};
            if (XR_FAILED(xrWaitFrame(session, nullptr, &frameState)) || XR_FAILED(xrBeginFrame(session, nullptr)))
                break;
            // The layer count stays zero, so these frames show nothing and the world is not
            // stepped for them.
            XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
            end.displayTime = frameState.predictedDisplayTime;
            end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
            xrEndFrame(session, &end);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Still running here after a timeout, a loss or a failed frame call. The flag is cleared
    // whatever xrEndSession answers, so that the program can end.
    if (running) {
        xrEndSession(session);
        running = false;
    }
}

OpenXrHost::OpenXrHost(std::unique_ptr<State> state) : state_(std::move(state)) {}
OpenXrHost::~OpenXrHost() = default;

std::unique_ptr<OpenXrHost> OpenXrHost::CreateHeadless(World& world, OpenXrHostSettings settings, std::string& error) {
    auto state = std::make_unique<State>();
    // Set before Init, which picks the extensions, the kind of session and the skipping of
    // swapchains by it.
    state->headless = true;
    state->settings = settings;
    if (!state->Init(world, error))
        return nullptr;
    return std::unique_ptr<OpenXrHost>(new OpenXrHost(std::move(state)));
}

// Returns null with the reason in error when any step fails. The window and device are kept by
// address, and the device is used once more in the destructor, so both must outlive the host.
std::unique_ptr<OpenXrHost> OpenXrHost::Create(OpenGlWindow& window, OpenGlRenderDevice& device, World& world,
                                               OpenXrHostSettings settings, std::string& error) {
    auto state = std::make_unique<State>();
    state->window = &window;
    state->device = &device;
    state->settings = settings;
    if (!state->Init(world, error))
        return nullptr;
    return std::unique_ptr<OpenXrHost>(new OpenXrHost(std::move(state)));
}

const OpenXrHostStats& OpenXrHost::Stats() const { return state_->stats; }

std::string OpenXrHost::InteractionProfile(bool rightHand) const {
    return state_->input ? state_->input->InteractionProfile(rightHand ? InputDevice::RightHand : InputDevice::LeftHand)
                         : std::string();
}

// Takes effect with the next rendered frame. A headless run draws nothing, so its captures stay
// empty.
void OpenXrHost::SetEyeCapture(bool capture) {
    state_->capture = capture;
}

// Eye 0 is the left one and 1 the right; no other index is valid. The bytes are empty until a
// frame was captured, and the reference shows the new picture after a later capture, so copy them
// to keep one.
const std::vector<std::uint8_t>& OpenXrHost::EyePixels(std::size_t eye) const {
    return state_->captured[eye].rgba;
}

bool OpenXrHost::LastHapticAccepted() const {
    return !state_->input || XR_SUCCEEDED(state_->input->LastHapticResult());
}

// Returns the number of frames completed. A normal end leaves error_ as it was, while a loss or a
// failed frame writes its reason there.
std::uint64_t OpenXrHost::Run(World& world) {
    State& s = *state_;
    std::uint64_t frame = 0;
    while (true) {
        if (s.window)
            s.window->PollEvents();
        s.PollEvents();
        // Looked at before exiting, so when one round of events brings both, the loss is reported.
        if (s.lost) {
            error_ = s.lostReason;
            break;
        }
        if (s.exiting)
            break;
        // Limits that are not set are skipped, and a frame limit of 0 ends the run before the
        // first frame. The 1e-9 absorbs rounding in the summed clock: 0.9999999995 s counts as 1
        // s. shouldStop is first asked after one frame has run.
        const bool done = (s.settings.frames && frame >= *s.settings.frames) ||
                          (s.settings.seconds && world.GetClock().unscaledTime >= *s.settings.seconds - 1e-9) ||
                          (s.window && s.window->ShouldClose()) || (frame > 0 && shouldStop && shouldStop());
        if (done) {
            s.RequestExit();
            break;
        }
        // Waiting here does not count as a frame, so a slow start uses up none of the frame limit.
        // The ending conditions above are still checked on each turn, so closing the window works
        // while idle.
        if (!s.running) {
            // Idle, or stopped by the runtime: nothing to show until it says ready again.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (!(s.headless ? s.HeadlessFrame(world, error_) : s.Frame(world, error_)))
            break;
        // The window mirrors the left eye (the device blits it in its end of frame).
        if (s.window) {
            // The time in SwapBuffers is added to the frame's work, as it falls outside what Frame
            // measures.
            const double swapStart = Now();
            s.window->SwapBuffers();
            s.stats.frameWorkSeconds += Now() - swapStart;
        }
        // Counted before the callback, and a failed frame leaves the loop above without being
        // counted.
        ++frame;
        if (afterFrame)
            afterFrame(world);
    }
    // RequestExit polls events too, so the session can be lost after the loop was left for another
    // reason. An error already written is kept.
    if (s.lost && error_.empty())
        error_ = s.lostReason;
    // Replaces the tally of the frame functions with this run's own, which leaves out a frame that
    // stepped the world and then failed.
    s.stats.framesStepped = frame;
    return frame;
}

} // namespace bl
