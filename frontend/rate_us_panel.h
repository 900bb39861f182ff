// The rate-us panel: five stars, and a rate-now button that only four or
// five stars make pressable; rating opens this game's store page.
#pragma once

#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

class rateUsPanel : public eng::Component {
    ENG_COMPONENT(rateUsPanel)
public:
    std::vector<eng::ObjRef> Btns;  // the five star buttons; child 0 of each is its lit star
    eng::ObjRef rate_UsPanel;       // the panel itself
    eng::Ref<eng::Button> now;      // the rate-now button
    std::string rateUsUrl;          // setting: this game's page on the app store (http or https)

    // Star button k (0 to 4): lights stars 0 to k; rate-now is pressable only for k > 2.
    void RateUsBtns(int stars);
    // Opens this game's store page, writes "rateUs" = 1 and closes the panel.
    void RateUs();

    void onEnable() override;

    static void bind(eng::ClassBuilder<rateUsPanel>& b);
};
