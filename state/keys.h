// Every key of the saved game, defined once. Composed keys are a prefix
// followed by the decimal index, with no separator: key(kOwnedBus, 3) is "G3".
#pragma once

#include <string>
#include <string_view>

namespace keys {

// Money and mission progress.
inline constexpr std::string_view kCash = "cash";
inline constexpr std::string_view kCityLevel = "CityLevel";
inline constexpr std::string_view kOffroadLevel = "OffroadLevel";
inline constexpr std::string_view kParkingLevel = "ParkingLevel";
inline constexpr std::string_view kFlyLevel = "FlyLevel";
inline constexpr std::string_view kParkingLot = "ParkingLot";
inline constexpr std::string_view kEndlessStage = "EndlessStage";
inline constexpr std::string_view kLogin = "Login";
inline constexpr std::string_view kClaimed = "Claimed";  // + mission slot
inline constexpr std::string_view kViewedAds = "ViewedAds";

// Buses.
inline constexpr std::string_view kOwnedBus = "G";            // + bus 1..11
inline constexpr std::string_view kUnlockBus = "UnlockBus";   // + bus
inline constexpr std::string_view kUnlockAllCars = "UnlockAllCars";
inline constexpr std::string_view kAllTrucks = "AllTrucks";
inline constexpr std::string_view kCarCounter = "CarCounter";
inline constexpr std::string_view kMarrier = "Marrier";

// Customization (+ bus index or item index).
inline constexpr std::string_view kBodyColor = "BodyColor";
inline constexpr std::string_view kColorBuy = "ColorBuy";
inline constexpr std::string_view kStickerBuy = "StickerBuy";
inline constexpr std::string_view kWheelBuy = "WheelBuy";
inline constexpr std::string_view kSteeringBuy = "SteeringBuy";
inline constexpr std::string_view kDashBoardBuy = "dashBoardBuy";
inline constexpr std::string_view kHornBuy = "HornBuy";
inline constexpr std::string_view kFlagBuy = "FlagBuy";
inline constexpr std::string_view kCharacterBuy = "CharacterBuy";
inline constexpr std::string_view kStickerTexture = "StickerTexture";
inline constexpr std::string_view kWheelTexture = "WheelTexture";
inline constexpr std::string_view kFlagButton = "Flagbtn";
inline constexpr std::string_view kFlag = "Flag";
inline constexpr std::string_view kSteering = "Steering";
inline constexpr std::string_view kDashBoard = "dashBoard";
inline constexpr std::string_view kHorn = "Horn";
inline constexpr std::string_view kCharacter = "Character";
inline constexpr std::string_view kStickerPurchase = "StickerPurchase";
inline constexpr std::string_view kFlagPurchase = "FlagPurchase";
inline constexpr std::string_view kFirstTime = "FirstTime";

// Settings, first-run flags and profile.
inline constexpr std::string_view kSettingsCheckFirstTime = "SettingsCheckFirstTime";
inline constexpr std::string_view kMobileController = "MobileController";
inline constexpr std::string_view kQuality = "Quality";
inline constexpr std::string_view kFirstTimeSlider = "firsttimeslider";
inline constexpr std::string_view kVolume = "volume";
inline constexpr std::string_view kMusic = "music";
inline constexpr std::string_view kVolumeSet = "volumeSet";
inline constexpr std::string_view kMusicSet = "musicSet";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kGameOpenFirstTime = "GameOpenFirstTime";
inline constexpr std::string_view kProfileOpenFristTime = "ProfileOpenFristTime";
inline constexpr std::string_view kDriverName = "DriverName";
inline constexpr std::string_view kDriverAge = "DriverAge";
inline constexpr std::string_view kPlayerImage = "PlayerImage";
inline constexpr std::string_view kLogoImage = "LogoImage";
inline constexpr std::string_view kRateUs = "rateUs";

// Chase mode and slalom.
inline constexpr std::string_view kHighScore = "HighScore";
inline constexpr std::string_view kMusicState = "musicState";
inline constexpr std::string_view kSfxState = "sfxState";
inline constexpr std::string_view kNpa = "npa";

// A prefix followed by the decimal index: key("G", 3) is "G3".
std::string key(std::string_view prefix, int index);
// "UnlockedLevels/Level{0}" for a slalom level.
std::string unlockedLevel(int level);
// The level key of a mode name ("CityMode" -> "CityLevel"); empty for modes without one.
std::string_view levelKeyOf(std::string_view modeName);

}  // namespace keys
