// Reads a cutscene's line aloud with the text-to-speech voice; its
// StartToSpeak is bound in the scene (for example to a timeline signal).
#pragma once

#include "platform/core/registry.h"
#include "platform/ui/ui.h"

class OratoSet : public eng::Component {
    ENG_COMPONENT(OratoSet)
public:
    // The text whose current words are spoken.
    eng::Ref<eng::Text> csText;

    // The voice asked for by name; the speaker falls back to its default voice when it has none of that name.
    static constexpr const char* kVoice = "Microsoft David Desktop";

    void StartToSpeak();

    static void bind(eng::ClassBuilder<OratoSet>& b);
};
