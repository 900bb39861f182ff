/*
 * Works out rectangle sizes, decides whether a pointer may reach and use a widget, fires click,
 * press and release events, and holds text and image values in usable form. The reach and lock
 * tests climb the object's parents afresh at each call, so a changed group or canvas counts from
 * the next question on. Clicks and presses pass these tests before their event is invoked, while a
 * release needs only an earlier press. The bind functions expose the fields and operations by
 * name.
 */
#include "platform/ui/ui.h"

#include "platform/media/input.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REGISTER(RectTransform)
ENG_REGISTER(Canvas)
ENG_REGISTER(CanvasGroup)
ENG_REGISTER(Selectable)
ENG_REGISTER(Button)
ENG_REGISTER(PointerTrigger)
ENG_REGISTER(Graphic)
ENG_REGISTER(Text)
ENG_REGISTER(Image)

namespace {

// Walks the canvas groups that govern an object: its own and its parents',
// up to (and including) the first that ignores the groups above it.
template <class F>
void forEachGroup(const SceneObject& o, F&& visit) {
    // Disabled groups are skipped and cannot stop the walk. The stop flag is tested only after the
    // whole object is done, so other groups beside an ignoring one are still visited. A visitor
    // that returns false ends the walk at once.
    for (const SceneObject* x = &o; x; x = x->parent()) {
        bool stop = false;
        for (CanvasGroup* g : x->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!visit(*g)) return;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

// ---- layout ----

Vec2 RectTransform::rectSize() const {
    // The screen size stands in when no ancestor has a RectTransform. Otherwise the nearest one
    // that has answers, skipping plain objects between, and works out its own size the same way.
    Vec2 parentSize(static_cast<float>(input::screenWidth()), static_cast<float>(input::screenHeight()));
    for (const SceneObject* p = object().parent(); p; p = p->parent()) {
        if (const RectTransform* r = p->getComponent<RectTransform>()) {
            parentSize = r->rectSize();
            break;
        }
    }
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 800 *
    // 0.5 + 20 = 420. Equal anchors leave sizeDelta alone.
    return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::bind(ClassBuilder<RectTransform>& b) {
    b.field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot);
}

void Canvas::bind(ClassBuilder<Canvas>& b) { b.field("sortingOrder", &Canvas::sortingOrder); }

void CanvasGroup::setAlpha(float a) {
    // Tested before the clamp because NaN fails both comparisons in std::clamp and would come out
    // unchanged. Infinities are refused too, and the previous alpha stays.
    if (!std::isfinite(a)) {
        log::warning("CanvasGroup on \"" + object().path() + "\": alpha that is not a number refused");
        return;
    }
    alpha_ = std::clamp(a, 0.f, 1.f);
}

void CanvasGroup::bind(ClassBuilder<CanvasGroup>& b) {
    b.property("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .op("SetAlpha", &CanvasGroup::setAlpha);
}

namespace ui {

bool pointerReaches(const SceneObject& o) {
    // This climb goes to the root, so ignoreParentGroups does not shield an object from a disabled
    // canvas higher up.
    for (const SceneObject* x = &o; x; x = x->parent()) {
        for (Canvas* c : x->getComponents<Canvas>()) {
            if (!c->enabled()) return false;
        }
    }
    bool blocked = false;
    forEachGroup(o, [&](const CanvasGroup& g) {
        // Overwriting is enough: the walk ends at the first group that blocks, so the last value
        // written is the answer. With no groups it stays false.
        blocked = !g.blocksRaycasts;
        return !blocked;
    });
    return !blocked;
}

}  // namespace ui

// ---- selectables ----

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    bool locked = false;
    forEachGroup(object(), [&](const CanvasGroup& g) {
        locked = !g.interactable;
        return !locked;
    });
    return !locked;
}

// isInteractable looks only at the flag and the groups; the active state and the pointer's path
// are added here.
bool Selectable::canInteract() const { return isActiveAndEnabled() && isInteractable() && ui::pointerReaches(object()); }

void Selectable::setInteractable(bool on) { interactable = on; }

void Selectable::bind(ClassBuilder<Selectable>& b) {
    b.field("interactable", &Selectable::interactable).op("SetInteractable", &Selectable::setInteractable);
}

bool Button::click() {
    if (!canInteract()) return false;
    onClick.invoke();
    return true;
}

void Button::clickOperation() {
    // The operation returns nothing, so a refused click is reported in the log.
    if (!click()) log::warning("Button on \"" + object().path() + "\" cannot be clicked now");
}

void Button::bind(ClassBuilder<Button>& b) {
    b.base<Selectable>().field("onClick", &Button::onClick).op("Click", &Button::clickOperation);
}

// ---- press and release ----

bool PointerTrigger::canPress() const {
    if (!isActiveAndEnabled() || !ui::pointerReaches(object())) return false;
    bool locked = false;
    forEachGroup(object(), [&](const CanvasGroup& g) {
        locked = !g.interactable;
        return !locked;
    });
    if (locked) return false;
    // The groups have already passed for this object, so only a button's own interactable flag can
    // still refuse here. Disabled buttons have no say.
    for (const Button* b : object().getComponents<Button>()) {
        if (b->enabled() && !b->isInteractable()) return false;
    }
    return true;
}

bool PointerTrigger::pointerDown() {
    if (held_ || !canPress()) return false;
    // Set before the event, so a handler that presses again is refused and one that releases gets
    // its onPointerUp.
    held_ = true;
    onPointerDown.invoke();
    return true;
}

void PointerTrigger::pointerDownOperation() {
    if (!pointerDown()) log::warning("PointerTrigger on \"" + object().path() + "\" cannot be pressed now");
}

void PointerTrigger::pointerUp() {
    // What went down comes up: a horn locked by its own press still stops when the finger lifts.
    if (!held_) return;
    // Cleared first, so a nested release does nothing and the handler may start a new press.
    held_ = false;
    onPointerUp.invoke();
}

PointerTrigger* PointerTrigger::forTouchOn(SceneObject& hit) {
    // Triggers are looked at before selectables on each object, so a trigger beside a button wins.
    // Only enabled() counts here; a locked trigger is still returned, and pointerDown then
    // refuses.
    for (SceneObject* o = &hit; o; o = o->parent()) {
        for (PointerTrigger* t : o->getComponents<PointerTrigger>()) {
            if (t->enabled()) return t;
        }
        // A control on the way up takes the press itself, as a button inside a pressable panel does.
        for (const Selectable* c : o->getComponents<Selectable>()) {
            if (c->enabled()) return nullptr;
        }
    }
    return nullptr;
}

void PointerTrigger::bind(ClassBuilder<PointerTrigger>& b) {
    b.field("onPointerDown", &PointerTrigger::onPointerDown)
        .field("onPointerUp", &PointerTrigger::onPointerUp)
        .op("PointerDown", &PointerTrigger::pointerDownOperation)
        .op("PointerUp", &PointerTrigger::pointerUp);
}

// ---- graphics ----

void Graphic::bind(ClassBuilder<Graphic>& b) { b.field("color", &Graphic::color); }

namespace {

// Takes the text between the angle brackets, case-sensitively. "size=20" passes, while "size="
// fails because nothing follows the sign; "/size" passes, "/size=20" does not.
bool isMarkupTag(std::string_view tag) {
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const size_t eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    if (name == "b" || name == "i") return eq == std::string_view::npos;
    if (name == "size" || name == "color") {
        if (closing) return eq == std::string_view::npos;
        return eq != std::string_view::npos && eq + 1 < tag.size();
    }
    return false;
}

}  // namespace

std::string stripTextMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            // An unknown or unclosed tag loses nothing: its '<' is copied as text and the scan
            // goes on one character later, so a real tag further on is still found. Tags are not
            // paired, so a lone closing tag is removed too.
            if (close != std::string_view::npos && isMarkupTag(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string Text::plainText() const { return richText ? stripTextMarkup(text) : text; }

void Text::bind(ClassBuilder<Text>& b) {
    b.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("richText", &Text::richText)
        .op("SetText", &Text::setText);
}

void Image::setFillAmount(float f) {
    // NaN would slip through the clamp, so the old fill is kept; finite values are limited, 1.5
    // becoming 1.
    if (!std::isfinite(f)) {
        log::warning("Image on \"" + object().path() + "\": fill amount that is not a number refused");
        return;
    }
    fill_ = std::clamp(f, 0.f, 1.f);
}

void Image::bind(ClassBuilder<Image>& b) {
    b.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::imageType)
        .field("fillMethod", &Image::fillMethod)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillOrigin", &Image::fillOrigin)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .op("SetFillAmount", &Image::setFillAmount);
}

}  // namespace eng
