// The animated picture of the splash's loading panel: shows the next sprite of
// its list every 2 seconds while it is enabled.
#pragma once

#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/ui/ui.h"

#include <memory>
#include <vector>

class SplashLoading : public eng::Component {
    ENG_COMPONENT(SplashLoading)
public:
    eng::Ref<eng::Image> sourceImg;                  // the picture being cycled
    std::vector<std::shared_ptr<eng::Sprite>> renders;  // in display order; must not be empty
    int count = 0;                                   // index of the sprite shown (SwapIt writes it)

    // Shows the next sprite, wrapping to the first after the last (a repeated delayed call).
    void SwapIt();

    void onEnable() override;
    void onDisable() override;

    static void bind(eng::ClassBuilder<SplashLoading>& b);
};
