/*
 * Keeps at most one current on-screen keyboard, shared with the caller that opened it. Once done
 * or cancelled it takes no more typing, but its text and status stay readable through the caller's
 * pointer.
 */
#include "platform/media/screen_keyboard.h"

#include <cctype>

namespace eng {
namespace {

struct KeyboardState {
    bool supported = true;
    std::shared_ptr<ScreenKeyboard> current;
};

KeyboardState& state() {
    static KeyboardState s;
    return s;
}

}  // namespace

std::shared_ptr<ScreenKeyboard> ScreenKeyboard::open(const std::string& text, KeyboardLayout layout) {
    KeyboardState& s = state();
    // Cancelled before it is dropped, since a caller still holding it would otherwise see it as
    // Visible. This happens even when the open then fails as unsupported.
    if (s.current) s.current->cancel();
    s.current.reset();
    if (!s.supported) return {};
    auto k = std::make_shared<ScreenKeyboard>();
    k->text_ = text;
    k->layout_ = layout;
    s.current = k;
    return k;
}

bool ScreenKeyboard::isSupported() { return state().supported; }
void ScreenKeyboard::setSupported(bool on) { state().supported = on; }

std::shared_ptr<ScreenKeyboard> ScreenKeyboard::current() {
    KeyboardState& s = state();
    // done() and cancel() leave the shared state alone, so a closed keyboard is let go here.
    if (s.current && s.current->status_ != Status::Visible) s.current.reset();
    return s.current;
}

void ScreenKeyboard::reset() {
    KeyboardState& s = state();
    if (s.current) s.current->cancel();
    s.current.reset();
}

void ScreenKeyboard::type(const std::string& t) {
    if (status_ != Status::Visible) return;
    if (layout_ == KeyboardLayout::NumberPad) {
        text_.clear();
        for (char c : t) {
            // "12a-3" becomes "123"; the cast matters because isdigit is undefined for negative
            // char values.
            if (std::isdigit(static_cast<unsigned char>(c))) text_ += c;
        }
    } else {
        text_ = t;
    }
}

void ScreenKeyboard::done() {
    if (status_ != Status::Visible) return;
    status_ = Status::Done;
    active_ = false;
}

void ScreenKeyboard::cancel() {
    if (status_ != Status::Visible) return;
    status_ = Status::Canceled;
    active_ = false;
}

}  // namespace eng
