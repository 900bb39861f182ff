/*
 * Shows and hides menu canvases, with optional tweens on their parts. Opening turns the canvas on
 * and then starts the tweens; closing runs the closing tweens first and turns the canvas off after
 * the longest. That delayed hide is a routine held in disableRoutine, and opening again cancels
 * it. A menu that has no animation, or does not use it, switches its canvas at once.
 */
#include "chase/menu.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>

namespace chase {

ENG_REGISTER(TweenUI)
ENG_REGISTER(MenuAnimation)
ENG_REGISTER(Menu)

const char* menuTypeName(MenuType t) { return eng::FieldTraits<MenuType>::name(t); }

// ---------------------------------------------------------------- TweenUI

void TweenUI::awake() {
    _rect = eng::Ref<eng::RectTransform>(object().getComponent<eng::RectTransform>());
    // The position at wake-up is the rest position to which move offsets are added later.
    if (eng::RectTransform* r = _rect.get()) _defaultPos = eng::Vec3(r->anchoredPosition.x, r->anchoredPosition.y, 0.f);
    if (!_cg) _cg = eng::Ref<eng::CanvasGroup>(object().getComponent<eng::CanvasGroup>());
}

void TweenUI::ResetToRest() {
    // A tween changes just one of alpha, position and scale, so all three are restored first.
    // Otherwise a part that faded out on closing and moves in on opening would arrive with alpha
    // 0.
    if (eng::CanvasGroup* g = _cg.get()) g->setAlpha(1.f);
    if (eng::RectTransform* r = _rect.get()) r->anchoredPosition = eng::Vec2(_defaultPos.x, _defaultPos.y);
    transform().setLocalScale(eng::Vec3(1.f));
}

void TweenUI::HandleOnEnable() {
    ResetToRest();
    startTween(_onEnable);
}

void TweenUI::HandleOnDisable() { startTween(_onDisable); }

void TweenUI::startTween(TweenStat& stat) {
    // An older tween still running on this object would go on writing values against the new one.
    eng::tween::kill(object());
    eng::TweenHandle h;
    switch (stat._animationType) {
        case AnimationTypes::Fade: {
            eng::CanvasGroup* g = _cg.get();
            // A missing group is looked up, then added, and kept for later fades. Only the x parts
            // of _from and _to are used, as alpha.
            if (!g) g = object().getComponent<eng::CanvasGroup>();
            if (!g) g = object().addComponent<eng::CanvasGroup>();
            _cg = eng::Ref<eng::CanvasGroup>(g);
            g->setAlpha(stat._from.x);
            h = eng::tween::fade(*g, stat._to.x, stat._duration);
            break;
        }
        case AnimationTypes::Move: {
            eng::RectTransform* r = _rect.get();
            if (!r) return;
            // Both ends are offsets from rest: with rest (0, 50) and _from (0, -200) the part
            // starts at (0, -150), and a _to of zero brings it to rest.
            r->anchoredPosition = eng::Vec2(_defaultPos.x + stat._from.x, _defaultPos.y + stat._from.y);
            h = eng::tween::anchorPos(*r, eng::Vec2(_defaultPos.x + stat._to.x, _defaultPos.y + stat._to.y),
                                      stat._duration);
            break;
        }
        case AnimationTypes::Scale:
            transform().setLocalScale(stat._from);
            h = eng::tween::scale(object(), stat._to, stat._duration);
            break;
    }
    // The settings shared by all three kinds are applied once here.
    h.ease(stat._easeType).delay(stat._delay).unscaledTime(_ignoreTimeScale);
    stat._tweenObj = h;
}

void TweenUI::bind(eng::ClassBuilder<TweenUI>& b) {
    b.field("_ignoreTimeScale", &TweenUI::_ignoreTimeScale)
        .field("_onEnable", &TweenUI::_onEnable)
        .field("_onDisable", &TweenUI::_onDisable)
        .field("_cg", &TweenUI::_cg)
        .field("_rect", &TweenUI::_rect)
        .field("_defaultPos", &TweenUI::_defaultPos)
        .op("HandleOnEnable", &TweenUI::HandleOnEnable)
        .op("HandleOnDisable", &TweenUI::HandleOnDisable);
}

// ---------------------------------------------------------------- MenuAnimation

void MenuAnimation::PlayShowUI() {
    // A hide still waiting from an earlier close would turn off the canvas that has just been
    // shown.
    if (disableRoutine.running()) stopRoutine(disableRoutine);
    disableRoutine = {};
    for (const auto& t : _objectToAnimate) {
        if (TweenUI* ui = t.get()) ui->HandleOnEnable();
    }
}

void MenuAnimation::SetDisable(std::function<void()> onComplete) {
    float longest = 0.f;
    for (const auto& t : _objectToAnimate) {
        if (TweenUI* ui = t.get()) {
            ui->HandleOnDisable();
            // Closing durations of 0.3 and 0.5 s make the hide wait 0.5 s, so no part is cut
            // short. An empty list waits 0 s.
            longest = std::max(longest, ui->GetOnDisableDuration());
        }
    }
    // A second close replaces the waiting hide, whose callback then does not run.
    if (disableRoutine.running()) stopRoutine(disableRoutine);
    disableRoutine = startRoutine(hideAfter(longest, std::move(onComplete)), "disableRoutine");
}

eng::Routine MenuAnimation::hideAfter(float seconds, std::function<void()> onComplete) {
    co_await eng::WaitSeconds{seconds};
    if (onComplete) onComplete();
}

void MenuAnimation::bind(eng::ClassBuilder<MenuAnimation>& b) {
    b.field("_objectToAnimate", &MenuAnimation::_objectToAnimate).op("PlayShowUI", &MenuAnimation::PlayShowUI);
}

// ---------------------------------------------------------------- Menu

void Menu::awake() {
    // These may be null, and later uses test for it. A subclass that overrides awake() still needs
    // this lookup.
    _menuAnimation = eng::Ref<MenuAnimation>(object().getComponent<MenuAnimation>());
    _canvas = eng::Ref<eng::Canvas>(object().getComponent<eng::Canvas>());
}

void Menu::SetEnable() {
    if (eng::Canvas* c = _canvas.get()) c->setEnabled(true);
    if (_useAnimation) {
        if (MenuAnimation* a = _menuAnimation.get()) a->PlayShowUI();
    }
}

void Menu::SetDisable() {
    MenuAnimation* a = _menuAnimation.get();
    if (!_useAnimation || !a) {
        DisableCanvas();
        return;
    }
    // The callback can run after the menu is gone, so it holds a reference that is tested then,
    // not a plain this.
    eng::Ref<Menu> self(this);
    a->SetDisable([self] {
        if (Menu* m = self.get()) m->DisableCanvas();
    });
}

void Menu::DisableCanvas() {
    if (eng::Canvas* c = _canvas.get()) c->setEnabled(false);
}

bool Menu::visible() const {
    const eng::Canvas* c = _canvas.get();
    // A menu playing its closing tweens still counts as visible, since its canvas stays on until
    // DisableCanvas().
    return c && c->enabled() && object().activeInHierarchy();
}

void Menu::OnButtonPressed(eng::Button* button, std::function<void()> action) {
    if (!button) {
        eng::log::warning("There is a 'Button' that is not attached to the '" + object().name +
                          "' script,  but a script is trying to access it.");
        return;
    }
    // Clearing first lets a menu register again without one press running the action twice. It
    // also removes listeners added by others.
    button->removeAllListeners();
    button->addListener(std::move(action));
}

void Menu::startPulse(eng::Button* button) {
    if (!button) return;
    // Grows for 0.3 s and shrinks back for 0.3 s, repeating until stopPulse().
    eng::tween::scale(button->object(), eng::Vec3(1.1f, 1.1f, 0.f), 0.3f)
        .ease(eng::Ease::OutQuad)
        .loops(-1, eng::LoopType::PingPong);
}

void Menu::stopPulse(eng::Button* button) {
    if (!button) return;
    eng::tween::kill(button->object());
    // Killing the tween may leave the button part way through a pulse, so its scale is put back to
    // 1.
    button->transform().setLocalScale(eng::Vec3(1.f));
}

void Menu::bind(eng::ClassBuilder<Menu>& b) {
    b.field("_type", &Menu::_type)
        .field("_useAnimation", &Menu::_useAnimation)
        .field("_menuAnimation", &Menu::_menuAnimation)
        .field("_canvas", &Menu::_canvas)
        .op("SetEnable", &Menu::SetEnable)
        .op("SetDisable", &Menu::SetDisable)
        .op("DisableCanvas", &Menu::DisableCanvas);
}

}  // namespace chase
