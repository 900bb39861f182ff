// The chase scene's menus by type, and the stack of open ones: opening puts a
// menu on top, closing takes the top one away. The back key opens and closes
// the exit question from the chase main menu.
#pragma once

#include "chase/menu.h"
#include "chase/singleton.h"

#include <map>
#include <vector>

namespace chase {

class MenuManager : public Singleton<MenuManager> {
    ENG_COMPONENT(MenuManager)
public:
    std::vector<eng::Ref<Menu>> _menus;  // every menu of the scene
    std::map<MenuType, eng::Ref<Menu>> _menuTable;
    std::vector<eng::Ref<Menu>> _menuStack;  // top at the back
    MenuType _currentMenu = MenuType::None;

    void OpenMenu(MenuType type);
    void CloseMenu();
    void SwitchMenu(MenuType type);
    Menu* GetMenu(MenuType type) const;
    bool MenuExist(MenuType type) const;
    MenuType GetCurrentMenu() const { return _currentMenu; }
    void RegisterAllMenus();
    void RegisterMenu(Menu* menu);
    int stackSize() const { return static_cast<int>(_menuStack.size()); }

    void start() override;

    static void bind(eng::ClassBuilder<MenuManager>& b);

private:
    void openOp(int type) { OpenMenu(static_cast<MenuType>(type)); }
    void switchOp(int type) { SwitchMenu(static_cast<MenuType>(type)); }
    int stackSizeField() const { return stackSize(); }
    void setStackSizeField(int) {}
};

// The back key (Escape) on the chase menus.
class MenuInput : public eng::Component {
    ENG_COMPONENT(MenuInput)
public:
    eng::Ref<MenuManager> _menu;

    void awake() override;
    void update() override;

    static void bind(eng::ClassBuilder<MenuInput>& b);
};

}  // namespace chase
