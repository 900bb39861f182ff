/*
 * Cycles a splash image through a list of pictures, one every two seconds while enabled.
 */
#include "frontend/splash_loading.h"

#include "platform/core/list.h"

namespace {

constexpr float kSwapSeconds = 2.f;

}  // namespace

void SplashLoading::onEnable() {
    count = 0;
    invokeRepeating(&SplashLoading::SwapIt, kSwapSeconds, kSwapSeconds);
}

// Stops the repeating call, so enabling again does not add a second one.
void SplashLoading::onDisable() { cancelInvoke(); }

void SplashLoading::SwapIt() {
    ++count;
    // Wraps to the start: with three pictures the index runs 1, 2, 0.
    if (count >= static_cast<int>(renders.size())) count = 0;
    const auto* sprite = eng::at(renders, count, "SplashLoading.renders");
    if (sprite && sourceImg) sourceImg->sprite = *sprite;
}

void SplashLoading::bind(eng::ClassBuilder<SplashLoading>& b) {
    b.field("sourceImg", &SplashLoading::sourceImg)
        .field("renders", &SplashLoading::renders)
        .field("count", &SplashLoading::count)
        .op("SwapIt", &SplashLoading::SwapIt);
}

ENG_REGISTER(SplashLoading)
