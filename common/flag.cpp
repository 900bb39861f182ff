/*
 * At start, switches off the flag and the sticker when their own purchase flags are not 1; it
 * never switches either on.
 */
#include "common/flag.h"

#include "platform/core/prefs.h"
#include "state/keys.h"

void Flag::start() {
    if (Flags && eng::prefs().getInt(keys::kFlagPurchase) != 1) Flags->setActive(false);
    if (Sticker && eng::prefs().getInt(keys::kStickerPurchase) != 1) Sticker->setActive(false);
}

void Flag::bind(eng::ClassBuilder<Flag>& b) { b.field("Flags", &Flag::Flags).field("Sticker", &Flag::Sticker); }

ENG_REGISTER(Flag)
