/*
 * Checks how a button's state, colour, clicks and registry entry follow pointer events and the
 * disabling or hiding of its object. Each test builds its own small world with an image and a
 * button on one object and calls the button's methods directly, with no ray or input device in
 * between. A counter fed by onClick tells whether a click got through.
 */
#include "engine/ui/Button.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bl;
using bl::testing::TestWorld;

namespace {

struct ButtonFixture {
    ButtonFixture() {
        GameObject& object = w.Create("Button");
        // The image has to be there before the button, which takes the image on its own object as
        // its targetGraphic when it is created.
        image = &object.AddComponent<Image>();
        button = &object.AddComponent<Button>();
        // The listener captures `this`, so the fixture must stay where it was built; a copy would
        // leave the clicks counted in the old one.
        button->onClick.Add([this] { ++clicks; });
    }
    TestWorld w;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// Compares addresses, so a different button with the same name and settings does not pass for this
// one.
bool Listed(World& world, const Button& button) {
    const auto& all = Button::All(world);
    return std::any_of(all.begin(), all.end(),
                       [&](const Ref<Button>& entry) { return entry.Get() == &button; });
}

} // namespace

TEST(Button, StateAndImageColourFollowThePointers) {
    ButtonFixture f;
    Button& b = *f.button;
    EXPECT_EQ(b.targetGraphic.Get(), f.image) << "the own image is taken at creation";
    struct Step {
        const char* what;
        void (Button::*call)();
        Button::ButtonState state;
        Color Button::*color;
    };
    // The steps build on each other and act out two hands. The pointers over the button number 1,
    // 1, 2, 2, 1, 0, 0 and 1 after each step. If the stray exit took that number to -1, the last
    // enter would only bring it back to 0 and the button would stay Normal.
    const Step steps[] = {
        {"enter", &Button::OnPointerEnter, Button::ButtonState::Hovered, &Button::hoveredColor},
        {"down", &Button::OnPointerDown, Button::ButtonState::Pressed, &Button::pressedColor},
        {"second hand enters", &Button::OnPointerEnter, Button::ButtonState::Pressed, &Button::pressedColor},
        {"up", &Button::OnPointerUp, Button::ButtonState::Hovered, &Button::hoveredColor},
        {"one hand leaves", &Button::OnPointerExit, Button::ButtonState::Hovered, &Button::hoveredColor},
        {"the other leaves", &Button::OnPointerExit, Button::ButtonState::Normal, &Button::normalColor},
        {"a stray exit", &Button::OnPointerExit, Button::ButtonState::Normal, &Button::normalColor},
        {"enter after it", &Button::OnPointerEnter, Button::ButtonState::Hovered, &Button::hoveredColor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (b.*step.call)();
        EXPECT_EQ(b.State(), step.state);
        EXPECT_EQ(f.image->color, b.*step.color);
    }
    b.SetInteractable(false);
    EXPECT_EQ(b.State(), Button::ButtonState::Disabled) << "disabled wins over hovered";
    EXPECT_EQ(f.image->color, b.disabledColor);
    // The hover from the last step outlives the disabled spell, so the hovered colour returns
    // without a new enter.
    b.SetInteractable(true);
    EXPECT_EQ(f.image->color, b.hoveredColor);
}

TEST(Button, ClicksOnlyWhenInteractableAndLive) {
    ButtonFixture f;
    f.button->Click();
    EXPECT_EQ(f.clicks, 1);
    f.button->SetInteractable(false);
    f.button->Click();
    EXPECT_EQ(f.clicks, 1);
    // Each block is lifted before the next is set, so the component's and the object's switches
    // are each tested as the only reason for a refused click.
    f.button->SetInteractable(true);
    f.button->SetEnabled(false);
    f.button->Click();
    f.button->SetEnabled(true);
    f.button->GetGameObject().SetActive(false);
    f.button->Click();
    EXPECT_EQ(f.clicks, 1);
}

TEST(Button, HidingForgetsHoversAndLeavesTheRegistry) {
    ButtonFixture f;
    EXPECT_TRUE(Listed(f.w.world(), *f.button));
    f.button->OnPointerEnter();
    f.button->OnPointerDown();
    // No release or exit is sent here: hiding alone must clear both, or the button would come back
    // hovered with no pointer on it.
    f.button->GetGameObject().SetActive(false);
    EXPECT_FALSE(Listed(f.w.world(), *f.button));
    EXPECT_FALSE(f.button->IsHovered());
    EXPECT_FALSE(f.button->IsPressed());
    EXPECT_EQ(f.image->color, f.button->normalColor);
    f.button->GetGameObject().SetActive(true);
    EXPECT_TRUE(Listed(f.w.world(), *f.button));
    EXPECT_EQ(f.button->State(), Button::ButtonState::Normal);
}

TEST(Button, EachWorldListsOnlyItsOwnButtons) {
    ButtonFixture first;
    ButtonFixture second;
    // Both fixtures are alive at once, so a registry shared between worlds would hold 2 buttons
    // here.
    EXPECT_EQ(Button::All(first.w.world()).size(), 1u);
    EXPECT_TRUE(Listed(first.w.world(), *first.button));
    EXPECT_FALSE(Listed(first.w.world(), *second.button));
    EXPECT_TRUE(Listed(second.w.world(), *second.button));
    second.button->SetEnabled(false);
    EXPECT_TRUE(Button::All(second.w.world()).empty());
    EXPECT_TRUE(Listed(first.w.world(), *first.button)) << "disabling in one world leaves the other alone";
}

TEST(Button, DeclaresItsHookItsOperationsAndATracedState) {
    ButtonFixture f;
    const TypeInfo* type = TypeRegistry::Get().TypeOf(*f.button);
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("onClick"), nullptr);
    EXPECT_NE(type->FindOperation("Click"), nullptr);
    const FieldInfo* state = type->FindField("State");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->state);
    EXPECT_TRUE(state->readOnly);
}
