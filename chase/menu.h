// The chase scene's menu framework: every screen is a Menu with a MenuType,
// shown and hidden by enabling its canvas, optionally animated in and out by
// the TweenUI elements of its MenuAnimation.
#pragma once

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

#include <functional>
#include <vector>

namespace chase {

// The key of every chase menu.
enum class MenuType { None = 0, Main = 1, Credit = 2, Exit = 3, Gameplay = 4, Gameover = 5, EndScreen = 6, ReviveMenu = 7 };

const char* menuTypeName(MenuType t);

enum class AnimationTypes { Fade = 0, Move = 1, Scale = 2 };

}  // namespace chase

namespace eng {
ENG_ENUM_NAMES(chase::MenuType, {chase::MenuType::None, "None"}, {chase::MenuType::Main, "Main"},
               {chase::MenuType::Credit, "Credit"}, {chase::MenuType::Exit, "Exit"},
               {chase::MenuType::Gameplay, "Gameplay"}, {chase::MenuType::Gameover, "Gameover"},
               {chase::MenuType::EndScreen, "EndScreen"}, {chase::MenuType::ReviveMenu, "ReviveMenu"})
ENG_ENUM_NAMES(chase::AnimationTypes, {chase::AnimationTypes::Fade, "Fade"}, {chase::AnimationTypes::Move, "Move"},
               {chase::AnimationTypes::Scale, "Scale"})
}  // namespace eng

namespace chase {

// One show or hide animation of a UI element.
struct TweenStat {
    static constexpr const char* kRecordName = "TweenStat";
    float _duration = 0.2f;  // seconds
    float _delay = 0.f;      // seconds
    eng::Vec3 _from{0.f};
    eng::Vec3 _to{0.f};
    AnimationTypes _animationType = AnimationTypes::Fade;
    eng::Ease _easeType = eng::kDefaultEase;
    eng::TweenHandle _tweenObj;  // the tween last started

    static void bind(eng::RecordBuilder<TweenStat>& b) {
        b.field("_duration", &TweenStat::_duration)
            .field("_delay", &TweenStat::_delay)
            .field("_from", &TweenStat::_from)
            .field("_to", &TweenStat::_to)
            .field("_animationType", &TweenStat::_animationType)
            .field("_easeType", &TweenStat::_easeType);
    }
};

// An animated UI element: its rest state and its show and hide tweens.
class TweenUI : public eng::Component {
    ENG_COMPONENT(TweenUI)
public:
    bool _ignoreTimeScale = false;
    TweenStat _onEnable;
    TweenStat _onDisable;
    eng::Ref<eng::CanvasGroup> _cg;
    eng::Ref<eng::RectTransform> _rect;
    eng::Vec3 _defaultPos{0.f};

    // Rest state, then the show tween.
    void HandleOnEnable();
    // The hide tween.
    void HandleOnDisable();
    float GetOnDisableDuration() const { return _onDisable._delay + _onDisable._duration; }
    // Alpha 1, the anchored position of creation, scale 1.
    void ResetToRest();

    void awake() override;

    static void bind(eng::ClassBuilder<TweenUI>& b);

private:
    void startTween(TweenStat& stat);
};

// The show and hide animation of a menu: all its TweenUI elements at once.
class MenuAnimation : public eng::Component {
    ENG_COMPONENT(MenuAnimation)
public:
    std::vector<eng::Ref<TweenUI>> _objectToAnimate;
    eng::RoutineHandle disableRoutine;

    void PlayShowUI();
    // Starts every hide tween and calls `onComplete` once the longest has ended.
    void SetDisable(std::function<void()> onComplete);

    static void bind(eng::ClassBuilder<MenuAnimation>& b);

private:
    eng::Routine hideAfter(float seconds, std::function<void()> onComplete);
};

// Base of every chase screen.
class Menu : public eng::Component {
    ENG_COMPONENT(Menu)
public:
    MenuType _type = MenuType::None;
    bool _useAnimation = false;
    eng::Ref<MenuAnimation> _menuAnimation;
    eng::Ref<eng::Canvas> _canvas;

    MenuType Type() const { return _type; }
    // Shows the menu (with its animation when it has one).
    virtual void SetEnable();
    // Hides it, at once or at the end of its hide animation.
    virtual void SetDisable();
    void DisableCanvas();
    // Whether the menu shows now.
    bool visible() const;

    // Creation hook: finds the animation and the canvas beside it.
    void awake() override;

    static void bind(eng::ClassBuilder<Menu>& b);

protected:
    // Binds a button to one handler (a second binding replaces the first).
    void OnButtonPressed(eng::Button* button, std::function<void()> action);
    // The pulse of a highlighted button: to 1.1 in 0.3 s and back, without end.
    static void startPulse(eng::Button* button);
    static void stopPulse(eng::Button* button);
};

}  // namespace chase
