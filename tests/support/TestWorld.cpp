#include "support/TestWorld.h"

#include "game/GameTypes.h"

namespace bl::testing {

namespace {
/// Registers the types and systems before the world is made, so that it makes the engine's
/// systems itself as the program's world does.
std::uint32_t RegisteredSeed(std::uint32_t seed) {
    RegisterAllTypes();
    return seed;
}
} // namespace

TestWorld::TestWorld(std::uint32_t seed) : world_(RegisteredSeed(seed)) {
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
    double end = world_.GetClock().time + seconds - 1e-9;
    while (world_.GetClock().time < end)
        world_.Step(frameTime);
}

} // namespace bl::testing
