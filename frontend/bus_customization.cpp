/*
 * Runs the customization screen, where items are tried on the chosen bus, bought with coins or a
 * rewarded video, and stored in the preferences. The Select methods show an item at once, leave
 * its number in an index field and store the choice if it is owned; the Buy methods then act on
 * that field. kind turns a tab number into its buttons, prices, label and ownership prefix, which
 * lets chooseItem and buy work for several tabs. startcolor mirrors the saved paint, and
 * backfromColor uses it to undo a colour that was only tried.
 */
#include "frontend/bus_customization.h"

#include "platform/ui/animator.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/physics/vehicle.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

#include <string>

using eng::setActive;

namespace {

// Seconds the loading panel stays up between the end of the video and the purchase it pays for.
constexpr float kRewardDelay = 2.f;
// Seconds from the start of the close-up camera's animation until the bus model is hidden and the
// inner panel opens.
constexpr float kCloseUpDelay = 1.6f;
constexpr float kChosenScale = 1.1f;

// Tabs.
constexpr int kColorTab = 0;
// ClickMenuButtons uses the tab number as the position in MenuButton and MenuSelection, so these
// values must stay in step with the order of the scene's lists.
constexpr int kStickerTab = 1;
constexpr int kDashboardTab = 2;
constexpr int kSteeringTab = 3;
constexpr int kHornTab = 4;
constexpr int kFlagTab = 5;
constexpr int kDriverTab = 6;

// Child indices of item buttons.
constexpr int kColorLock = 0;
// Child 0 is the highlight on most item buttons but the lock on a colour button. Code that
// switches highlights, such as markItem, must therefore not be used for colours, or it would hide
// their locks.
constexpr int kHighlight = 0;
constexpr int kLock = 2;

// An empty reference or a button without that child is passed over, so callers need not check
// either.
void setChildActive(const eng::ObjRef& o, int index, bool on) {
    if (!o) return;
    if (eng::SceneObject* c = o->child(index)) c->setActive(on);
}

void setScale(const eng::ObjRef& o, float s) {
    if (o) o->transform.setLocalScale(eng::Vec3(s));
}

int getInt(std::string_view key) { return eng::prefs().getInt(key); }
void setInt(std::string_view key, int v) { eng::prefs().setInt(key, v); }

// Read afresh on each call, so the screen follows a bus chosen after it was created.
int bus() { return handover::CheckTruck; }

}  // namespace

void BusCustomization::CarStats::bind(eng::RecordBuilder<CarStats>& b) {
    b.field("mat", &CarStats::mat).field("Flagmat", &CarStats::Flagmat).field("StickerMat", &CarStats::StickerMat);
}

// Returns pointers to this object's own lists and labels, so a Kind sees their present contents
// and must not outlive the screen. Any number that is not a tab gives the wheels, which have no
// prices, label or buy button; UnlockButtons relies on this by passing -1.
BusCustomization::Kind BusCustomization::kind(int tab) {
    switch (tab) {
        case kColorTab: return {&colorButtons, keys::kColorBuy, &ColorPrice, &Colorprice, &buycolorbtn, "colorButtons"};
        case kStickerTab:
            return {&StickerButtons, keys::kStickerBuy, &StickerPrice, &stickerpricetxt, &buystickerbtn, "StickerButtons"};
        case kDashboardTab:
            return {&dashboardButton, keys::kDashBoardBuy, &dashboardPrice, &dashboardpricetxt, &buydashboardbtn,
                    "dashboardButton"};
        case kSteeringTab:
            return {&SteeringButtons, keys::kSteeringBuy, &SteeringPrice, &Steeringpricetxt, &buysteeringbtn,
                    "SteeringButtons"};
        case kHornTab: return {&HornButtons, keys::kHornBuy, &HornPrice, &Hornpricetxt, &buyhornbtn, "HornButtons"};
        case kFlagTab: return {&FlagButtons, keys::kFlagBuy, &FlagPrice, &Flagpricetxt, &Buyflagbtn, "FlagButtons"};
        case kDriverTab:
            return {&DriverButtons, keys::kCharacterBuy, &DriverPrice, &Driverpricetxt, &Buycharacterbtn,
                    "DriverButtons"};
        default: return {&WheelButtons, keys::kWheelBuy, nullptr, nullptr, nullptr, "WheelButtons"};
    }
}

// The key is made of the prefix and the item number, without the bus, so an item bought for one
// bus counts as owned on all of them.
bool BusCustomization::ownedItem(const Kind& k, int c) const {
    return getInt(keys::key(k.ownedPrefix, c)) == 1;
}

// Gives null when the chosen bus has no entry in AllCarSpec, so callers test the result before
// touching a material.
BusCustomization::CarStats* BusCustomization::currentBus() { return eng::at(AllCarSpec, bus(), "AllCarSpec"); }

// Clears every button before marking one, so no earlier choice stays lit. An index outside the
// list leaves none marked.
void BusCustomization::markItem(const Kind& k, int c) {
    for (const auto& b : *k.buttons) {
        setScale(b, 1.f);
        setChildActive(b, kHighlight, false);
    }
    if (const eng::ObjRef* b = eng::at(*k.buttons, c, k.name)) {
        setScale(*b, kChosenScale);
        setChildActive(*b, kHighlight, true);
    }
}

// Does nothing for a kind without prices or a label. An unowned item that is missing from the
// price list leaves the label's text as it was.
void BusCustomization::showPrice(const Kind& k, int c, bool owned) {
    if (!k.prices || !k.priceLabel || !*k.priceLabel) return;
    // What is owned has no price to show.
    if (owned) {
        (*k.priceLabel)->setText("");
    } else if (const int* p = eng::at(*k.prices, c, "price list")) {
        (*k.priceLabel)->setText(std::to_string(*p));
    }
}

// The buy button and the item's lock change together: both show while the item is not owned, and
// both disappear once it is.
void BusCustomization::showOwnership(const Kind& k, int c, bool owned) {
    const int lockChild = k.buttons == &colorButtons ? kColorLock : kLock;
    const eng::ObjRef* b = eng::at(*k.buttons, c, k.name);
    if (k.buyButton) setActive(*k.buyButton, !owned);
    if (b) setChildActive(*b, lockChild, !owned);
}

// Hides all views first, so an index outside the list ends with nothing shown rather than the
// previous item.
void BusCustomization::showOnly(std::vector<eng::ObjRef>& views, int index, const char* listName) {
    for (const auto& v : views) setActive(v, false);
    if (const eng::ObjRef* v = eng::at(views, index, listName)) setActive(*v, true);
}

void BusCustomization::stopHorns() {
    for (const auto& h : Horns) {
        if (h) h->stop();
    }
}

// ---- start ----

void BusCustomization::start() {
    // The first run writes the starting colours and ownership into the preferences. Later runs go
    // the other way and bring the saved looks back onto the materials.
    if (getInt(keys::kFirstTime) != 1) {
        for (size_t b = 0; b < startcolor.size(); ++b) {
            const int n = static_cast<int>(b);
            // A bus without an entry or a body material is not painted, but its starting colour is
            // still saved below.
            if (CarStats* s = eng::at(AllCarSpec, n, "AllCarSpec"); s && s->mat) s->mat->setColor(startcolor[b]);
            eng::saveColor(keys::key(keys::kBodyColor, n), startcolor[b]);
        }
        if (!allstickers.empty()) {
            for (CarStats& s : AllCarSpec) {
                if (s.StickerMat) s.StickerMat->setMainTexture(allstickers.front());
            }
        }
        for (const auto& b : colorButtons) setScale(b, 1.f);
        if (!colorButtons.empty()) setScale(colorButtons.front(), kChosenScale);
        if (flagno == 0) {
            setActive(Buyflagbtn, false);
            if (!FlagButtons.empty()) setChildActive(FlagButtons.front(), kLock, false);
            eng::prefs().setFloat(keys::key(keys::kFlag, bus()), flagoffset);
        }
        // The items that the index fields point at when the screen starts become owned without
        // payment, so selecting them later stores them as a choice.
        setInt(keys::key(keys::kColorBuy, currentcolor), 1);
        setInt(keys::key(keys::kWheelBuy, wheeltextureno), 1);
        setInt(keys::key(keys::kSteeringBuy, steeringIndex), 1);
        setInt(keys::key(keys::kDashBoardBuy, dashboardindex), 1);
        setInt(keys::key(keys::kHornBuy, Hornindex), 1);
        setInt(keys::key(keys::kCharacterBuy, charactersindex), 1);
        // Once this is stored, later starts take the other branch and no longer overwrite the
        // saved paint with the starting colours.
        setInt(keys::kFirstTime, 1);
        setActive(buycolorbtn, false);
        setActive(buydashboardbtn, false);
        setActive(buysteeringbtn, false);
    } else {
        for (size_t b = 0; b < startcolor.size(); ++b) {
            const int n = static_cast<int>(b);
            // The length of startcolor decides how many buses are read: three entries cover buses
            // 0, 1 and 2. Each entry is replaced by the saved paint, which backfromColor later
            // puts back.
            startcolor[b] = eng::loadColor(keys::key(keys::kBodyColor, n));
            if (CarStats* s = eng::at(AllCarSpec, n, "AllCarSpec"); s && s->mat) s->mat->setColor(startcolor[b]);
        }
        // The sticker and flag chosen earlier show again after a restart, as the paint does.
        for (size_t b = 0; b < AllCarSpec.size(); ++b) {
            const int n = static_cast<int>(b);
            CarStats& s = AllCarSpec[b];
            if (s.StickerMat && !allstickers.empty()) {
                // The saved number is checked against the list, so a sticker that no longer exists
                // leaves the material's picture unchanged.
                if (const auto* t = eng::at(allstickers, getInt(keys::key(keys::kStickerTexture, n)), "allstickers")) {
                    s.StickerMat->setMainTexture(*t);
                }
            }
            if (s.Flagmat) {
                s.Flagmat->setTextureOffset("_MainTex",
                                            {eng::prefs().getFloat(keys::key(keys::kFlag, n)), kFlagOffsetY});
            }
        }
    }
}

// ---- tabs ----

void BusCustomization::ClickMenuButtons(int a) {
    // Everything is switched off before the entry for the new tab is switched on, so two tabs or
    // cameras are not left open together.
    for (const auto& m : MenuButton) setChildActive(m, 0, false);
    for (const auto& m : MenuSelection) setActive(m, false);
    for (const auto& c : Cameras) setActive(c, false);
    if (const eng::ObjRef* m = eng::at(MenuButton, a, "MenuButton")) setChildActive(*m, 0, true);
    if (const eng::ObjRef* m = eng::at(MenuSelection, a, "MenuSelection")) setActive(*m, true);
    // Kept for RewardGiven, which decides from it what a watched video buys.
    SelectionNo = a;
    stopHorns();
    if (a == kFlagTab) {
        // Shown whether or not a flag has been bought, so that the flag being tried can be seen.
        for (const auto& f : FlagObj) setActive(f, true);
    }
}

// ---- selecting ----

void BusCustomization::keepColor(const eng::Color& c) {
    // The colour goes both to the preferences and into startcolor. Without the second step
    // backfromColor would repaint the bus in its former colour on leaving.
    eng::saveColor(keys::key(keys::kBodyColor, bus()), c);
    if (eng::Color* saved = eng::at(startcolor, bus(), "startcolor")) *saved = c;
}

// Follows its own steps instead of chooseItem because colour buttons have no highlight. Choosing
// unowned colour 3 paints the bus, shows the lock, price and buy button, and saves nothing;
// backfromColor then restores the saved paint.
void BusCustomization::SelectColor(int a) {
    currentcolor = a;
    const eng::Color* c = eng::at(BusColorList, a, "BusColorList");
    CarStats* s = currentBus();
    if (c && s && s->mat) s->mat->setColor(*c);
    for (const auto& b : colorButtons) setScale(b, 1.f);
    if (const eng::ObjRef* b = eng::at(colorButtons, a, "colorButtons")) setScale(*b, kChosenScale);
    const Kind k = kind(kColorTab);
    // Colour 0 always counts as owned.
    const bool owned = a == 0 || ownedItem(k, a);
    showOwnership(k, a, owned);
    if (owned && c) keepColor(*c);
    showPrice(k, a, owned);
}

// The choice key includes the bus, so each bus remembers its own sticker even though ownership is
// common to all.
void BusCustomization::SelectSticker(int j) {
    currentsticker = j;
    CarStats* s = currentBus();
    if (const auto* t = eng::at(allstickers, j, "allstickers"); t && s && s->StickerMat) s->StickerMat->setMainTexture(*t);
    chooseItem(kStickerTab, j, keys::key(keys::kStickerTexture, bus()));
}

// The choice key has no bus number, so one steering choice holds for all buses. The dashboard,
// horn and driver work the same way.
void BusCustomization::SelectSteering(int c) {
    steeringIndex = c;
    showOnly(steeringInner, c, "steeringInner");
    chooseItem(kSteeringTab, c, keys::kSteering);
}

void BusCustomization::SelectDashBoard(int d) {
    dashboardindex = d;
    showOnly(dashboardInner, d, "dashboardInner");
    chooseItem(kDashboardTab, d, keys::kDashBoard);
}

void BusCustomization::SelectHorn(int c) {
    Hornindex = c;
    // Silences the horn tried before, so that two horns do not sound over each other.
    stopHorns();
    if (const auto* h = eng::at(Horns, c, "Horns"); h && *h) (*h)->play();
    chooseItem(kHornTab, c, keys::kHorn);
}

void BusCustomization::SelectDriver(int c) {
    charactersindex = c;
    showOnly(Characters, c, "Characters");
    chooseItem(kDriverTab, c, keys::kCharacter);
}

// Common ending of most Select methods. For horn 2 not yet bought, its button is marked, its lock,
// price and the buy button appear, and the stored choice stays at the earlier horn; once owned,
// the same call stores 2 and clears the price.
void BusCustomization::chooseItem(int tab, int c, std::string_view choiceKey) {
    const Kind k = kind(tab);
    markItem(k, c);
    const bool owned = ownedItem(k, c);
    showOwnership(k, c, owned);
    if (owned) setInt(choiceKey, c);
    showPrice(k, c, owned);
}

// Takes the texture offset, not the flag's number, and only changes the picture on the bus.
// SelectFlagorder and BuyFlag store flagoffset, so this has to be called before them for the flag
// in question.
void BusCustomization::selectFlag(float k) {
    flagoffset = k;
    if (CarStats* s = currentBus(); s && s->Flagmat) s->Flagmat->setTextureOffset("_MainTex", {k, kFlagOffsetY});
}

// The number picks the button, price and ownership, while the value stored for the bus is
// flagoffset as selectFlag left it.
void BusCustomization::SelectFlagorder(int a) {
    flagno = a;
    const Kind k = kind(kFlagTab);
    markItem(k, a);
    const std::string offsetKey = keys::key(keys::kFlag, bus());
    if (a == 0) {
        showOwnership(k, 0, true);
        eng::prefs().setFloat(offsetKey, flagoffset);
    }
    // Flag 0 shows as buyable again here until it has been bought.
    if (ownedItem(k, a)) {
        showOwnership(k, a, true);
        eng::prefs().setFloat(offsetKey, flagoffset);
    } else {
        showOwnership(k, a, false);
    }
    showPrice(k, a, ownedItem(k, a));
}

// ---- buying ----

template <class F>
void BusCustomization::buy(const Kind& k, int c, F saveChoice, std::string_view purchasedFlag) {
    // Pays for item c and runs saveChoice to store it as the current choice. With 500 coins and a
    // price of 300, 200 remain; if video is set, neither the check nor the deduction applies and
    // all 500 stay.
    const int* p = k.prices ? eng::at(*k.prices, c, "price list") : nullptr;
    if (!p) return;  // an item without a price is not for sale
    // Returning here, before anything is written, leaves the choice, ownership and coins as they
    // were when the purchase is refused.
    if (getInt(keys::kCash) < *p && !video) {
        setActive(NotEnoughCoins, true);
        return;
    }
    saveChoice();
    setInt(keys::key(k.ownedPrefix, c), 1);
    showOwnership(k, c, true);
    showPrice(k, c, true);
    if (!video) setInt(keys::kCash, getInt(keys::kCash) - *p);
    // Records that something of this kind was bought at all. The Flag and Drivers components read
    // these marks to decide whether the flag and sticker may show.
    if (!purchasedFlag.empty()) setInt(purchasedFlag, 1);
    // One video pays for one purchase; the next one costs coins again.
    video = false;
}

// Covers items whose choice is a single number. choiceKey may view a temporary string, which works
// because buy calls the lambda before returning; the lambda must not be kept for later.
void BusCustomization::buyItem(int tab, int c, std::string_view choiceKey, std::string_view purchasedFlag) {
    buy(kind(tab), c, [choiceKey, c] { setInt(choiceKey, c); }, purchasedFlag);
}

// Saves through keepColor rather than as a number, so that startcolor follows the purchase too.
void BusCustomization::BuyColor() {
    buy(kind(kColorTab), currentcolor, [this] {
        const eng::Color* c = eng::at(BusColorList, currentcolor, "BusColorList");
        if (c) keepColor(*c);
    });
}

void BusCustomization::BuySticker() {
    buyItem(kStickerTab, currentsticker, keys::key(keys::kStickerTexture, bus()), keys::kStickerPurchase);
}

void BusCustomization::BuySteering() {
    buyItem(kSteeringTab, steeringIndex, keys::kSteering);
}

void BusCustomization::BuyDashBaoard() {
    buyItem(kDashboardTab, dashboardindex, keys::kDashBoard);
}

void BusCustomization::BuyHorn() {
    buyItem(kHornTab, Hornindex, keys::kHorn);
}

// Stores two values: the offset, from which the flag's material is set up again, and the flag's
// number, from which UnlockButtons finds the button to mark.
void BusCustomization::BuyFlag() {
    buy(kind(kFlagTab), flagno, [this] {
        eng::prefs().setFloat(keys::key(keys::kFlag, bus()), flagoffset);
        setInt(keys::key(keys::kFlagButton, bus()), flagno);
    }, keys::kFlagPurchase);
}

// The number stored here is the one Drivers::start uses as its index into the driver figures.
void BusCustomization::BuyDriver() {
    buyItem(kDriverTab, charactersindex, keys::kCharacter);
}

// ---- rewarded purchase ----

void BusCustomization::WatchVideoAD() {
    if (auto* ads = AdmobAdManager::instance.get()) {
        // The callbacks may run after the screen is gone, so each holds a reference and tests it
        // before calling back.
        ads->ShowRewardedVideoAd([self = eng::Ref<BusCustomization>(this)] { if (self) self->ShowReward(); },
                                 [self = eng::Ref<BusCustomization>(this)] { if (self) self->ADFail(); }, this);
    }
}

void BusCustomization::ShowReward() {
    // Covers the screen while the reward waits; RewardGiven takes the panel down again after
    // kRewardDelay.
    if (menuManager) setActive(menuManager->LoadingPanel, true);
    invoke(&BusCustomization::RewardGiven, kRewardDelay);
}

void BusCustomization::RewardGiven() {
    if (menuManager) setActive(menuManager->LoadingPanel, false);
    // SelectionNo is read when the delay ends, not when the video began. Each case sets video
    // before calling its Buy method, because buy looks at it to skip the price.
    switch (SelectionNo) {
        case kColorTab: video = true; BuyColor(); break;
        case kStickerTab: video = true; BuySticker(); break;
        // The dashboard tab has no purchase here: the reward pays for the next purchase on any tab.
        case kDashboardTab: video = true; break;
        case kSteeringTab: video = true; BuySteering(); break;
        case kHornTab: video = true; BuyHorn(); break;
        case kFlagTab: video = true; BuyFlag(); break;
        case kDriverTab: video = true; BuyDriver(); break;
        default: break;
    }
}

void BusCustomization::ADFail() {
    if (auto* menu = MenuManagerHandler::instance.get()) menu->ADFail();
}

// ---- refreshing ----

void BusCustomization::UnlockButtons() {
    // Redraws the item buttons from the preferences, so locks and marks reflect what is stored
    // rather than what was last tried.
    const int n = bus();
    struct Refresh {
        int tab;
        std::string choiceKey;  // empty: colours, which have no highlight
    };
    // The choice keys of stickers, wheels and flags carry the bus number, so their marks differ
    // from bus to bus; steering, horn and driver share one choice. The entry -1 reaches the wheels
    // through the default case of kind.
    const Refresh order[] = {
        {kColorTab, ""},
        {kStickerTab, keys::key(keys::kStickerTexture, n)},
        {-1, keys::key(keys::kWheelTexture, n)},
        {kSteeringTab, std::string(keys::kSteering)},
        {kHornTab, std::string(keys::kHorn)},
        {kFlagTab, keys::key(keys::kFlagButton, n)},
        {kDriverTab, std::string(keys::kCharacter)},
    };
    for (const Refresh& r : order) {
        const Kind k = kind(r.tab);
        const bool colours = r.tab == kColorTab;
        for (size_t c = 0; c < k.buttons->size(); ++c) {
            const eng::ObjRef& b = (*k.buttons)[c];
            // A lock shows while the stored ownership value is 0. The child differs by kind, since
            // colour buttons keep their lock at child 0.
            setChildActive(b, colours ? kColorLock : kLock, getInt(keys::key(k.ownedPrefix, static_cast<int>(c))) == 0);
            if (!colours) {
                setScale(b, 1.f);
                setChildActive(b, kHighlight, false);
            }
        }
        // Colours have no highlight; a kind the scene offers no buttons for has nothing to mark.
        if (colours || k.buttons->empty()) continue;
        // Marks the saved choice, so a button that was only tried loses its mark here.
        if (const eng::ObjRef* b = eng::at(*k.buttons, getInt(r.choiceKey), k.name)) {
            setScale(*b, kChosenScale);
            setChildActive(*b, kHighlight, true);
        }
    }
    // Each call also asks for an interstitial advertisement, so calling this more often for a mere
    // redraw would request more of them.
    if (auto* ads = AdmobAdManager::instance.get()) ads->ShowAdmobInterstitialAd();
}

// ---- close-ups ----

void BusCustomization::cameraOf(std::vector<eng::ObjRef>& cameras, const char* listName, const char* state) {
    // A bus without a close-up camera is skipped. The camera is switched on before its animation
    // is started, and one without an animator simply shows its view.
    const eng::ObjRef* cam = eng::at(cameras, bus(), listName);
    if (!cam || !*cam) return;
    (*cam)->setActive(true);
    if (auto* a = (*cam)->getComponent<eng::Animator>()) a->play(state);
}

void BusCustomization::SelectFlagAndStartAnimation() { cameraOf(flagcameras, "flagcameras", "FlagCam"); }

// The bus stays visible while the camera moves in; BusMOff replaces it with the dashboard panel
// 1.6 seconds later.
void BusCustomization::SelectDasboardAndStartAnimation() {
    cameraOf(dashBoardCameras, "dashBoardCameras", "DashCam");
    invoke(&BusCustomization::BusMOff, kCloseUpDelay);
}

// Uses the same camera and animation as the dashboard close-up and differs only in the panel that
// BusMSOff opens at the end.
void BusCustomization::SelectSteeringdAndStartAnimation() {
    cameraOf(dashBoardCameras, "dashBoardCameras", "DashCam");
    invoke(&BusCustomization::BusMSOff, kCloseUpDelay);
}

void BusCustomization::BusMOff() {
    // The bus is looked up when the delay ends, as is dashboardindex, so the view that opens is
    // the dashboard selected at that time.
    if (const eng::ObjRef* m = eng::at(busModel, bus(), "busModel")) setActive(*m, false);
    setActive(dashboardPanel, true);
    if (const eng::ObjRef* v = eng::at(dashboardInner, dashboardindex, "dashboardInner")) setActive(*v, true);
}

// Counterpart of BusMOff for the steering wheel: hides the bus model and opens the steering panel
// with the wheel at steeringIndex.
void BusCustomization::BusMSOff() {
    if (const eng::ObjRef* m = eng::at(busModel, bus(), "busModel")) setActive(*m, false);
    setActive(sterringPanel, true);
    if (const eng::ObjRef* v = eng::at(steeringInner, steeringIndex, "steeringInner")) setActive(*v, true);
}

// Leaves the close-ups and puts back the stored paint and flag offset. If unowned colour 3 was
// being tried over saved colour 1, startcolor still holds colour 1 and the bus returns to it.
void BusCustomization::backfromColor() {
    const int n = bus();
    if (CarStats* s = currentBus()) {
        if (const eng::Color* saved = eng::at(startcolor, n, "startcolor"); saved && s->mat) s->mat->setColor(*saved);
        if (s->Flagmat) {
            s->Flagmat->setTextureOffset("_MainTex", {eng::prefs().getFloat(keys::key(keys::kFlag, n)), kFlagOffsetY});
        }
    }
    for (const auto& c : Cameras) setActive(c, false);
    stopHorns();
    for (const auto& c : flagcameras) setActive(c, false);
    for (const auto& c : dashBoardCameras) setActive(c, false);
    // Undoes the hiding done by BusMOff and BusMSOff, so the bus is visible again outside the
    // close-ups.
    if (const eng::ObjRef* m = eng::at(busModel, n, "busModel")) setActive(*m, true);
    setActive(dashboardPanel, false);
    if (!dashboardInner.empty()) setActive(dashboardInner.front(), false);
    setActive(sterringPanel, false);
    if (const eng::ObjRef* v = eng::at(steeringInner, steeringIndex, "steeringInner")) setActive(*v, false);
}

// Only swaps the two panels; stopping horns, closing cameras and restoring looks is the work of
// backfromColor.
void BusCustomization::Selected() {
    setActive(CustomizationPanel, false);
    setActive(BusSelectionPanel, true);
}

void BusCustomization::bind(eng::ClassBuilder<BusCustomization>& b) {
    using C = BusCustomization;
    // The quoted names are what scenes use to reach these members, so spellings such as
    // "BuyDashBaoard" must stay even if the C++ name changes. menuManager is bound as
    // "MenuManagerHandler", and steeringIndex and charactersindex go through accessor methods
    // instead of being plain fields.
    b.field("BusColorList", &C::BusColorList)
        .field("startcolor", &C::startcolor)
        .field("allstickers", &C::allstickers)
        .field("AllCarSpec", &C::AllCarSpec)
        .field("MenuButton", &C::MenuButton)
        .field("MenuSelection", &C::MenuSelection)
        .field("Cameras", &C::Cameras)
        .field("Horns", &C::Horns)
        .field("FlagObj", &C::FlagObj)
        .field("Characters", &C::Characters)
        .field("flagcameras", &C::flagcameras)
        .field("dashBoardCameras", &C::dashBoardCameras)
        .field("busModel", &C::busModel)
        .field("dashboardPanel", &C::dashboardPanel)
        .field("dashboardInner", &C::dashboardInner)
        .field("sterringPanel", &C::sterringPanel)
        .field("steeringInner", &C::steeringInner)
        .field("NotEnoughCoins", &C::NotEnoughCoins)
        .field("CustomizationPanel", &C::CustomizationPanel)
        .field("BusSelectionPanel", &C::BusSelectionPanel)
        .field("MenuManagerHandler", &C::menuManager)
        .field("colorButtons", &C::colorButtons)
        .field("StickerButtons", &C::StickerButtons)
        .field("SteeringButtons", &C::SteeringButtons)
        .field("dashboardButton", &C::dashboardButton)
        .field("HornButtons", &C::HornButtons)
        .field("FlagButtons", &C::FlagButtons)
        .field("DriverButtons", &C::DriverButtons)
        .field("WheelButtons", &C::WheelButtons)
        .field("ColorPrice", &C::ColorPrice)
        .field("StickerPrice", &C::StickerPrice)
        .field("SteeringPrice", &C::SteeringPrice)
        .field("dashboardPrice", &C::dashboardPrice)
        .field("HornPrice", &C::HornPrice)
        .field("FlagPrice", &C::FlagPrice)
        .field("DriverPrice", &C::DriverPrice)
        .field("Colorprice", &C::Colorprice)
        .field("stickerpricetxt", &C::stickerpricetxt)
        .field("Steeringpricetxt", &C::Steeringpricetxt)
        .field("dashboardpricetxt", &C::dashboardpricetxt)
        .field("Hornpricetxt", &C::Hornpricetxt)
        .field("Flagpricetxt", &C::Flagpricetxt)
        .field("Driverpricetxt", &C::Driverpricetxt)
        .field("buycolorbtn", &C::buycolorbtn)
        .field("buystickerbtn", &C::buystickerbtn)
        .field("buysteeringbtn", &C::buysteeringbtn)
        .field("buydashboardbtn", &C::buydashboardbtn)
        .field("buyhornbtn", &C::buyhornbtn)
        .field("Buyflagbtn", &C::Buyflagbtn)
        .field("Buycharacterbtn", &C::Buycharacterbtn)
        .field("SelectionNo", &C::SelectionNo)
        .field("currentcolor", &C::currentcolor)
        .field("currentsticker", &C::currentsticker)
        .field("dashboardindex", &C::dashboardindex)
        .field("Hornindex", &C::Hornindex)
        .field("flagno", &C::flagno)
        .field("flagoffset", &C::flagoffset)
        .field("wheeltextureno", &C::wheeltextureno)
        .field("video", &C::video)
        .property("steeringIndex", &C::steering, &C::setSteering)
        .property("charactersindex", &C::character, &C::setCharacter)
        .op("ClickMenuButtons", &C::ClickMenuButtons)
        .op("SelectColor", &C::SelectColor)
        .op("SelectSticker", &C::SelectSticker)
        .op("SelectSteering", &C::SelectSteering)
        .op("SelectDashBoard", &C::SelectDashBoard)
        .op("SelectHorn", &C::SelectHorn)
        .op("SelectFlagorder", &C::SelectFlagorder)
        .op("SelectDriver", &C::SelectDriver)
        .op("selectFlag", &C::selectFlag)
        .op("BuyColor", &C::BuyColor)
        .op("BuySticker", &C::BuySticker)
        .op("BuySteering", &C::BuySteering)
        .op("BuyDashBaoard", &C::BuyDashBaoard)
        .op("BuyHorn", &C::BuyHorn)
        .op("BuyFlag", &C::BuyFlag)
        .op("BuyDriver", &C::BuyDriver)
        .op("WatchVideoAD", &C::WatchVideoAD)
        .op("ShowReward", &C::ShowReward)
        .op("RewardGiven", &C::RewardGiven)
        .op("ADFail", &C::ADFail)
        .op("UnlockButtons", &C::UnlockButtons)
        .op("SelectFlagAndStartAnimation", &C::SelectFlagAndStartAnimation)
        .op("SelectDasboardAndStartAnimation", &C::SelectDasboardAndStartAnimation)
        .op("SelectSteeringdAndStartAnimation", &C::SelectSteeringdAndStartAnimation)
        .op("BusMOff", &C::BusMOff)
        .op("BusMSOff", &C::BusMSOff)
        .op("backfromColor", &C::backfromColor)
        .op("Selected", &C::Selected);
}

ENG_REGISTER(BusCustomization)
