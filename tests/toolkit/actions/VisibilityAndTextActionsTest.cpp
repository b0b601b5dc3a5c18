/*
 * Checks actions that hide things or change a text. The two toggles flip the enabled flag of a
 * renderer or a canvas. ShowMessageFromList needs more tests because its index may lie outside the
 * list: stepping forward counts past the end, stepping back takes a signed remainder, and the
 * absolute value picks the message. Board ties that action to a label and counts completions, so a
 * test can compare index, text and count after the calls.
 */
#include "toolkit/actions/ShowMessageFromList.h"
#include "toolkit/actions/ToggleInterface.h"
#include "toolkit/actions/ToggleVisibility.h"

#include "ActionRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <limits>

using namespace bl;
using bl::testing::MakeObject;
using bl::testing::TestWorld;

TEST(ToggleVisibility, HidesAndShowsTheRendererOnlyNotTheObject) {
    TestWorld w;
    MeshRenderer* renderer = nullptr;
    BoxCollider* collider = nullptr;
    ToggleVisibility* action = nullptr;
    GameObject& box = MakeObject(w, "Box", [&](GameObject& o) {
        renderer = &o.AddComponent<MeshRenderer>();
        // Stands for the rest of the object: it must stay enabled while the renderer is hidden,
        // which deactivating the whole object would not show.
        collider = &o.AddComponent<BoxCollider>();
        action = &o.AddComponent<ToggleVisibility>();
    });
    action->Toggle();
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_TRUE(collider->Enabled());
    EXPECT_TRUE(box.ActiveSelf());
    action->Toggle();
    EXPECT_TRUE(renderer->Enabled());
}

TEST(ToggleInterface, StartsAsAskedAndToggles) {
    for (bool enableOnStart : {false, true}) {
        SCOPED_TRACE(enableOnStart);
        TestWorld w;
        Canvas* canvas = nullptr;
        ToggleInterface* action = nullptr;
        MakeObject(w, "Panel", [&](GameObject& o) {
            canvas = &o.AddComponent<Canvas>();
            action = &o.AddComponent<ToggleInterface>();
            action->enableOnStart = enableOnStart;
        });
        // The starting state is read after a step, once start has applied enableOnStart; the
        // toggle must then give the opposite in both cases.
        w.Step();
        EXPECT_EQ(canvas->Enabled(), enableOnStart);
        action->Toggle();
        EXPECT_EQ(canvas->Enabled(), !enableOnStart);
    }
}

namespace {
struct Board {
    Text* text = nullptr;
    ShowMessageFromList* action = nullptr;
    int completed = 0;
    Board(TestWorld& w, std::vector<std::string> messages) {
        GameObject& label = w.Create("Label");
        text = &label.AddComponent<Text>();
        // No message in these tests has this text, so a label that was never written can be told
        // from one that was.
        text->text = "(blank)";
        MakeObject(w, "Board", [&](GameObject& o) {
            action = &o.AddComponent<ShowMessageFromList>();
            action->messageOutput = text;
            action->messages = std::move(messages);
        });
        // The callback keeps a pointer to this Board, so a Board must stay where it was
        // constructed; the counter of a copy would not be raised.
        action->OnComplete.Add([this] { ++completed; });
    }
};
} // namespace

TEST(ShowMessageFromList, StepsThroughTheMessagesAndReportsCompletionPastTheEnd) {
    TestWorld w;
    Board board(w, {"first\nline two", "second", "third"});
    EXPECT_EQ(board.text->text, "(blank)") << "nothing before start";
    w.Step();
    EXPECT_EQ(board.text->text, "first\nline two");
    board.action->NextMessage();
    EXPECT_EQ(board.text->text, "second");
    board.action->NextMessage();
    EXPECT_EQ(board.text->text, "third");
    EXPECT_EQ(board.completed, 0);
    board.action->NextMessage();
    EXPECT_EQ(board.completed, 1);
    EXPECT_EQ(board.text->text, "third") << "the text stays at the last message";
    board.action->PreviousMessage(); // (3 - 1) rem 3 = 2
    EXPECT_EQ(board.text->text, "third");
    // The index goes from 2 to 3 and then 4, both past the last message, so the two calls add two
    // completions to the earlier one.
    board.action->NextMessage();
    board.action->NextMessage();
    EXPECT_EQ(board.completed, 3) << "raised again on every further call";
    EXPECT_EQ(board.action->Index(), 4) << "the index is not wrapped";
    EXPECT_EQ(board.text->text, "third");
}

TEST(ShowMessageFromList, StepsBackFromTheStartAndShowsNothingOutsideTheList) {
    TestWorld w;
    Board board(w, {"zero", "one", "two"});
    w.Step();
    // The remainder keeps its sign: (0 - 1) rem 3 = -1, (-1 - 1) rem 3 = -2 and (-2 - 1) rem 3 =
    // 0, so three steps back from the first message return to it.
    struct Step {
        void (ShowMessageFromList::*call)();
        int index;
        const char* shown;
    };
    // From 0 the index goes negative; the absolute value is shown.
    const Step steps[] = {{&ShowMessageFromList::PreviousMessage, -1, "one"},
                          {&ShowMessageFromList::PreviousMessage, -2, "two"},
                          {&ShowMessageFromList::PreviousMessage, 0, "zero"},
                          {&ShowMessageFromList::NextMessage, 1, "one"}};
    for (const Step& step : steps) {
        (board.action->*step.call)();
        EXPECT_EQ(board.action->Index(), step.index);
        EXPECT_EQ(board.text->text, step.shown);
    }
    // A direct jump follows the same rule as stepping: -2 shows the message at 2.
    board.action->ShowMessageAtIndex(-2);
    EXPECT_EQ(board.text->text, "two");
    board.action->ShowMessageAtIndex(7);
    EXPECT_EQ(board.text->text, "two") << "outside the list: nothing shown";
    EXPECT_EQ(board.action->Index(), 7) << "not clamped";
    board.action->PreviousMessage(); // (7 - 1) rem 3 = 0
    EXPECT_EQ(board.text->text, "zero");
}

TEST(ShowMessageFromList, AnEmptyListShowsNothingAndIsAlreadyComplete) {
    TestWorld w;
    Board board(w, {});
    w.Step();
    // An empty list gives no length to take a remainder by, so stepping back has to cope with a
    // count of zero and leave the label alone.
    board.action->PreviousMessage();
    board.action->ShowMessageAtIndex(0);
    EXPECT_EQ(board.text->text, "(blank)");
    board.action->NextMessage();
    EXPECT_EQ(board.completed, 1);
}

TEST(ShowMessageFromList, IndicesAtTheEndsOfTheIntRangeNeitherOverflowNorReadOutsideTheList) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // The lowest int has no positive counterpart, and neither lowest - 1 nor highest + 1 fits in
    // an int, so plain int arithmetic would overflow here. Stepping back from the lowest must act
    // as -2147483649 rem 3 = 0 and show "zero"; stepping forward from the highest leaves the index
    // as it is and still reports completion.
    struct Case {
        int start;
        void (ShowMessageFromList::*call)();
        int index;
        const char* shown;
        int completed;
    };
    // 2147483649 and 2147483646 are both multiples of 3.
    const Case cases[] = {
        {lowest, nullptr, lowest, "(blank)", 0},
        {lowest, &ShowMessageFromList::PreviousMessage, 0, "zero", 0},
        {lowest, &ShowMessageFromList::NextMessage, lowest + 1, "(blank)", 0},
        {highest, nullptr, highest, "(blank)", 0},
        {highest, &ShowMessageFromList::NextMessage, highest, "(blank)", 1},
        {highest, &ShowMessageFromList::PreviousMessage, 0, "zero", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TestWorld w;
        Board board(w, {"zero", "one", "two"});
        // No step is run first, so start has not shown the first message and "(blank)" means that
        // the index itself selected nothing.
        board.action->ShowMessageAtIndex(c.start);
        // A null call checks the jump on its own.
        if (c.call)
            (board.action->*c.call)();
        EXPECT_EQ(board.action->Index(), c.index);
        EXPECT_EQ(board.text->text, c.shown);
        EXPECT_EQ(board.completed, c.completed);
    }
}
