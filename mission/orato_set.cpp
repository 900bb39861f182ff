#include "mission/orato_set.h"

#include "platform/media/speech.h"

ENG_REGISTER(OratoSet)

void OratoSet::bind(eng::ClassBuilder<OratoSet>& b) {
    b.field("csText", &OratoSet::csText).op("StartToSpeak", &OratoSet::StartToSpeak);
}

// The shared speaker plays through the game's own output; the line is spoken
// at once, at normal rate, pitch and volume, with markup read as markup.
void OratoSet::StartToSpeak() {
    if (!csText) return;
    eng::speech::Speaker& speaker = eng::speech::speaker();
    speaker.selectVoice(kVoice);
    eng::speech::SpeakOptions options;
    options.rate = 1.f;
    options.pitch = 1.f;
    options.volume = 1.f;
    options.markup = true;
    speaker.speak(csText->text, options);
}
