/*
 * Checks that removal by tag destroys the active objects carrying the tag and spares inactive ones
 * and those tagged otherwise.
 */
#include "toolkit/actions/RemoveObjectsWithTag.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(RemoveObjectsWithTag, DestroysEveryActiveObjectWithTheTag) {
    TestWorld w;
    auto& remover = w.Create("Cleaner").AddComponent<RemoveObjectsWithTag>();
    GameObject& a = w.Create("A");
    GameObject& b = w.Create("B");
    GameObject& hidden = w.Create("Hidden");
    GameObject& other = w.Create("Other");
    for (GameObject* object : {&a, &b, &hidden})
        object->SetTag("Ball");
    other.SetTag("Key");
    hidden.SetActive(false);
    // Survival of the inactive object is read from this reference, not from a lookup by name.
    const Ref<GameObject> hiddenRef(&hidden);
    remover.RemoveObjects("Ball");
    // Lets the requested destruction take effect before the lookups.
    w.Step();
    EXPECT_EQ(w.world().Find("A"), nullptr);
    EXPECT_EQ(w.world().Find("B"), nullptr);
    EXPECT_TRUE(hiddenRef) << "inactive objects are left";
    EXPECT_NE(w.world().Find("Other"), nullptr);
}
