#pragma once
/// Puts an action and what it drives on one object, set up as a scene would before the object
/// comes alive.
#include "support/TestWorld.h"

namespace bl::testing {

/// Makes an inactive object, lets `build` add components and set fields, then activates it.
template <class Build> GameObject& MakeObject(TestWorld& w, const std::string& name, Build build) {
    GameObject& object = w.Create(name);
    object.SetActive(false);
    build(object);
    object.SetActive(true);
    return object;
}

} // namespace bl::testing
