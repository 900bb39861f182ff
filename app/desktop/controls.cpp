#include "app/desktop/controls.h"

#include "app/desktop/bindings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"

#include <algorithm>

namespace desktop {

eng::CarController* Controls::drivenBus() {
    // The splash and the menu (build indices 0 and 1) drive nothing, whatever bus the garage shows.
    if (eng::engine().activeSceneBuildIndex() <= 1) return nullptr;
    for (eng::CarController* c : eng::engine().findObjectsOfType<eng::CarController>()) {
        if (c->isActiveAndEnabled() && c->canControl) return c;
    }
    return nullptr;
}

namespace {

// The bus the player sits in, even while its engine is off.
eng::CarController* playerBus() {
    if (eng::CarController* c = Controls::drivenBus()) return c;
    for (eng::CarController* c : eng::engine().findObjectsOfType<eng::CarController>()) {
        if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

}  // namespace

namespace {

// The panel a button belongs to: its ancestor right under the canvas.
const eng::SceneObject* panelOf(const eng::Button& b) {
    const eng::SceneObject* o = &b.object();
    while (o->parent() && o->parent()->parent()) o = o->parent();
    return o;
}

// The buttons of the panel drawn last among those the player could press now: the card in front (a question,
// a notice), else the driving rig.
std::vector<eng::Button*> frontButtons(const std::vector<Widget>& widgets) {
    const std::vector<eng::Button*> all = pressableButtons(widgets);
    long front = -1;
    const eng::SceneObject* panel = nullptr;
    for (eng::Button* b : all) {
        const eng::SceneObject* p = panelOf(*b);
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (widgets[i].object == p && static_cast<long>(i) > front) {
                front = static_cast<long>(i);
                panel = p;
            }
        }
    }
    std::vector<eng::Button*> out;
    for (eng::Button* b : all) {
        if (panelOf(*b) == panel) out.push_back(b);
    }
    return out;
}

// Whether `b` is the level's pause button: the back key's last resort, pressed when nothing is open to close.
bool pauseButton(const eng::Button& b) {
    const Binding* back = binding("Back");
    if (!back || back->buttons.empty()) return false;
    const std::string path = b.object().path();
    const std::string& tail = back->buttons.back();
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void Controls::move(int step, const std::vector<Widget>& widgets) {
    const std::vector<eng::Button*> buttons = pressableButtons(widgets);
    if (buttons.empty()) {
        focused_.reset();
        return;
    }
    const auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
    if (at == buttons.end()) {
        // The first highlight goes to the card in front, on its first button other than the pause button.
        const std::vector<eng::Button*> front = frontButtons(widgets);
        eng::Button* first = front.empty() ? buttons.front() : front.front();
        for (eng::Button* b : front) {
            if (!pauseButton(*b)) {
                first = b;
                break;
            }
        }
        if (step < 0 && !front.empty()) first = front.back();
        focused_ = eng::Ref<eng::Button>(first);
        return;
    }
    long i = at - buttons.begin();
    const long n = static_cast<long>(buttons.size());
    i = ((i + step) % n + n) % n;
    focused_ = eng::Ref<eng::Button>(buttons[static_cast<size_t>(i)]);
}

bool Controls::press(eng::Button& button, const std::string& key) {
    // A press-and-release button is held while its key is: down now, up (and the tap) when the key comes up.
    if (eng::PointerTrigger* t = eng::PointerTrigger::forTouchOn(button.object())) {
        if (held_.count(key) || !t->pointerDown()) return false;
        held_[key] = {eng::Ref<eng::PointerTrigger>(t), eng::Ref<eng::Button>(&button)};
        return true;
    }
    return button.click();
}

bool Controls::act(const Binding& b, const std::string& key, const std::vector<Widget>& widgets) {
    lastAction_ = b.action;
    if (eng::Button* button = pressable(b, widgets)) {
        eng::log::info("desktop: " + b.action + " presses " + button->object().path());
        return press(*button, key);
    }
    // Where the scene has no button for it, the bus's own switch.
    eng::CarController* bus = playerBus();
    if (!bus || !b.onBus) return false;
    b.onBus(*bus);
    return true;
}

bool Controls::perform(Action action, const std::vector<Widget>& widgets) {
    const Binding& b = binding(action);
    return !b.isAxis() && act(b, "action:" + b.action, widgets);
}

namespace {

// Outside driving a drive key walks the buttons: right and down to the next one, left and up to the previous.
int menuStep(const std::string& key) {
    const Binding& steer = binding(Action::Steer);
    const Binding& drive = binding(Action::Drive);
    auto in = [&](const std::vector<std::string>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    if (in(steer.keys) || in(drive.keysNegative)) return 1;
    if (in(steer.keysNegative) || in(drive.keys)) return -1;
    return 0;
}

}  // namespace

void Controls::apply(const std::vector<std::string>& pressed, const std::vector<Widget>& widgets) {
    const bool driving = drivenBus() != nullptr;
    // Driving off takes the highlight away, so that the keys that drive and brake press no button by the way.
    if (driving && !wasDriving_) focused_.reset();
    wasDriving_ = driving;
    for (const std::string& p : pressed) {
        const bool pad = p.rfind("pad:", 0) == 0;
        const std::string name = pad ? p.substr(4) : p;
        if (!pad && !driving) {
            if (const int step = menuStep(name)) {
                move(step, widgets);
                continue;
            }
        }
        // Driving, a drive key takes the highlight away.
        if (!pad && driving && menuStep(name) != 0) focused_.reset();
        if (name == "Shift+Tab") {
            move(-1, widgets);
            continue;
        }
        const Binding* b = pad ? bindingForPad(name) : bindingForKey(name);
        if (!b) continue;
        switch (b->id) {
            case Action::Next: move(1, widgets); break;
            case Action::Previous: move(-1, widgets); break;
            case Action::Press:
                if (eng::Button* f = focused_.get(); f && highlight(widgets)) {
                    lastAction_ = b->action;
                    press(*f, p);
                } else if (const std::vector<eng::Button*> front = frontButtons(widgets); front.size() == 1) {
                    // A card with one button (OK, Start) takes Return without a highlight first.
                    lastAction_ = b->action;
                    press(*front.front(), p);
                }
                break;
            // Outside driving the d-pad walks the menus.
            case Action::IndicatorLeft:
            case Action::Lights:
                if (pad && !driving)
                    move(-1, widgets);
                else
                    act(*b, p, widgets);
                break;
            case Action::IndicatorRight:
                if (pad && !driving)
                    move(1, widgets);
                else
                    act(*b, p, widgets);
                break;
            default: act(*b, p, widgets); break;
        }
    }
}

void Controls::release(const std::vector<std::string>& released) {
    for (const std::string& r : released) {
        auto it = held_.find(r);
        if (it == held_.end()) continue;
        const auto [trigger, button] = it->second;
        held_.erase(it);
        if (eng::PointerTrigger* t = trigger.get()) t->pointerUp();
        if (eng::Button* b = button.get(); b && b->canInteract()) b->click();
    }
}

std::optional<ScreenRect> Controls::highlight(const std::vector<Widget>& widgets) const {
    const eng::Button* f = focused_.get();
    if (!f) return std::nullopt;
    for (const Widget& w : widgets) {
        if (w.object != &f->object()) continue;
        if (!f->canInteract() || !onTop(w, widgets)) return std::nullopt;
        return w.rect;
    }
    return std::nullopt;
}

}  // namespace desktop
