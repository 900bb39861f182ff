// Compiled by a test, never linked: a delayed call names its method, so a
// misspelt name is a compile error. Built once as written (it must compile)
// and once with MISSPELT defined (it must not).
#include "platform/core/registry.h"

class Door : public eng::Component {
    ENG_COMPONENT(Door)
public:
    void Open() {}
    void Later() {
#ifdef MISSPELT
        invoke(&Door::Opne, 1.f);
#else
        invoke(&Door::Open, 1.f);
#endif
    }
    static void bind(eng::ClassBuilder<Door>& b) { b.op("Open", &Door::Open); }
};
