// The cross-promotion picture: cycles through the developer's other games,
// one picture every `delay` seconds, and opens the shown game's store page
// when tapped.
#pragma once

#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

class CrossPromotion : public eng::Component {
    ENG_COMPONENT(CrossPromotion)
public:
    eng::Ref<eng::Image> sourceImage;                     // the promotion picture
    std::vector<std::shared_ptr<eng::Sprite>> promoImages;  // in display order
    std::vector<std::string> promoLinks;                  // store page of each picture, same order (settings)
    float delay = 3.f;                                    // seconds of game time each picture stays

    // Opens the store page of the picture shown.
    void GotoLink();

    void onEnable() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<CrossPromotion>& b);

private:
    void showCurrent();
    eng::Routine Swap();
    int currentPromo = 0;  // index of the picture shown
};
