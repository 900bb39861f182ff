// The binding table at work in the window: keys and gamepad buttons pressed
// this frame become presses of the scene's buttons, and a highlight that
// Tab, the arrows (outside driving) and the d-pad move between the buttons
// the player could press, so menus work without a mouse.
#pragma once

#include "app/desktop/bindings.h"
#include "app/desktop/widget_tree.h"
#include "platform/core/handle.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Button;
class CarController;
class PointerTrigger;
}

namespace desktop {

class Controls {
public:
    // Acts on what was pressed ("Tab", "Shift+Tab", "pad:South"...) over the widgets on screen now.
    void apply(const std::vector<std::string>& pressed, const std::vector<Widget>& widgets);
    // Acts on what came up this frame ("H", "pad:LeftStick"): a button that its key holds down (a horn) is let go,
    // and tapped if it can still be pressed.
    void release(const std::vector<std::string>& released);
    // The highlighted button's rectangle while it is still on screen and usable.
    std::optional<ScreenRect> highlight(const std::vector<Widget>& widgets) const;
    // Does what the action's key does now (for other devices than keys and pads: a touch, a click on a help
    // card); false when nothing could be done.
    bool perform(Action action, const std::vector<Widget>& widgets);
    // The action of the last binding used (for tests); empty when none.
    const std::string& lastAction() const { return lastAction_; }

    // The player's bus while it can be driven; nullptr in menus.
    static eng::CarController* drivenBus();

private:
    void move(int step, const std::vector<Widget>& widgets);
    bool press(eng::Button& button, const std::string& key);
    bool act(const Binding& b, const std::string& key, const std::vector<Widget>& widgets);
    eng::Ref<eng::Button> focused_;
    // The press-and-release buttons held by a key or pad button, by its name, with the button to tap on release.
    std::map<std::string, std::pair<eng::Ref<eng::PointerTrigger>, eng::Ref<eng::Button>>> held_;
    std::string lastAction_;
    bool wasDriving_ = false;
};

}  // namespace desktop
