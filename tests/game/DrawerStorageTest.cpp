/*
 * Lets physical items drop into drawers, or carries them there by hand, and checks when they
 * become stored and when they are let go. A drawer is a solid floor under a trigger zone; an item
 * starts under a room object, so a return to its old parent can be told from having none. Overlaps
 * are noticed while the world steps, so tests step after moving or switching something, whereas
 * grabs and releases through the interaction manager are checked at once. The later tests use
 * barer objects for counting colliders, testing points and logging errors.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "game/DrawerStorableItem.h"
#include "game/DrawerStorageZone.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The object name is part of both texts, so the test that looks for them has to call its object
// 'Item'.
const char* const NoColliderError =
    "DrawerStorableItem on 'Item' could not find a Collider on this object or any child. Add a Collider to "
    "the "
    "item or one of its child mesh objects so the drawer storage trigger can detect it.";
const char* const NoRigidbodyError = "DrawerStorableItem on 'Item' could not find a Rigidbody on this "
                                     "object, a parent, or a child. Trigger-based "
                                     "drawer storage needs the item hierarchy to include a Rigidbody.";

/// A drawer whose solid floor has its top at y = 1, with a trigger zone above the floor.
struct Drawer {
    // The order of these members matters: they are initialised as declared, the zone object being
    // made under the root and the zone on the zone object.
    GameObject& root;
    GameObject& zoneObject;
    DrawerStorageZone& zone;

    // The zone reaches from the floor top at y = 1 up to zoneTop. With 1.2 its centre is at 1.1
    // and its height is 0.2.
    Drawer(TestWorld& w, const char* name, float zoneTop = 1.2f, bool contentParentIsRoot = true)
        : root(w.Create(name)), zoneObject(w.CreateChild(root, "Zone", {0, (1.0f + zoneTop) / 2, 0})),
          zone(AddZone(zoneObject, zoneTop - 1.0f)) {
        // Centre 0.95 plus half of the 0.1 height puts the top at y = 1.
        GameObject& floor = w.CreateChild(root, "Floor", {0, 0.95f, 0});
        floor.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.1f, 0.6f);
        if (contentParentIsRoot)
            zone.contentParent = &root.GetTransform();
    }
    // Static because it runs in the initialiser list, before the drawer is complete. The collider
    // is set up before the zone component joins it.
    static DrawerStorageZone& AddZone(GameObject& object, float height) {
        auto& trigger = object.AddComponent<BoxCollider>();
        trigger.size = Vector3(0.5f, height, 0.5f);
        // As a trigger it reports items without holding them up; only the floor stops their fall.
        trigger.isTrigger = true;
        return object.AddComponent<DrawerStorageZone>();
    }
};

/// A grabbable box of 10 cm under a "Room" object, falling under gravity.
struct Item {
    GameObject& room;
    GameObject& object;
    Rigidbody& body;
    XRGrabInteractable& grab;
    DrawerStorableItem& storable;

    // The storable component comes last: it looks for a collider and a body when it is created,
    // and changes an option of the grab component.
    Item(TestWorld& w, const Vector3& position)
        : room(w.Create("Room")), object(MakeObject(w, room, position)),
          body(object.AddComponent<Rigidbody>()), grab(AddGrab(object)),
          storable(object.AddComponent<DrawerStorableItem>()) {}

    static GameObject& MakeObject(TestWorld& w, GameObject& room, const Vector3& position) {
        GameObject& object = w.CreateChild(room, "Item", position);
        object.AddComponent<BoxCollider>().size = Vector3(0.1f);
        return object;
    }
    static XRGrabInteractable& AddGrab(GameObject& object) {
        auto& grab = object.AddComponent<XRGrabInteractable>();
        grab.throwOnDetach = false;
        return grab;
    }
};

/// A plain interactor that selects only on request.
XRBaseInteractor& MakeHand(TestWorld& w, const Vector3& position) {
    return w.Create("Hand", position).AddComponent<XRBaseInteractor>();
}

} // namespace

TEST(DrawerStorage, DroppedItemIsStoredUnderTheContentParentAndRidesAlong) {
    for (bool contentParentSet : {true, false}) {
        SCOPED_TRACE(contentParentSet);
        TestWorld w;
        Drawer drawer(w, "Drawer", 1.2f, contentParentSet);
        // The box's underside is at 1.25, above the zone top at 1.2, so the item starts outside
        // and has to fall in.
        Item item(w, {0, 1.3f, 0});
        w.StepSeconds(1.0);

        ASSERT_TRUE(item.storable.IsStored());
        EXPECT_EQ(item.storable.ActiveZone(), &drawer.zone);
        // Without a content parent the zone's own transform takes the item.
        Transform& expectedParent =
            contentParentSet ? drawer.root.GetTransform() : drawer.zoneObject.GetTransform();
        EXPECT_EQ(item.object.GetTransform().Parent(), &expectedParent);
        // A stored item is moved by its parent alone; gravity or contacts would otherwise pull it
        // away from the drawer.
        EXPECT_TRUE(item.body.IsKinematic());
        EXPECT_FALSE(item.body.UseGravity());
        EXPECT_FALSE(item.grab.retainTransformParent) << "switched off at creation";

        const Vector3 before = item.object.GetTransform().Position();
        drawer.root.GetTransform().SetPosition({0, 0, 0.3f}); // the drawer slides open
        // Ten steps give any drift or loss of the item time to show. The world position must have
        // moved by just the drawer's 0.3 m.
        w.Step(10);
        EXPECT_NEAR(glm::length(item.object.GetTransform().Position() - (before + Vector3(0, 0, 0.3f))), 0.0f,
                    1e-4f);
        EXPECT_TRUE(item.storable.IsStored());
    }
}

TEST(DrawerStorage, GrabbingDetachesAndReleaseRestoresTheFlagsOfCreation) {
    TestWorld w;
    Drawer drawer(w, "Drawer");
    Item item(w, {0, 1.3f, 0});
    // Changed after creation: the release must bring back the flags of creation, not these.
    item.body.SetUseGravity(false);
    // With gravity off nothing would bring the item down, so it is sent towards the drawer at 1
    // m/s.
    item.body.SetLinearVelocity({0, -1.0f, 0});
    w.StepSeconds(1.0);
    ASSERT_TRUE(item.storable.IsStored());

    // One metre to the side, well beyond the zone's half width of 0.25 m.
    XRBaseInteractor& hand = MakeHand(w, {1.0f, 1.5f, 0});
    XRInteractionManager& manager = *hand.RegisteredManager();
    manager.SelectEnter(hand, item.grab);
    // No step lies between the grab and these checks: the grab itself ends the storage, clears the
    // tracked zones and restores the parent, although the item is still in the drawer.
    EXPECT_TRUE(item.storable.IsHeld());
    EXPECT_FALSE(item.storable.IsStored());
    EXPECT_EQ(item.storable.ActiveZone(), nullptr);
    EXPECT_EQ(item.storable.TrackedZoneCount(), 0u);
    EXPECT_EQ(item.object.GetTransform().Parent(), &item.room.GetTransform())
        << "back under its parent of creation";

    w.Step(3); // the grab carries the item to the hand, out of the drawer
    manager.SelectExit(hand, item.grab);
    EXPECT_FALSE(item.storable.IsHeld());
    EXPECT_FALSE(item.body.IsKinematic());
    // Gravity was off just before storing, so finding it on shows that the flags come from
    // creation.
    EXPECT_TRUE(item.body.UseGravity());
    // The item now hangs free at the hand's place beside the drawer, and further steps must not
    // store it again.
    w.Step(3);
    EXPECT_FALSE(item.storable.IsStored());
}

TEST(DrawerStorage, HeldItemIsNeverStoredButIsOnTheFirstStepAfterRelease) {
    TestWorld w;
    Drawer drawer(w, "Drawer");
    Item item(w, {1.0f, 1.5f, 0});
    XRBaseInteractor& hand = MakeHand(w, {1.0f, 1.5f, 0});
    XRInteractionManager& manager = *hand.RegisteredManager();
    manager.SelectEnter(hand, item.grab);
    w.Step();
    hand.GetTransform().SetPosition({0, 1.1f, 0}); // into the drawer
    // Held at y = 1.1, inside the zone from 1.0 to 1.2, for half a second: being held outweighs
    // the overlap.
    w.StepSeconds(0.5);
    EXPECT_NEAR(item.object.GetTransform().Position().y, 1.1f, 1e-4f) << "carried by the hand";
    EXPECT_FALSE(item.storable.IsStored());

    manager.SelectExit(hand, item.grab);
    // The item is already in the zone, so a single step after the release must be enough to store
    // it.
    w.Step();
    EXPECT_TRUE(item.storable.IsStored());
    EXPECT_EQ(item.storable.ActiveZone(), &drawer.zone);
}

TEST(DrawerStorage, ZoneDestroyedWhileStoringLetsTheItemGo) {
    TestWorld w;
    Drawer drawer(w, "Drawer");
    Item item(w, {0, 1.1f, 0});
    w.StepSeconds(0.3);
    ASSERT_TRUE(item.storable.IsStored());
    // Only the component goes. The item still overlaps the same trigger, so leaving it cannot be
    // what frees the item; the loss of the zone itself must be noticed.
    w.world().Destroy(&drawer.zone); // the trigger collider stays
    w.Step();
    EXPECT_FALSE(item.storable.IsStored());
    EXPECT_FALSE(item.body.IsKinematic());
    EXPECT_TRUE(item.body.UseGravity());
    EXPECT_EQ(item.object.GetTransform().Parent(), &item.room.GetTransform());
}

TEST(DrawerStorage, AmongZonesContainingThePointTheLaterTrackedWins) {
    // Both zones contain the resting item's centre; the one that starts to overlap it last wins.
    for (bool firstIsLater : {false, true}) {
        SCOPED_TRACE(firstIsLater);
        TestWorld w;
        // Both drawers stand in the same place, with zones from 1.0 to 1.3 and from 1.0 to 1.15.
        // Trying both orders shows that neither creation order nor zone size decides.
        Drawer first(w, "First", 1.3f);
        Drawer second(w, "Second", 1.15f);
        Drawer& earlier = firstIsLater ? second : first;
        Drawer& later = firstIsLater ? first : second;
        // With both zones off, the item settles on the floor unstored, and the test then chooses
        // which overlap begins first.
        earlier.zoneObject.SetActive(false);
        later.zoneObject.SetActive(false);
        // A centre at 1.05 with a half size of 0.05 rests right on the floor at 1.0, inside both
        // zones.
        Item item(w, {0, 1.05f, 0});
        w.StepSeconds(0.2);
        ASSERT_FALSE(item.storable.IsStored());

        earlier.zoneObject.SetActive(true);
        w.Step(2);
        EXPECT_EQ(item.storable.ActiveZone(), &earlier.zone);
        later.zoneObject.SetActive(true);
        w.Step(2);
        EXPECT_EQ(item.storable.ActiveZone(), &later.zone);
        // The earlier zone stays tracked although the later one holds the item.
        EXPECT_EQ(item.storable.TrackedZoneCount(), 2u);
        w.Step(10);
        EXPECT_EQ(item.storable.ActiveZone(), &later.zone) << "stays with the later zone every step";
    }
}

TEST(DrawerStorage, TwoCollidersCountTwiceAndStayTrackedUntilBothLeave) {
    TestWorld w;
    Drawer drawer(w, "Drawer");
    // No parent and no grab component: storing works without either, and letting go must lead back
    // to the scene root.
    GameObject& object = w.Create("Item", {0, 1.05f, 0});
    GameObject& left = w.CreateChild(object, "Left", {-0.03f, 0, 0});
    GameObject& right = w.CreateChild(object, "Right", {0.03f, 0, 0});
    // The boxes span x from -0.055 to -0.005 and from 0.005 to 0.055, so they are two separate
    // overlaps with the same zone.
    auto& leftCollider = left.AddComponent<BoxCollider>();
    leftCollider.size = Vector3(0.05f);
    auto& rightCollider = right.AddComponent<BoxCollider>();
    rightCollider.size = Vector3(0.05f);
    object.AddComponent<Rigidbody>();
    auto& storable = object.AddComponent<DrawerStorableItem>();
    w.StepSeconds(0.2);
    ASSERT_TRUE(storable.IsStored());
    EXPECT_EQ(storable.OverlapCount(drawer.zone), 2);

    // Switching a collider off counts as leaving the zone. The first one lowers the count to 1,
    // and the item stays stored until the second goes too.
    leftCollider.SetEnabled(false);
    w.Step(2);
    EXPECT_EQ(storable.OverlapCount(drawer.zone), 1);
    EXPECT_TRUE(storable.IsStored());
    rightCollider.SetEnabled(false);
    w.Step(2);
    EXPECT_EQ(storable.TrackedZoneCount(), 0u);
    EXPECT_FALSE(storable.IsStored());
    EXPECT_EQ(object.GetTransform().Parent(), nullptr) << "back at the scene root it came from";
}

TEST(DrawerStorage, ZoneContainsPointsInsideAndWithinOneCentimetre) {
    struct Case {
        Vector3 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},       {{0.49f, 0.2f, -0.3f}, true}, {{0.505f, 0, 0}, true}, // 0.5 cm outside
        {{0, -0.52f, 0}, false},                                                       // 2 cm outside
        {{0, 0, 1.0f}, false},
    };
    TestWorld w;
    GameObject& object = w.Create("Zone");
    // The faces are 0.5 m from the centre, so 0.505 is within the 1 cm margin and 0.52 is beyond
    // it.
    object.AddComponent<BoxCollider>().isTrigger = true; // 1 m cube
    auto& zone = object.AddComponent<DrawerStorageZone>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")");
        EXPECT_EQ(zone.ContainsWorldPoint(c.point), c.inside);
    }
    // A zone without a collider is allowed; the query then answers false even for the zone's own
    // position.
    auto& bare = w.Create("Bare").AddComponent<DrawerStorageZone>();
    EXPECT_FALSE(bare.ContainsWorldPoint(bare.GetTransform().Position())) << "no collider, no inside";
    EXPECT_EQ(bare.ZoneCollider(), nullptr);
}

TEST(DrawerStorage, ItemWithoutColliderOrBodyLogsAnErrorAtCreation) {
    struct Case {
        bool collider, body;
    };
    // The two checks are independent: with neither part present both errors appear, once each.
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "collider " << c.collider << ", body " << c.body);
        TestWorld w;
        GameObject& object = w.Create("Item");
        if (c.collider)
            object.AddComponent<BoxCollider>();
        if (c.body)
            object.AddComponent<Rigidbody>();
        auto& storable = object.AddComponent<DrawerStorableItem>();
        EXPECT_EQ(w.log().Count(LogLevel::Error, NoColliderError), c.collider ? 0 : 1);
        EXPECT_EQ(w.log().Count(LogLevel::Error, NoRigidbodyError), c.body ? 0 : 1);
        // Each message carries the component as context, so a reader of the log can tell which
        // item it is about.
        for (const LogMessage& message : w.log().Messages())
            if (message.text.starts_with("DrawerStorableItem")) {
                EXPECT_EQ(message.context.Get(), &storable);
            }
    }
}

// The option is switched off once, at creation. Disabling returns the value it had before, and
// enabling again leaves that value alone.
TEST(DrawerStorage, DisablingTheItemGivesBackTheGrabsRetainParentOption) {
    TestWorld w;
    Item item(w, {0, 3.0f, 0});
    EXPECT_FALSE(item.grab.retainTransformParent);
    item.storable.SetEnabled(false);
    EXPECT_TRUE(item.grab.retainTransformParent);
    item.storable.SetEnabled(true);
    EXPECT_TRUE(item.grab.retainTransformParent) << "not switched off again";
}
