// The scene's widget tree drawn with Dear ImGui, inside an ImGui frame: images
// as filled rectangles, texts, buttons, sliders, toggles and text fields that
// act on the widgets as the player's input does (click, drag, submit).
#pragma once

#include "app/desktop/widget_tree.h"
#include "platform/core/handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class DrivingControl;
class PointerTrigger;
}

struct ImFont;
struct ImDrawList;

namespace desktop {

// The UI fonts: DejaVu Sans at a few sizes when installed, else ImGui's own.
class Fonts {
public:
    // Adds the fonts to the current ImGui context's atlas (before its first frame).
    void load();
    // The font that draws text of `pixels` height best.
    ImFont* pick(float pixels) const;

private:
    std::vector<ImFont*> fonts_;  // smallest first
};

// Draws centred, word-wrapped text inside a rectangle.
void drawText(ImDrawList* list, const Fonts& fonts, float pixels, const ScreenRect& rect, std::uint32_t color,
              const std::string& text);

class WidgetDrawer {
public:
    explicit WidgetDrawer(const Fonts& fonts) : fonts_(fonts) {}

    // Draws every widget as one window over the whole display. A widget on top
    // takes the pointer from those below it; a picture or text that belongs to
    // no control still blocks the pointer. What the player did runs after the
    // walk, so that handlers may change the tree freely.
    void draw(const CanvasScale& scale);

    // After draw(): a widget is under the pointer or held by it (its clicks belong to the UI).
    bool pointerOverUi() const { return pointerOverUi_; }

    // Lets go of whatever the mouse holds down (a pedal, a steering arrow, a horn): the window lost the focus,
    // and the button's release will never come.
    void letGo();

private:
    void drawWidget(const Widget& w, float scale);

    const Fonts& fonts_;
    std::vector<std::function<void()>> actions_;
    bool pointerOverUi_ = false;
    // What the player has typed into each field being edited (by its object's id), kept until the field is left
    // (its end of edit) even when another widget takes the mouse first in the same frame.
    std::map<std::uint64_t, std::string> drafts_;
    eng::Ref<eng::PointerTrigger> held_;  // the press-and-release button the mouse holds down
    // The pedals and steering arrows the mouse holds down now (pressed while the button is down on them).
    std::vector<eng::Ref<eng::DrivingControl>> pedals_;
    std::vector<eng::Ref<eng::DrivingControl>> pedalsNow_;  // found held during this frame's walk
};

}  // namespace desktop
