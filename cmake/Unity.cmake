# The files a batched build (BLACKLIGHT_UNITY_BUILD) compiles on their own: each defines a
# file-local name (a helper, an alias, a fixture) that another file of the same target defines
# too, or includes headers whose macros would leak into the files after it. A file that fails to
# compile only in the batched build ("redefinition of ...", "... is ambiguous") goes here.

# The OpenXR host includes X11, whose macros (None, Bool, ...) break every file after it.
set_target_properties(blacklight_xrruntime PROPERTIES UNITY_BUILD OFF)
# The benchmarks each keep their own file-local rigs of the same names.
if(TARGET blacklight_bench)
  set_target_properties(blacklight_bench PROPERTIES UNITY_BUILD OFF)
endif()

# Sets SKIP_UNITY_BUILD_INCLUSION on FILES (relative to FOLDER, the folder whose CMakeLists.txt
# makes their target).
function(blacklight_unity_alone folder)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTIES
                              SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

blacklight_unity_alone(engine
  render/NoneRenderDevice.cpp
  render/RenderDevice.cpp
)
blacklight_unity_alone(game MainMenuIntroSequence.cpp CeilingMonsterJumpscare.cpp)
blacklight_unity_alone(tests
  app/ByHandRunTest.cpp
  app/SceneToolsTest.cpp
  app/WindowRunTest.cpp
  app/XrRunTest.cpp
  engine/animation/AnimatorTest.cpp
  engine/audio/StreamingClipTest.cpp
  engine/core/KeyValueStoreTest.cpp
  engine/core/StateTracerTest.cpp
  engine/input/ReplayRecorderTest.cpp
  engine/physics/PhysicsSystemTest.cpp
  engine/physics/PhysicsTest.cpp
  engine/physics/RigidbodyTest.cpp
  engine/render/MeshRendererTest.cpp
  engine/render/VideoPlayerTest.cpp
  engine/render/gl/UvRevealPictureTest.cpp
  engine/render/gl/WindowHostTest.cpp
  engine/xr/XRTeleportInteractorTest.cpp
  game/CeilingMonsterJumpscareTest.cpp
  game/DoorUnlockStorySequenceTest.cpp
  game/SocketDoorLockTest.cpp
  game/UVReactiveTest.cpp
  game/WindowLightningJumpscareTest.cpp
  scenarios/MenuReplayTest.cpp
  scenarios/ScaresReplayTest.cpp
  toolkit/actions/LightActionsTest.cpp
  toolkit/actions/PlayContinuousSoundTest.cpp
  toolkit/actions/PlaySoundsFromListTest.cpp
  toolkit/controls/FirstLiveFrameTest.cpp
  toolkit/controls/XRButtonTest.cpp
  toolkit/controls/XRJoystickTest.cpp
  toolkit/controls/XRKnobTest.cpp
  toolkit/controls/XRLeverTest.cpp
  toolkit/controls/XRSliderTest.cpp
)
