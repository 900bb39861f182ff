// The chase menus as a small scene: every screen on its own canvas, the menu
// manager with the back key, and the buttons the screens bind.
#pragma once

#include <string>

namespace test {

// Builds the menu scene as JSON text from small helpers for menus, buttons and labels, joined into
// one list that a test pastes among its scene objects. A menu's name is also written as its type,
// so it has to be a valid type name, and the paths in its fields must match the names of the
// children passed along with it. Extra fields are given without a leading comma, because the
// helper adds one when there are any.
inline std::string menuObject(const std::string& name, const std::string& type, const std::string& fields,
                              const std::string& children) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas"}, {"type": ")" + type +
           R"(", "_type": ")" + name + "\"" + (fields.empty() ? "" : ", " + fields) + R"(}], "children": [)" +
           children + "]}";
}

inline std::string buttonObject(const std::string& name) {
    // The Image is also where the main menu's switches show their on and off sprites.
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]})";
}

inline std::string textObject(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
}

// Menus named after their types, so that a path names the screen: "Main/Play", "ReviveMenu/Skip".
inline std::string chaseMenus() {
    // Each menu adds its own trailing comma and the manager at the end adds none, so the result
    // can be followed by more objects that start with a comma.
    std::string s;
    s += menuObject("Main", "MainMenu",
                    R"("_playButton": "Main/Play", "_musicButton": "Main/Music", "_sfxButton": "Main/Sfx",
                       "_musicTrue": "music_on", "_musicFalse": "music_off", "_sfxTrue": "sfx_on", "_sfxFalse": "sfx_off")",
                    buttonObject("Play") + "," + buttonObject("Music") + "," + buttonObject("Sfx")) + ",";
    s += menuObject("Credit", "CreditMenu",
                    R"("_backButton": "Credit/Back", "_devText": "Credit/Dev", "_data": {"_devText": "Us"})",
                    buttonObject("Back") + "," + textObject("Dev")) + ",";
    s += menuObject("Exit", "ExitMenu", R"("_yesButton": "Exit/Yes", "_noButton": "Exit/No")",
                    buttonObject("Yes") + "," + buttonObject("No")) + ",";
    s += menuObject("Gameplay", "GameplayMenu", R"("_scoreText": "Gameplay/Score")", textObject("Score")) + ",";
    s += menuObject("EndScreen", "EndScreen", R"("_scoreText": "EndScreen/Score", "_bestText": "EndScreen/Best")",
                    textObject("Score") + "," + textObject("Best")) + ",";
    s += menuObject("Gameover", "GameoverMenu", R"("_restartButton": "Gameover/Restart", "_homeButton": "Gameover/Home")",
                    buttonObject("Restart") + "," + buttonObject("Home")) + ",";
    // Kept apart so that the Timer can be inserted into its component list. The insertion looks
    // for the first `], "children"`, which closes the root's components; the children come later
    // and have no such key. A change to the spacing in menuObject would break that search.
    std::string revive = menuObject("ReviveMenu", "ReviveMenu",
                                    R"("_continueButton": "ReviveMenu/Continue", "_skipButton": "ReviveMenu/Skip",
                                       "_timerText": "ReviveMenu/Count", "_timerFill": "ReviveMenu/Ring")",
                                    buttonObject("Continue") + "," + buttonObject("Skip") + "," + textObject("Count") +
                                        R"(, {"name": "Ring", "components": [{"type": "Image", "imageType": "filled"}]})");
    // The countdown sits beside the revive menu.
    revive.insert(revive.find("], \"children\""), R"(, {"type": "Timer", "_duration": 5})");
    s += revive + ",";
    // The manager refers to the menus by object name, so a menu added above must also be listed
    // here to be registered at the start.
    s += R"({"name": "MenuManager", "components": [{"type": "MenuManager", "_menus":
             ["Main", "Credit", "Exit", "Gameplay", "EndScreen", "Gameover", "ReviveMenu"]}, {"type": "MenuInput"}]})";
    return s;
}

}  // namespace test
