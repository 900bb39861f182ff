#pragma once

#include "platform/ui/graphic.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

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

}  // namespace eng
