// UI widgets: rectangles, canvases, canvas groups, buttons, texts, images,
// sliders, toggles and text fields. The widget tree is the scene's own
// objects; headless nothing is drawn and every widget's state stays readable.
//
// A player reaches a widget only when it is active and enabled, interactable
// (its own flag and every canvas group above it) and under no disabled canvas
// and no canvas group that lets clicks through. Code can still change any
// widget directly.
#pragma once

#include "platform/binding.h"
#include "platform/fields.h"
#include "platform/registry.h"
#include "platform/render.h"

#include <memory>
#include <string>

namespace eng {

// Where a widget sits inside its parent rectangle (pixels).
class RectTransform : public Component {
    ENG_COMPONENT(RectTransform)
public:
    Vec2 anchoredPosition{0.f};  // pivot offset from the anchors
    Vec2 sizeDelta{100.f, 100.f};
    Vec2 anchorMin{0.5f};        // 0..1 of the parent rectangle
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};

    // Size in pixels: the parent rectangle's span between the anchors plus
    // sizeDelta; a widget with no rectangle above it spans the screen.
    Vec2 rectSize() const;

    static void bind(ClassBuilder<RectTransform>& b);
};

// The root of a widget tree; a disabled canvas hides everything under it.
class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    int sortingOrder = 0;  // higher draws on top

    static void bind(ClassBuilder<Canvas>& b);
};

// Fades and locks a whole subtree of widgets.
class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    bool interactable = true;
    bool blocksRaycasts = true;  // false: clicks pass through to what lies behind
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void setAlpha(float a);

    static void bind(ClassBuilder<CanvasGroup>& b);

private:
    float alpha_ = 1.f;
};

// Base of the widgets the player operates.
class Selectable : public Component {
    ENG_COMPONENT(Selectable)
public:
    bool interactable = true;
    void setInteractable(bool on);

    // Its own flag and those of the enabled canvas groups above it.
    bool isInteractable() const;
    // Whether the player can operate it now (active, enabled, interactable, reachable).
    bool canInteract() const;

    static void bind(ClassBuilder<Selectable>& b);
};

// A push button: the scene's bindings, then the listeners added from code.
class Button : public Selectable {
    ENG_COMPONENT(Button)
public:
    SceneEvent<> onClick;

    // Adds a click listener from code; returns its id.
    int addListener(std::function<void()> f) { return onClick.addListener(std::move(f)); }
    // Removes the listeners added from code; the scene's bindings stay.
    void removeAllListeners() { onClick.removeAllListeners(); }
    // The player's click: runs the handlers and returns true only when the
    // button can be operated now.
    bool click();

    static void bind(ClassBuilder<Button>& b);

private:
    void clickOperation();
};

// Base of the widgets that draw something in a colour.
class Graphic : public Component {
    ENG_COMPONENT(Graphic)
public:
    Color color{1.f};

    static void bind(ClassBuilder<Graphic>& b);
};

// A text label. The text may carry the markup <b>, <i>, <size=N> and
// <color=...> with their closing tags.
class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    bool richText = true;  // false: markup is shown as written

    void setText(std::string t) { text = std::move(t); }
    // The text as the player reads it: markup removed when richText is on.
    std::string plainText() const;

    static void bind(ClassBuilder<Text>& b);
};

// Removes <b>, <i>, <size=...>, <color=...> and their closing tags; other
// angle brackets stay.
std::string stripTextMarkup(std::string_view text);

enum class ImageType { Simple, Sliced, Tiled, Filled };
ENG_ENUM_NAMES(ImageType, {ImageType::Simple, "simple"}, {ImageType::Sliced, "sliced"}, {ImageType::Tiled, "tiled"},
               {ImageType::Filled, "filled"})

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
ENG_ENUM_NAMES(FillMethod, {FillMethod::Horizontal, "horizontal"}, {FillMethod::Vertical, "vertical"},
               {FillMethod::Radial90, "radial90"}, {FillMethod::Radial180, "radial180"},
               {FillMethod::Radial360, "radial360"})

// A picture; in filled mode only the fill amount of it shows (bars, gauges).
class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene files
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin = 0;

    float fillAmount() const { return fill_; }
    // Clamped to 0..1; a value that is not a number is refused with a warning.
    void setFillAmount(float f);

    static void bind(ClassBuilder<Image>& b);

private:
    float fill_ = 1.f;
};

// A value between a minimum and a maximum, moved by the player.
class Slider : public Selectable {
    ENG_COMPONENT(Slider)
public:
    SceneEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with whole numbers); notifies when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // The bounds re-clamp the value (notifying when it changed).
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    // 0 at the minimum, 1 at the maximum.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // The player drags it to `v`: false (and no change) unless it can be operated now.
    bool drag(float v);

    static void bind(ClassBuilder<Slider>& b);

private:
    float clampValue(float v) const;
    void apply(float v, bool notify);
    void setMinQuiet(float v);
    void setMaxQuiet(float v);
    void setWholeQuiet(bool on);
    void dragOperation(float v);
    float min_ = 0.f;
    float max_ = 1.f;
    float value_ = 0.f;
    bool whole_ = false;
};

// An on/off switch.
class Toggle : public Selectable {
    ENG_COMPONENT(Toggle)
public:
    SceneEvent<bool> onValueChanged;

    bool isOn() const { return on_; }
    // Notifies when the state changed.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { on_ = on; }
    // The player's click flips it; false unless it can be operated now.
    bool click();

    static void bind(ClassBuilder<Toggle>& b);

private:
    void clickOperation();
    bool on_ = false;
};

enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress,
                         Password, Pin };
ENG_ENUM_NAMES(ContentType, {ContentType::Standard, "standard"}, {ContentType::Autocorrected, "autocorrected"},
               {ContentType::IntegerNumber, "integerNumber"}, {ContentType::DecimalNumber, "decimalNumber"},
               {ContentType::Alphanumeric, "alphanumeric"}, {ContentType::Name, "name"},
               {ContentType::EmailAddress, "emailAddress"}, {ContentType::Password, "password"},
               {ContentType::Pin, "pin"})

// Text as a field of the given content type accepts it, cut to `limit`
// characters (0: no limit); single-line fields drop line breaks. UTF-8.
std::string filterInput(std::string_view text, ContentType type, int limit, bool multiLine = false);

// A text field the player types into.
class InputField : public Selectable {
    ENG_COMPONENT(InputField)
public:
    SceneEvent<std::string> onValueChanged;
    // The player finished editing; carries the field's text.
    SceneEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Filters by content type and limit; notifies onValueChanged when the text changed.
    void setText(std::string t);
    void setTextWithoutNotify(std::string t);
    ContentType contentType() const { return type_; }
    // Re-filters the current text.
    void setContentType(ContentType t);
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on);

    // The player types `t` and finishes: the text is filtered and set, then
    // end-of-edit fires with it. False (and no change) unless the field can be operated now.
    bool submit(std::string t);

    static void bind(ClassBuilder<InputField>& b);

private:
    void submitOperation(std::string t);
    std::string text_;
    ContentType type_ = ContentType::Standard;
    int limit_ = 0;
    bool multiLine_ = false;
};

namespace ui {

// Whether a pointer can reach the object: no disabled canvas above it and
// no enabled canvas group that lets clicks through.
bool pointerReaches(const SceneObject& o);

}  // namespace ui
}  // namespace eng
