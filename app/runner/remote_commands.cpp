// The runner's commands for the remote configuration server, the ads SDK's consent form and the on-screen
// keyboard: what a script needs to play the services that answer from outside the game.
#include "app/runner/runner.h"
#include "platform/media/screen_keyboard.h"
#include "platform/system/ads_consent.h"
#include "platform/system/remote_config.h"

#include <cmath>

namespace runner {
namespace {

// Stands in for the configuration server: every request is answered with `body`.
void serverAnswers(std::string body) {
    // This is a reference to the settings the game itself reads, so what a command writes here
    // outlives the command and holds until a later line changes it.
    eng::remote::Settings& s = eng::remote::settings();
    // The scene's address stays when it has one; without one the stand-in still needs an address to be asked.
    if (s.url.empty()) s.url = "http://remote-config.invalid/busgame.json";
    // Clears the flag an earlier `remote offline` left set, so one script can go from no
    // connection back to an answering server.
    s.offline = false;
    // The lambda owns the text, because a request may come long after the command and its tokens
    // are gone. The three arguments are ignored, so the answer is the same whatever is asked.
    s.transport = [body = std::move(body)](const std::string&, double, std::size_t) {
        eng::remote::HttpAnswer a;
        a.connected = true;
        a.status = 200;
        // Copied, not moved: the same transport may be asked again and has to give the same text.
        a.body = body;
        return a;
    };
}

// Accepts a number without a fraction: "3" and "3.0" both give 3, while "2.5" is refused and
// leaves `out` alone. The size is tested before the cast, so the value also fits where long has 32
// bits.
bool wholeNumber(const Token& t, long& out) {
    double d = 0;
    if (!Runner::parseNumber(t.text, d) || std::floor(d) != d || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<long>(d);
    return true;
}

// Each name is registered twice. The trailing `true` puts the second entry in the table of checks,
// so `remote` acts on the game while `expect remote` only looks at it.
void registerRemoteCommands() {
    addCommand("remote",
               {[](const std::vector<Token>& a, std::string& err) {
                    const char* usage = "usage: remote mode N, remote answer \"TEXT\", or remote offline";
                    long n = 0;
                    // Validation covers the whole script before its first line runs, which is why
                    // the run step below may index a[0] and a[1] without testing the count.
                    if (a.size() == 2 && a[0].text == "mode") {
                        if (!wholeNumber(a[1], n)) err = usage;
                    } else if (a.size() == 2 && a[0].text == "answer") {
                        // The quotes keep a text with spaces together as one token.
                        if (!a[1].quoted) err = usage;
                    } else if (!(a.size() == 1 && a[0].text == "offline")) {
                        err = usage;
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string&) {
                    if (a[0].text == "offline") {
                        eng::remote::settings().offline = true;
                    } else if (a[0].text == "mode") {
                        long n = 0;
                        // The result can be ignored, since the validator has already accepted this
                        // same token.
                        wholeNumber(a[1], n);
                        // `remote mode 2` makes the body {"mode": 2}. The number is written from
                        // `n`, not from the token, so "2.0" sends the same body.
                        serverAnswers("{\"mode\": " + std::to_string(n) + "}");
                    } else {
                        // The tokenizer has already resolved the backslashes: "{\"mode\": 1}" in
                        // the script is sent as {"mode": 1}.
                        serverAnswers(a[1].text);
                    }
                    return true;
                },
                "mode N | answer \"TEXT\" | offline",
                "the remote configuration server answers {\"mode\": N} or that text; or there is no connection"});
    addCommand("remote",
               {[](const std::vector<Token>& a, std::string& err) {
                    if (a.size() != 2 || a[0].text != "origin" ||
                        (a[1].text != "fetched" && a[1].text != "cached" && a[1].text != "defaults" &&
                         a[1].text != "none")) {
                        err = "usage: expect remote origin fetched|cached|defaults|none";
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    const auto origin = eng::remote::lastOrigin();
                    // The origin may be absent, so it is tested before it is dereferenced; absence
                    // reads as "none", which a script can expect like the other words.
                    got = origin ? eng::remote::originName(*origin) : "none";
                    return got == a[1].text;
                },
                "origin fetched|cached|defaults|none",
                "where the last completed remote-configuration fetch took its values from"},
               true);

    addCommand("consent",
               {[](const std::vector<Token>& a, std::string& err) {
                    const char* usage = "usage: consent required|not-required|accept|decline, or consent fail \"MESSAGE\"";
                    if (a.size() == 2 && a[0].text == "fail") {
                        if (!a[1].quoted) err = usage;
                    } else if (a.size() != 1 || (a[0].text != "required" && a[0].text != "not-required" &&
                                                 a[0].text != "accept" && a[0].text != "decline")) {
                        err = usage;
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string& err) {
                    auto& s = eng::ads::consent::settings();
                    if (a[0].text == "required" || a[0].text == "not-required") {
                        s.required = a[0].text == "required";
                    } else if (a[0].text == "fail") {
                        // Stores the message and starts nothing; the other words of this command
                        // leave it in place.
                        s.updateError = a[1].text;
                    } else {
                        // Answering succeeds only when there is a form to answer, so a script that
                        // accepts too early fails on this line and not somewhere later.
                        const bool answered =
                            a[0].text == "accept" ? eng::ads::consent::acceptForm() : eng::ads::consent::declineForm();
                        if (!answered) {
                            err = "no consent form is shown";
                            return false;
                        }
                    }
                    return true;
                },
                "required|not-required|accept|decline | fail \"MESSAGE\"",
                "the region needs ad consent (or not); the player answers the consent form; consent updates fail"});
    addCommand("consent",
               {[](const std::vector<Token>& a, std::string& err) {
                    if (a.size() != 1 || (a[0].text != "shown" && a[0].text != "hidden" && a[0].text != "obtained" &&
                                          a[0].text != "required" && a[0].text != "not-required")) {
                        err = "usage: expect consent shown|hidden|obtained|required|not-required";
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    // The five words ask two questions: the first two look at the form, the other
                    // three at the consent status. `got` receives the real state, which is printed
                    // when the check fails.
                    if (a[0].text == "shown" || a[0].text == "hidden") {
                        got = eng::ads::consent::formShowing() ? "shown" : "hidden";
                    } else {
                        got = eng::ads::consent::statusName(eng::ads::consent::consentStatus());
                    }
                    return got == a[0].text;
                },
                "shown|hidden|obtained|required|not-required",
                "the consent form is on screen (or not); the consent status"},
               true);

    addCommand("keyboard",
               {[](const std::vector<Token>& a, std::string& err) {
                    const bool typed = a.size() == 2 && a[0].text == "type" && a[1].quoted;
                    const bool closed = a.size() == 1 && (a[0].text == "done" || a[0].text == "cancel");
                    if (!typed && !closed) err = "usage: keyboard type \"TEXT\", keyboard done or keyboard cancel";
                },
                [](Runner&, const std::vector<Token>& a, std::string& err) {
                    // Looked up when the line runs, because the keyboard opens and closes while
                    // the script plays.
                    auto k = eng::ScreenKeyboard::current();
                    if (!k) {
                        err = "no on-screen keyboard is open";
                        return false;
                    }
                    // The last branch can stand for `cancel` because the validator lets through no
                    // fourth word.
                    if (a[0].text == "type") k->type(a[1].text);
                    else if (a[0].text == "done") k->done();
                    else k->cancel();
                    return true;
                },
                "type \"TEXT\" | done | cancel",
                "the player types on the open on-screen keyboard, or closes it"});
    addCommand("keyboard",
               {[](const std::vector<Token>& a, std::string& err) {
                    if (a.size() != 1 || (a[0].text != "open" && a[0].text != "closed")) {
                        err = "usage: expect keyboard open|closed";
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    got = eng::ScreenKeyboard::current() ? "open" : "closed";
                    return got == a[0].text;
                },
                "open|closed",
                "an on-screen keyboard is open"},
               true);
}

// Initialising this constant does the registration, so no other code has to call it by name.
const bool kRegistered = (registerRemoteCommands(), true);

}  // namespace
}  // namespace runner
