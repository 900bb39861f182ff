// The customization screen: body colour, sticker, steering wheel, dashboard,
// horn, flag and driver of the bus chosen in the garage. An item is previewed
// when tapped, kept for free when owned, bought with cash or one rewarded ad;
// colours, stickers and flags change the bus's shared materials, the other
// choices are saved for the gameplay scenes.
#pragma once

#include "frontend/menu_manager_handler.h"
#include "platform/media/audio.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/ui/ui.h"
#include "state/handover.h"

#include <memory>
#include <string_view>
#include <vector>

class BusCustomization : public eng::Component {
    ENG_COMPONENT(BusCustomization)
public:
    // The materials of one bus that the screen changes.
    struct CarStats {
        static constexpr const char* kRecordName = "BusCustomization.CarStats";
        std::shared_ptr<eng::Material> mat;         // body
        std::shared_ptr<eng::Material> Flagmat;     // flag
        std::shared_ptr<eng::Material> StickerMat;  // sticker
        static void bind(eng::RecordBuilder<CarStats>& b);
    };

    // Highlighted steering wheel and driver; they live for the whole run.
    static inline int& steeringIndex = handover::steeringIndex;
    static inline int& charactersindex = handover::charactersindex;

    // ---- scene data ----
    std::vector<eng::Color> BusColorList;   // colour item c is element c
    std::vector<eng::Color> startcolor;     // each bus's saved body colour (the scene gives the start colours)
    std::vector<std::shared_ptr<eng::Texture>> allstickers;  // sticker item c is element c
    std::vector<CarStats> AllCarSpec;       // per bus
    std::vector<eng::ObjRef> MenuButton;    // tab buttons, child 0 the tab highlight
    std::vector<eng::ObjRef> MenuSelection; // each tab's item list
    std::vector<eng::ObjRef> Cameras;       // one preview camera per tab
    std::vector<eng::Ref<eng::AudioSource>> Horns;  // horn item c is element c
    std::vector<eng::ObjRef> FlagObj;       // flag objects of the showroom buses
    std::vector<eng::ObjRef> Characters;    // driver models of the showroom
    std::vector<eng::ObjRef> flagcameras, dashBoardCameras, busModel;  // per bus
    eng::ObjRef dashboardPanel;
    std::vector<eng::ObjRef> dashboardInner;  // per dashboard item
    eng::ObjRef sterringPanel;
    std::vector<eng::ObjRef> steeringInner;   // per steering-wheel item
    eng::ObjRef NotEnoughCoins;
    eng::ObjRef CustomizationPanel, BusSelectionPanel;
    eng::Ref<MenuManagerHandler> menuManager;  // the scene's "MenuManagerHandler": for its LoadingPanel

    // Item buttons per kind: colour buttons carry the lock mark as child 0, the others the highlight as child 0
    // and the lock mark as child 2.
    std::vector<eng::ObjRef> colorButtons, StickerButtons, SteeringButtons, dashboardButton, HornButtons,
        FlagButtons, DriverButtons, WheelButtons;
    std::vector<int> ColorPrice, StickerPrice, SteeringPrice, dashboardPrice, HornPrice, FlagPrice, DriverPrice;
    eng::Ref<eng::Text> Colorprice, stickerpricetxt, Steeringpricetxt, dashboardpricetxt, Hornpricetxt, Flagpricetxt,
        Driverpricetxt;
    eng::ObjRef buycolorbtn, buystickerbtn, buysteeringbtn, buydashboardbtn, buyhornbtn, Buyflagbtn, Buycharacterbtn;

    // ---- state ----
    int SelectionNo = 0;  // the open tab: 0 colour, 1 sticker, 2 dashboard, 3 steering wheel, 4 horn, 5 flag, 6 driver
    int currentcolor = 0;
    int currentsticker = 0;
    int dashboardindex = 0;
    int Hornindex = 0;
    int flagno = 0;
    float flagoffset = 0.f;  // horizontal texture offset that shows the current flag
    int wheeltextureno = 0;
    bool video = false;      // the next purchase is paid by an earned ad reward

    // ---- operations (the screen's buttons) ----
    void ClickMenuButtons(int a);
    void SelectColor(int a);
    void SelectSticker(int j);
    void SelectSteering(int c);
    void SelectDashBoard(int d);
    void SelectHorn(int c);
    void SelectFlagorder(int a);
    void SelectDriver(int c);
    void selectFlag(float k);
    void BuyColor();
    void BuySticker();
    void BuySteering();
    void BuyDashBaoard();
    void BuyHorn();
    void BuyFlag();
    void BuyDriver();
    // Buys the open tab's current item with a rewarded ad.
    void WatchVideoAD();
    // The reward: the loading panel, then RewardGiven 2 seconds later.
    void ShowReward();
    void RewardGiven();
    void ADFail();
    void UnlockButtons();
    void SelectFlagAndStartAnimation();
    void SelectDasboardAndStartAnimation();
    void SelectSteeringdAndStartAnimation();
    // Close-ups (delayed calls of the two above).
    void BusMOff();
    void BusMSOff();
    void backfromColor();
    void Selected();

    void start() override;

    static void bind(eng::ClassBuilder<BusCustomization>& b);

    // The flag texture's vertical offset.
    static constexpr float kFlagOffsetY = -0.27f;

private:
    // One item kind's buttons, owned keys, prices and buy button.
    struct Kind {
        std::vector<eng::ObjRef>* buttons;
        std::string_view ownedPrefix;
        std::vector<int>* prices;
        eng::Ref<eng::Text>* priceLabel;
        eng::ObjRef* buyButton;
        const char* name;
    };
    Kind kind(int tab);
    bool ownedItem(const Kind& k, int c) const;
    // Scales the kind's buttons to 1 with the highlight hidden, the item's to 1.1 with it shown.
    void markItem(const Kind& k, int c);
    // Buy button and lock mark hidden when owned (then `saveChoice` runs), shown otherwise; the price label.
    void showOwnership(const Kind& k, int c, bool owned);
    void showPrice(const Kind& k, int c, bool owned);
    // The shared steps of every purchase; `saveChoice` writes the kind's saved choice.
    template <class F>
    void buy(const Kind& k, int c, F saveChoice, std::string_view purchasedFlag = {});
    // Selecting item `c` of a tab: marks it, shows whether it is owned and its price; an owned item becomes the
    // saved choice under `choiceKey`.
    void chooseItem(int tab, int c, std::string_view choiceKey);
    // Buying item `c` of a tab, which then becomes the saved choice under `choiceKey`.
    void buyItem(int tab, int c, std::string_view choiceKey, std::string_view purchasedFlag = {});
    CarStats* currentBus();
    // Saves the paint as the current bus's colour, the one it shows again after leaving the tab.
    void keepColor(const eng::Color& c);
    // The two statics as fields of the component, for scene checks.
    int steering() const { return steeringIndex; }
    void setSteering(int c) { steeringIndex = c; }
    int character() const { return charactersindex; }
    void setCharacter(int c) { charactersindex = c; }
    void showOnly(std::vector<eng::ObjRef>& views, int index, const char* listName);
    void stopHorns();
    void cameraOf(std::vector<eng::ObjRef>& cameras, const char* listName, const char* state);
};
