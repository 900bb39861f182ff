// The scene's widget tree drawn with Dear ImGui, inside an ImGui frame: images
// as filled rectangles, texts, buttons, sliders, toggles and text fields that
// act on the widgets as the player's input does (click, drag, submit).
#pragma once

#include "app/desktop/font_chain.h"
#include "app/desktop/widget_tree.h"
#include "platform/core/handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class DrivingControl;
class PointerTrigger;
}

struct ImFont;
struct ImDrawList;

namespace desktop {

// The UI fonts at a few sizes: the system's sans-serif face through fontconfig with the faces that add Greek,
// Cyrillic and CJK behind it, else ImGui's own. Their glyphs are Latin, Greek, Cyrillic and the punctuation the game
// uses, and every other letter a text drawn with them has asked for (a player's name in any script).
class Fonts {
public:
    // Adds the fonts to the current ImGui context's atlas (before its first frame, or after clearing it).
    void load();
    // The font that draws text of `pixels` height best.
    ImFont* pick(float pixels) const;
    // Notes the letters of a text about to be drawn; one no font has been given yet makes needsReload() true.
    void want(std::string_view utf8) const;
    bool needsReload() const { return reload_; }
    // The faces in use, main one first.
    const std::vector<FontFace>& faces() const { return faces_; }

private:
    std::vector<ImFont*> fonts_;  // smallest first
    std::vector<FontFace> faces_;
    std::vector<unsigned short> ranges_;  // what the atlas holds, as ImGui's ImWchar pairs, 0 at the end
    mutable std::set<char32_t> asked_;    // letters beyond the fixed ranges that a text asked for
    mutable bool reload_ = false;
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
