/*
 * Builds a world from a plugin list and gives it one scene at once, so a test can create objects
 * straight away; game time then advances by whole frames of `frameTime`.
 */
#include "support/TestWorld.h"

namespace bl::testing {

TestWorld::TestWorld(std::uint32_t seed) : TestWorld(TestPlugins(), seed) {}

TestWorld::TestWorld(const PluginList& plugins, std::uint32_t seed) : world_(plugins, seed) {
    world_.Scenes().CreateScene("Test");
}

TestWorld::~TestWorld() = default;

GameObject& TestWorld::Create(const std::string& name, const Vector3& position) {
    GameObject& object = world_.CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object;
}

GameObject& TestWorld::CreateChild(GameObject& parent, const std::string& name,
                                   const Vector3& localPosition) {
    GameObject& object = world_.CreateObject(name);
    object.GetTransform().SetParent(&parent.GetTransform(), false);
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

void TestWorld::StepSeconds(double seconds) {
    // The 1e-9 margin keeps a clock that rounding left a hair short of the end from costing one
    // more frame; zero seconds step nothing.
    double end = world_.GetClock().time + seconds - 1e-9;
    while (world_.GetClock().time < end)
        world_.Step(frameTime);
}

} // namespace bl::testing
