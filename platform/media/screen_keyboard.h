// The on-screen keyboard of a touch device: opened by the game with a layout
// and a text, it holds what the player types until the player closes it.
// Headless the runner types into it; the desktop build has a real keyboard
// and types into the text fields themselves, so there it does not open.
#pragma once

#include <memory>
#include <string>

namespace eng {

enum class KeyboardLayout { Default, NumberPad, Email, Url };

class ScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled };

    // Opens the keyboard with `text` and `layout`, closing any open one; empty where none can open.
    static std::shared_ptr<ScreenKeyboard> open(const std::string& text, KeyboardLayout layout);
    // Whether open() gives a keyboard on this platform (headless: yes, desktop: no).
    static bool isSupported();
    static void setSupported(bool on);
    // The keyboard opened last while it is still open; empty otherwise.
    static std::shared_ptr<ScreenKeyboard> current();
    // Closes any open keyboard and forgets it (a scene's end, a test's start).
    static void reset();

    KeyboardLayout layout() const { return layout_; }
    Status status() const { return status_; }
    // The text typed so far.
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    // Shown and taking keys; the game may hide it, the player closes it with done or cancel.
    bool active() const { return active_; }
    void setActive(bool on) { active_ = on && status_ == Status::Visible; }

    // The player types: the text becomes `t` (a number pad keeps its digits only). Done and cancel close it.
    void type(const std::string& t);
    void done();
    void cancel();

private:
    std::string text_;
    KeyboardLayout layout_ = KeyboardLayout::Default;
    Status status_ = Status::Visible;
    bool active_ = true;
};

}  // namespace eng
