#include "app/desktop/widget_drawer.h"

#include "app/desktop/sprite_pictures.h"

#include "platform/core/engine.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <set>

namespace desktop {
namespace {

using eng::Color;
using eng::SceneObject;

// A few sizes so that large and small texts both stay sharp; each text uses the nearest one that is not smaller.
constexpr float kFontSizes[] = {18.f, 36.f, 72.f};
// Latin, Latin-1, Latin Extended-A, Greek, Cyrillic, general punctuation, the euro sign and the arrows.
constexpr ImWchar kGlyphs[] = {0x0020, 0x017F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2010,
                               0x2027, 0x20AC, 0x20AC, 0x2190, 0x2199, 0};

static_assert(sizeof(ImWchar) == sizeof(unsigned short), "Fonts keeps its ranges as 16-bit ImWchar");

bool inFixedRanges(char32_t c) {
    for (const ImWchar* r = kGlyphs; r[0]; r += 2) {
        if (c >= r[0] && c <= r[1]) return true;
    }
    return false;
}

ImVec2 im(eng::Vec2 v) { return ImVec2(v.x, v.y); }

// `alpha` fades the colour on top of its own transparency: 0.5 on a colour with alpha 0.6 gives
// 0.3.
ImU32 packColor(Color c, float alpha = 1.f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                                 std::clamp(c.b, 0.f, 1.f), std::clamp(c.a * alpha, 0.f, 1.f)));
}

// The weights add up to 1, so white gives 1 and black 0, the scale the thresholds below are set
// on. Alpha plays no part.
float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Sprites have no pictures on the desktop: each stands as a muted colour of its own, dark enough under white text.
Color spriteColor(const std::string& name) {
    // Only the hue comes from the name: a hash of 450 leaves 90, a hue of 0.25. The same name
    // keeps its colour throughout a run.
    const size_t h = std::hash<std::string>{}(name);
    float r = 0.f, g = 0.f, b = 0.f;
    ImGui::ColorConvertHSVtoRGB(static_cast<float>(h % 360) / 360.f, 0.35f, 0.38f, r, g, b);
    return Color(r, g, b, 1.f);
}

// The tint multiplies the sprite's colour, so a white tint shows it unchanged; the alpha comes
// from the tint alone.
Color imageColor(const eng::Image& img) {
    Color c = img.color;
    if (img.sprite) {
        const Color s = spriteColor(img.sprite->name);
        c = Color(c.r * s.r, c.g * s.g, c.b * s.b, c.a);
    }
    return c;
}

// The index fills the upper half and the generation the lower: index 3 with generation 2 gives
// 0x300000002. An index used again under a new generation is therefore not mistaken for the field
// that was being edited.
std::uint64_t objectKey(const SceneObject& o) {
    return (static_cast<std::uint64_t>(o.id().index) << 32) | o.id().generation;
}

// A disabled component counts as absent, so an object whose button is disabled is drawn by
// whichever later branch of drawWidget fits it.
template <class T>
T* enabledComponent(const SceneObject& o) {
    for (T* c : o.getComponents<T>()) {
        if (c->enabled()) return c;
    }
    return nullptr;
}

// The nearest control above an object, up to its canvas.
eng::Selectable* controlAbove(const SceneObject& o) {
    // The walk starts at the parent, so an object's own control does not count. A control on the
    // canvas object itself is still found, because it is looked for before the canvas ends the
    // search.
    for (const SceneObject* p = o.parent(); p; p = p->parent()) {
        if (eng::Selectable* s = enabledComponent<eng::Selectable>(*p)) return s;
        if (p->getComponent<eng::Canvas>()) return nullptr;
    }
    return nullptr;
}

// An inactive child hides its whole branch. An enabled text counts even when its string is empty,
// so such a button does not get its object's name as a label.
bool hasTextBelow(const SceneObject& o) {
    for (const SceneObject* ch : o.children()) {
        if (!ch->activeInHierarchy()) continue;
        if (enabledComponent<eng::Text>(*ch) || hasTextBelow(*ch)) return true;
    }
    return false;
}

// The hint a text field shows while empty: the text of a child named like a placeholder.
std::string placeholderOf(const SceneObject& field) {
    // Only direct children are searched, and a match without an enabled text does not end the
    // search.
    for (const SceneObject* ch : field.children()) {
        if (ch->name.find("Placeholder") == std::string::npos) continue;
        if (const eng::Text* t = enabledComponent<eng::Text>(*ch)) return t->plainText();
    }
    return {};
}

// Makes the ImGui widgets that follow draw their text at `pixels` height.
class ScopedFont {
public:
    ScopedFont(const Fonts& fonts, float pixels) {
        ImFont* f = fonts.pick(pixels);
        // The scale makes up the difference between the loaded size and the wanted one: 30 pixels
        // takes the 36 font at 0.83. It belongs to the current ImGui window, so the object must be
        // created and destroyed within the same window, and the destructor resets it for the
        // widgets that follow.
        ImGui::PushFont(f);
        ImGui::SetWindowFontScale(pixels / f->FontSize);
    }
    ~ScopedFont() {
        ImGui::SetWindowFontScale(1.f);
        ImGui::PopFont();
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
};

// The part of a filled image that shows: a bar from its origin, or a pie for the radial kinds.
void drawFill(ImDrawList* list, const ScreenRect& r, const eng::Image& img, ImU32 color) {
    const float f = img.fillAmount();
    if (f <= 0.f) return;
    const eng::Vec2 size = r.size();
    ImVec2 lo = im(r.min), hi = im(r.max);
    switch (img.fillMethod) {
        case eng::FillMethod::Horizontal:
            // Origin 1 fills from the right edge, other values from the left. For a bar from x =
            // 100 to 300 at 0.25, the left origin covers 100..150 and the right one 250..300.
            if (img.fillOrigin == 1) lo.x = hi.x - size.x * f; else hi.x = lo.x + size.x * f;
            list->AddRectFilled(lo, hi, color);
            return;
        case eng::FillMethod::Vertical:
            // Since y grows downwards, origin 1 hangs from the top edge and other values rise from
            // the bottom.
            if (img.fillOrigin == 1) hi.y = lo.y + size.y * f; else lo.y = hi.y - size.y * f;
            list->AddRectFilled(lo, hi, color);
            return;
        default: break;
    }
    const float pi = 3.14159265f;
    const float whole = img.fillMethod == eng::FillMethod::Radial90    ? pi * 0.5f
                        : img.fillMethod == eng::FillMethod::Radial180 ? pi
                                                                       : 2.f * pi;
    // Screen angles grow clockwise (y points down); the full circle starts at the top, the part circles at the left.
    const float start = img.fillMethod == eng::FillMethod::Radial360 ? -pi * 0.5f : pi;
    // The sign sets the direction, as positive angles run clockwise on screen. A Radial90 image at
    // 0.5 sweeps 45 degrees, clockwise from the left towards the top.
    const float sweep = whole * f * (img.fillClockwise ? 1.f : -1.f);
    const ImVec2 c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    // Half the shorter side keeps the pie inside a rectangle that is not square.
    const float radius = std::min(size.x, size.y) * 0.5f;
    // One triangle for about each 0.08 radians keeps the rim round: a full circle takes 78, a tiny
    // slice at least 3.
    const int steps = std::max(3, static_cast<int>(std::fabs(sweep) / 0.08f));
    for (int i = 0; i < steps; ++i) {
        const float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        const float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
        list->AddTriangleFilled(c, ImVec2(c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius),
                                ImVec2(c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius), color);
    }
}

void drawImage(ImDrawList* list, const ScreenRect& r, const eng::Image& img, float alpha) {
    const Color c = imageColor(img);
    if (img.imageType == eng::ImageType::Filled) {
        // A faint track behind the fill, so that a bar reads as a bar when it is nearly empty.
        list->AddRectFilled(im(r.min), im(r.max), packColor(c, alpha * 0.2f));
        drawFill(list, r, img, packColor(c, alpha));
    } else if (!img.sprite || !pictures::draw(list, r.min, r.max, img.sprite->name, img.color, alpha)) {
        list->AddRectFilled(im(r.min), im(r.max), packColor(c, alpha));
    }
}

// Text colour that stays readable on `face`: the text's own, or black when both are light.
Color labelColor(Color text, Color face) {
    // A face with alpha 0.5 or less does not count as light, since what lies beneath shows through
    // it. White text on an opaque 0.8 grey turns black; on a dark sprite colour it stays white.
    if (luminance(text) > 0.6f && luminance(face) > 0.6f && face.a > 0.5f) return Color(0.f, 0.f, 0.f, text.a);
    return text;
}

}  // namespace

void Fonts::load() {
    ImGuiIO& io = ImGui::GetIO();
    fonts_.clear();
    reload_ = false;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kGlyphs);
    std::vector<char32_t> extra;
    for (char32_t c : asked_) {
        // ImGui's glyphs are 16-bit here: letters past the first plane stay its fallback.
        if (c <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(c));
        extra.push_back(c);
    }
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    ranges_.assign(built.begin(), built.end());
    faces_ = fontChain(extra);
    for (float size : kFontSizes) {
        ImFont* font = nullptr;
        for (const FontFace& face : faces_) {
            ImFontConfig cfg;
            // Sharper small text; the largest size is big enough without, and its atlas would be twice as wide.
            cfg.OversampleH = size < 60.f ? 2 : 1;
            cfg.FontNo = face.index;
            cfg.MergeMode = font != nullptr;
            ImFont* added = io.Fonts->AddFontFromFileTTF(face.file.c_str(), size, &cfg, ranges_.data());
            if (!font) font = added;
        }
        if (font) fonts_.push_back(font);
    }
    if (fonts_.empty()) fonts_.push_back(io.Fonts->AddFontDefault());
}

void Fonts::want(std::string_view utf8) const {
    for (char32_t c : codepointsOf(utf8)) {
        if (c < 0x80 || inFixedRanges(c)) continue;
        if (asked_.insert(c).second) reload_ = true;
    }
}

ImFont* Fonts::pick(float pixels) const {
    for (ImFont* f : fonts_) {
        // A font may be up to a tenth too small before the next one is taken: 19 pixels needs 17.1
        // and uses the 18 font, 30 needs 27 and uses the 36. Past the largest, the last font is
        // scaled up.
        if (f->FontSize >= pixels * 0.9f) return f;
    }
    return fonts_.empty() ? ImGui::GetFont() : fonts_.back();
}

void drawText(ImDrawList* list, const Fonts& fonts, float pixels, const ScreenRect& rect, std::uint32_t color,
              const std::string& text) {
    if (text.empty() || pixels < 1.f) return;
    fonts.want(text);
    ImFont* font = fonts.pick(pixels);
    const float scale = pixels / font->FontSize;
    const float wrap = std::max(rect.size().x, pixels);
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    // Line breaks first: ImGui's word wrap does not end a line at one.
    for (;;) {
        const char* paragraphEnd = std::find(s, end, '\n');
        if (s == paragraphEnd) lines.emplace_back(s, s);
        while (s < paragraphEnd) {
            const char* cut = font->CalcWordWrapPositionA(scale, s, paragraphEnd, wrap);
            if (cut <= s) {
                // Narrower than one letter: the line takes a whole character anyway.
                cut = s + 1;
                while (cut < paragraphEnd && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;
            }
            const char* lineEnd = cut;
            while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
            lines.emplace_back(s, lineEnd);
            s = cut;
            while (s < paragraphEnd && *s == ' ') ++s;
        }
        if (paragraphEnd == end) break;
        s = paragraphEnd + 1;
    }
    while (lines.size() > 1 && lines.back().first == lines.back().second) lines.pop_back();
    const float lineHeight = pixels * 1.15f;
    const float block = pixels + lineHeight * static_cast<float>(lines.size() - 1);
    const float top = (rect.min.y + rect.max.y) * 0.5f - block * 0.5f;
    const float centre = (rect.min.x + rect.max.x) * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [b, e] = lines[i];
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.f, b, e).x;
        list->AddText(font, pixels, ImVec2(std::floor(centre - width * 0.5f), std::floor(top + lineHeight * static_cast<float>(i))),
                      color, b, e);
    }
}

void WidgetDrawer::draw(const CanvasScale& scale) {
    const std::vector<Widget> widgets = collectWidgets(scale);
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(im(scale.windowSize));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::Begin("##widgets", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);
    // The button held down is let go when the mouse button comes up, wherever the pointer is by then, and before
    // the click that the same release may make.
    if (held_.get() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        actions_.push_back([ref = held_] {
            if (eng::PointerTrigger* t = ref.get()) t->pointerUp();
        });
        held_ = eng::Ref<eng::PointerTrigger>();
    }
    std::set<std::uint64_t> fieldsSeen;
    pedalsNow_.clear();
    if (!widgets.empty()) {
        // Submitted from the top down, so that the widget on top is the first to claim the pointer, while each
        // draws into the layer of its place in the tree.
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->ChannelsSplit(static_cast<int>(widgets.size()));
        for (size_t i = widgets.size(); i-- > 0;) {
            list->ChannelsSetCurrent(static_cast<int>(i));
            drawWidget(widgets[i], scale.scale);
            fieldsSeen.insert(objectKey(*widgets[i].object));
        }
        list->ChannelsMerge();
    }
    // A field that went away while edited (its panel closed) drops what was typed: cancelled.
    std::erase_if(drafts_, [&](const auto& d) { return !fieldsSeen.count(d.first); });
    // A pedal is held while the mouse is down on it: let go when the button comes up, the pointer leaves it or
    // it leaves the screen.
    for (const auto& was : pedals_) {
        const bool still = std::any_of(pedalsNow_.begin(), pedalsNow_.end(), [&](const auto& p) { return p == was; });
        if (!still) {
            actions_.push_back([ref = was] {
                if (eng::DrivingControl* c = ref.get()) c->Release();
            });
        }
    }
    for (const auto& now : pedalsNow_) {
        if (std::none_of(pedals_.begin(), pedals_.end(), [&](const auto& p) { return p == now; })) {
            actions_.push_back([ref = now] {
                if (eng::DrivingControl* c = ref.get()) c->Press();
            });
        }
    }
    pedals_ = pedalsNow_;
    pointerOverUi_ = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive() || held_.get();
    ImGui::End();

    std::vector<std::function<void()>> actions;
    actions.swap(actions_);
    for (auto& a : actions) a();
}

void WidgetDrawer::letGo() {
    for (const auto& p : pedals_) {
        if (eng::DrivingControl* c = p.get()) c->Release();
    }
    pedals_.clear();
    if (eng::PointerTrigger* t = held_.get()) t->pointerUp();
    held_ = eng::Ref<eng::PointerTrigger>();
}

void WidgetDrawer::drawWidget(const Widget& w, float scale) {
    SceneObject& o = *w.object;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ScreenRect& r = w.rect;
    const ImVec2 size(std::max(r.size().x, 1.f), std::max(r.size().y, 1.f));
    eng::Image* image = enabledComponent<eng::Image>(o);
    eng::Text* text = enabledComponent<eng::Text>(o);
    eng::Button* button = enabledComponent<eng::Button>(o);
    eng::Toggle* toggle = enabledComponent<eng::Toggle>(o);
    eng::Slider* slider = enabledComponent<eng::Slider>(o);
    eng::InputField* field = enabledComponent<eng::InputField>(o);
    const eng::Selectable* above = controlAbove(o);
    const bool reaches = eng::ui::pointerReaches(o);
    const float textPixels = text ? static_cast<float>(text->fontSize) * scale : 0.f;

    ImGui::PushID(static_cast<int>(o.id().index));
    ImGui::PushID(static_cast<int>(o.id().generation));
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(w.alpha, 0.f, 1.f));

    if (button) {
        const bool usable = button->canInteract();
        const ImVec4 style = ImGui::GetStyleColorVec4(ImGuiCol_Button);
        const Color face = image ? imageColor(*image) : Color(style.x, style.y, style.z, 1.f);
        if (reaches) {
            int pushed = 0;
            if (image) {
                const Color lit = glm::min(face * 1.25f + Color(0.05f), Color(1.f));
                const Color pressed = face * 0.8f;
                ImGui::PushStyleColor(ImGuiCol_Button, packColor(face));
                ImGui::PushStyleColor(ImGuiCol_ButtonHovered, packColor(Color(lit.r, lit.g, lit.b, face.a)));
                ImGui::PushStyleColor(ImGuiCol_ButtonActive, packColor(Color(pressed.r, pressed.g, pressed.b, face.a)));
                pushed = 3;
            }
            ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.f * scale);
            ImGui::SetCursorScreenPos(im(r.min));
            ImGui::BeginDisabled(!usable);
            if (ImGui::Button("##button", size)) {
                actions_.push_back([ref = eng::Ref<eng::Button>(button)] {
                    if (eng::Button* b = ref.get()) b->click();
                });
            }
            if (ImGui::IsItemActivated()) {
                if (eng::PointerTrigger* t = eng::PointerTrigger::forTouchOn(o); t && !held_.get()) {
                    held_ = eng::Ref<eng::PointerTrigger>(t);
                    actions_.push_back([ref = held_] {
                        if (eng::PointerTrigger* p = ref.get()) p->pointerDown();
                    });
                }
            }
            ImGui::EndDisabled();
            ImGui::PopStyleVar();
            ImGui::PopStyleColor(pushed);
        } else {
            // Clicks pass through this part of the tree: the button shows but takes nothing.
            list->AddRectFilled(im(r.min), im(r.max), packColor(face, w.alpha), 8.f * scale);
        }
        const float dim = usable ? 1.f : 0.5f;
        // A button whose image is a picture shows it on its face, a little inside the frame.
        const eng::Vec2 inset(4.f * scale);
        const bool picture = image && image->sprite &&
                             pictures::draw(list, r.min + inset, r.max - inset, image->sprite->name, image->color,
                                            w.alpha * dim);
        if (text) {
            drawText(list, fonts_, textPixels, r, packColor(labelColor(text->color, face), w.alpha * dim),
                     text->plainText());
        } else if (!picture && !hasTextBelow(o)) {
            // A button with no words of its own is named after its object, so that the player can tell it apart.
            drawText(list, fonts_, std::max(28.f * scale, 12.f), r, packColor(labelColor(Color(1.f), face), w.alpha * dim),
                     o.name);
        }
    } else if (toggle) {
        if (image) drawImage(list, r, *image, w.alpha);
        const float box = std::min(size.y, 60.f * scale);
        float checkbox = box;
        {
            ScopedFont font(fonts_, box * 0.6f);
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(box * 0.2f, box * 0.2f));
            checkbox = ImGui::GetFrameHeight();
            ImGui::SetCursorScreenPos(ImVec2(r.min.x, (r.min.y + r.max.y - checkbox) * 0.5f));
            bool on = toggle->isOn();
            ImGui::BeginDisabled(!toggle->canInteract());
            if (ImGui::Checkbox("##toggle", &on)) {
                actions_.push_back([ref = eng::Ref<eng::Toggle>(toggle)] {
                    if (eng::Toggle* t = ref.get()) t->click();
                });
            }
            ImGui::EndDisabled();
            ImGui::PopStyleVar();
        }
        if (text) {
            ScreenRect label = r;
            label.min.x += checkbox + 8.f * scale;
            drawText(list, fonts_, textPixels, label, packColor(text->color, w.alpha), text->plainText());
        }
    } else if (slider) {
        if (image) drawImage(list, r, *image, w.alpha);
        ImGui::SetCursorScreenPos(im(r.min));
        if (slider->canInteract()) {
            ScopedFont font(fonts_, std::clamp(size.y * 0.5f, 10.f, 40.f * scale + 10.f));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                ImVec2(6.f, std::max(0.f, (size.y - ImGui::GetFontSize()) * 0.5f)));
            ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(10.f, size.y * 0.5f));
            ImGui::SetNextItemWidth(size.x);
            bool changed = false;
            float v = slider->value();
            if (slider->wholeNumbers()) {
                int n = static_cast<int>(std::lround(v));
                changed = ImGui::SliderInt("##slider", &n, static_cast<int>(std::lround(slider->minValue())),
                                           static_cast<int>(std::lround(slider->maxValue())));
                v = static_cast<float>(n);
            } else {
                changed = ImGui::SliderFloat("##slider", &v, slider->minValue(), slider->maxValue(), "%.2f");
            }
            if (changed) {
                actions_.push_back([ref = eng::Ref<eng::Slider>(slider), v] {
                    if (eng::Slider* s = ref.get()) s->drag(v);
                });
            }
            ImGui::PopStyleVar(2);
        } else {
            // A slider the player cannot move is a progress bar (a loading bar, a fuel gauge).
            ImGui::ProgressBar(slider->normalizedValue(), size, "");
        }
    } else if (field) {
        const std::uint64_t key = objectKey(o);
        const auto draft = drafts_.find(key);
        std::string value = draft != drafts_.end() ? draft->second : field->text();
        fonts_.want(value);
        const float pixels = std::clamp(size.y * 0.5f, 10.f, 48.f * scale + 10.f);
        ScopedFont font(fonts_, pixels);
        ImGuiInputTextFlags flags = 0;
        switch (field->contentType()) {
            case eng::ContentType::Password: flags |= ImGuiInputTextFlags_Password; break;
            case eng::ContentType::Pin: flags |= ImGuiInputTextFlags_Password | ImGuiInputTextFlags_CharsDecimal; break;
            case eng::ContentType::IntegerNumber: flags |= ImGuiInputTextFlags_CharsDecimal; break;
            case eng::ContentType::DecimalNumber: flags |= ImGuiInputTextFlags_CharsScientific; break;
            default: break;
        }
        ImGui::SetCursorScreenPos(im(r.min));
        ImGui::BeginDisabled(!field->canInteract());
        if (field->multiLine()) {
            ImGui::InputTextMultiline("##field", &value, size, flags);
        } else {
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                ImVec2(8.f, std::max(0.f, (size.y - ImGui::GetFontSize()) * 0.5f)));
            ImGui::SetNextItemWidth(size.x);
            const std::string hint = placeholderOf(o);
            ImGui::InputTextWithHint("##field", hint.c_str(), &value, flags);
            ImGui::PopStyleVar();
        }
        const bool active = ImGui::IsItemActive();
        const bool finished = ImGui::IsItemDeactivated();
        ImGui::EndDisabled();
        if (active) {
            drafts_[key] = value;
        } else {
            drafts_.erase(key);
        }
        if (finished) {
            actions_.push_back([ref = eng::Ref<eng::InputField>(field), value] {
                if (eng::InputField* f = ref.get()) f->submit(value);
            });
        }
    } else {
        if (image) drawImage(list, r, *image, w.alpha);
        const bool inField = above && dynamic_cast<const eng::InputField*>(above);
        // A field shows its own text; its child texts are its text and placeholder.
        if (text && !inField) {
            const std::string plain = text->plainText();
            const Color c = text->color;
            if (luminance(c) > 0.5f) {
                // A soft shadow keeps light text readable over light pictures.
                ScreenRect shadow = r;
                shadow.min += eng::Vec2(std::max(1.f, 2.f * scale));
                shadow.max += eng::Vec2(std::max(1.f, 2.f * scale));
                drawText(list, fonts_, textPixels, shadow, packColor(Color(0.f, 0.f, 0.f, c.a * 0.6f), w.alpha), plain);
            }
            drawText(list, fonts_, textPixels, r, packColor(c, w.alpha), plain);
        }
        eng::DrivingControl* pedal = enabledComponent<eng::DrivingControl>(o);
        if (pedal && pedal->role == eng::DrivingControlRole::Wheel) pedal = nullptr;
        if (pedal && reaches && size.x >= 1.f && size.y >= 1.f) {
            // A pedal or a steering arrow is held as a finger holds it: while the mouse button is down on it.
            ImGui::SetCursorScreenPos(im(r.min));
            ImGui::InvisibleButton("##pedal", size);
            if (ImGui::IsItemActive() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
                pedalsNow_.emplace_back(pedal);
            }
        } else if ((image || text) && !above && reaches && size.x >= 1.f && size.y >= 1.f) {
            // Pictures and texts outside any control take the pointer as the phone's UI does, so what lies below
            // them (another widget, the game) does not get the click.
            ImGui::SetCursorScreenPos(im(r.min));
            ImGui::InvisibleButton("##block", size);
        }
    }

    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace desktop
