// The passengers' side of the level controller: the boarding count, the
// conversations in the bus and the angry lines after a hit.
#include "mission/game_manager.h"

#include "platform/core/list.h"
#include "platform/core/random.h"

#include <array>

namespace {

// When the conversations of a ride begin, in seconds after the bus leaves the stop.
constexpr std::array<float, 5> kConversationStarts{5.f, 25.f, 50.f, 75.f, 100.f};
constexpr float kLineSeconds = 6.f;
constexpr float kAngryLineSeconds = 6.1f;

void show(const eng::Ref<eng::Text>& t, bool on) {
    if (t) t->object().setActive(on);
}

void say(const eng::Ref<eng::Text>& bubble, const std::string* line) {
    if (!bubble || !line) return;
    bubble->setText(*line);
    bubble->object().setActive(true);
}

}  // namespace

void GameManager::PassengerTalkInBus() {
    for (float at : kConversationStarts) invoke(&GameManager::PassengerTalking, at);
}

void GameManager::PassengerTalking() { startRoutine(Conversation(), "Conversation"); }

// Several conversations may overlap; they share `talk` and the bubble, and the last writer wins.
eng::Routine GameManager::Conversation() {
    talk = eng::random::range(0, 7);
    co_await eng::WaitSeconds{1.f};
    say(HitSpeak, eng::at(PassengerTalk, talk, "PassengerTalk"));
    co_await eng::WaitSeconds{kLineSeconds};
    show(HitSpeak, false);
    co_await eng::WaitSeconds{3.f};
    say(HitSpeak, eng::at(Talk, talk, "Talk"));
    co_await eng::WaitSeconds{kLineSeconds};
    show(HitSpeak, false);
}

void GameManager::PassengerAngryTexts() {
    say(HitSpeak, eng::at(SpeakText, eng::random::range(0, 5), "SpeakText"));
    invoke(&GameManager::HideText, kAngryLineSeconds);
}

void GameManager::HideText() { show(HitSpeak, false); }

void GameManager::PassengerBoarding() { startRoutine(PassengerONBaord(), "PassengerONBaord"); }

// The badge counts to 4 whatever the number of figures: it is a show, not a tally.
eng::Routine GameManager::PassengerONBaord() {
    eng::Text* badgeText = nullptr;
    if (PassengerOnboardImg && PassengerOnboardImg->childCount() > 0) {
        badgeText = PassengerOnboardImg->child(0)->getComponent<eng::Text>();
    }
    const eng::Ref<eng::Text> badge(badgeText);
    auto step = [&](const char* badgeLine, const char* count) {
        if (PassengerOnboardImg) PassengerOnboardImg->setActive(true);
        if (badgeLine && badge) badge->setText(badgeLine);
        if (PassengerText) PassengerText->setText(count);
    };
    co_await eng::WaitSeconds{1.f};
    step(nullptr, "1");
    co_await eng::WaitSeconds{0.3f};
    co_await eng::WaitSeconds{0.3f};
    step("40+", "2");
    co_await eng::WaitSeconds{0.3f};
    co_await eng::WaitSeconds{0.3f};
    step("60+", "3");
    co_await eng::WaitSeconds{0.3f};
    co_await eng::WaitSeconds{0.3f};
    step("80+", "4");
    co_await eng::WaitSeconds{0.3f};
    if (PassengerOnboardImg) PassengerOnboardImg->setActive(false);
    co_await eng::WaitSeconds{1.f};
}
