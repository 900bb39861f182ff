/*
 * At start, activates the figure at the saved character index, or none if that index has no usable
 * entry, and hides the sticker unless its purchase flag is 1.
 */
#include "common/drivers.h"

#include "platform/core/list.h"
#include "platform/core/prefs.h"
#include "state/keys.h"

void Drivers::start() {
    if (const eng::ObjRef* d = eng::at(Driver, eng::prefs().getInt(keys::kCharacter), "Driver"); d && *d) {
        (*d)->setActive(true);
    }
    if (Sticker && eng::prefs().getInt(keys::kStickerPurchase) != 1) Sticker->setActive(false);
}

void Drivers::bind(eng::ClassBuilder<Drivers>& b) {
    b.field("Driver", &Drivers::Driver).field("Sticker", &Drivers::Sticker);
}

ENG_REGISTER(Drivers)
