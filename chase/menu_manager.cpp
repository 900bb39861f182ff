/*
 * Keeps the chase menus in a table by type and the open ones on a stack whose back is the top. At
 * start the menus are registered and hidden, then the main one is opened; from then on opening
 * pushes, closing pops, and _currentMenu follows the top. The table must be filled before OpenMenu
 * can find anything. MenuInput polls the Escape key each update and drives the same stack.
 */
#include "chase/menu_manager.h"

#include "platform/media/input.h"
#include "platform/core/log.h"

#include <string>

namespace chase {

ENG_REGISTER(MenuManager)
ENG_REGISTER(MenuInput)

void MenuManager::start() {
    RegisterAllMenus();
    OpenMenu(MenuType::Main);
}

void MenuManager::RegisterAllMenus() {
    for (const auto& m : _menus) {
        Menu* menu = m.get();
        if (!menu) continue;
        RegisterMenu(menu);
        // Runs even for a menu RegisterMenu has just refused, so a duplicate or None entry does
        // not stay on screen.
        menu->DisableCanvas();
    }
    eng::log::info("Successfully registered all menus.");
}

void MenuManager::RegisterMenu(Menu* menu) {
    if (!menu) return;
    const MenuType t = menu->Type();
    if (t == MenuType::None) {
        eng::log::warning(std::string("You are trying to register a ") + menuTypeName(t) +
                          " type menu that has not allowed.");
        return;
    }
    // The first menu of a type keeps the slot; a later one is only reported.
    if (_menuTable.count(t)) {
        eng::log::warning(std::string("You are trying to register a Menu ") + menuTypeName(t) +
                          " that has already been registered.");
        return;
    }
    _menuTable[t] = eng::Ref<Menu>(menu);
}

Menu* MenuManager::GetMenu(MenuType type) const {
    auto it = _menuTable.find(type);
    return it == _menuTable.end() ? nullptr : it->second.get();
}

bool MenuManager::MenuExist(MenuType type) const { return GetMenu(type) != nullptr; }

void MenuManager::OpenMenu(MenuType type) {
    if (type == MenuType::None) return;
    Menu* menu = GetMenu(type);
    if (!menu) {
        eng::log::warning(std::string("You are trying to open a Menu ") + menuTypeName(type) +
                          " that has not been registered.");
        return;
    }
    menu->SetEnable();
    // The menu below stays enabled, and no check stops a type from being stacked twice, in which
    // case it takes two closes to remove.
    _menuStack.push_back(eng::Ref<Menu>(menu));
    _currentMenu = type;
}

void MenuManager::CloseMenu() {
    if (_menuStack.empty()) {
        eng::log::warning("MenuController CloseMenu ERROR: No menus in stack!");
        return;
    }
    eng::Ref<Menu> top = _menuStack.back();
    _menuStack.pop_back();
    if (Menu* m = top.get()) m->SetDisable();
    // Menus that are gone are dropped from the top, so the current type is always a live menu's.
    while (!_menuStack.empty() && !_menuStack.back()) _menuStack.pop_back();
    if (!_menuStack.empty()) _currentMenu = _menuStack.back()->Type();
}

// Replaces only the top: Main, Gameplay switched to Gameover leaves Main, Gameover. An
// unregistered type still closes the top.
void MenuManager::SwitchMenu(MenuType type) {
    CloseMenu();
    OpenMenu(type);
}

void MenuManager::bind(eng::ClassBuilder<MenuManager>& b) {
    b.field("_menus", &MenuManager::_menus)
        .field("_menuStack", &MenuManager::_menuStack)
        .field("_currentMenu", &MenuManager::_currentMenu)
        .property("stackSize", &MenuManager::stackSizeField, &MenuManager::setStackSizeField)
        .op("OpenMenu", &MenuManager::openOp)
        .op("CloseMenu", &MenuManager::CloseMenu)
        .op("SwitchMenu", &MenuManager::switchOp)
        .op("RegisterAllMenus", &MenuManager::RegisterAllMenus);
}

void MenuInput::awake() { _menu = eng::Ref<MenuManager>(object().getComponent<MenuManager>()); }

void MenuInput::update() {
    MenuManager* m = _menu.get();
    if (!m || !eng::input::keyPressed("Escape")) return;
    // The else matters: closing Exit can make Main current again, and a separate second test would
    // reopen Exit on the same key press.
    if (m->GetCurrentMenu() == MenuType::Exit) {
        m->CloseMenu();
    } else if (m->GetCurrentMenu() == MenuType::Main) {
        m->OpenMenu(MenuType::Exit);
    }
}

void MenuInput::bind(eng::ClassBuilder<MenuInput>& b) { b.field("_menu", &MenuInput::_menu); }

}  // namespace chase
