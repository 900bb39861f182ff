// Prepares the analytics service when its scene starts: asks it to check and
// repair its platform dependencies off the main thread, then, back on the main
// thread, tells the scene how that went and switches collection on.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/registry.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class FirebaseInit : public eng::Component {
    ENG_COMPONENT(FirebaseInit)
public:
    // Raised with the exception a failed dependency check ended with. Scene
    // bindings to an operation taking a string receive the exception's text;
    // listeners added from code receive the exception itself.
    class InitializationFailedEvent {
    public:
        using Listener = std::function<void(std::exception_ptr)>;

        // Wired by the scene file.
        std::vector<eng::OperationBinding> bindings;

        // Adds a listener from code; returns its id for removeListener.
        int addListener(Listener f);
        void removeListener(int id);
        // Removes the listeners added from code; the scene's bindings stay.
        void removeAllListeners() { listeners_.clear(); }

        // Runs every binding, then every listener, as wired when it began.
        void invoke(const std::exception_ptr& error) const;

    private:
        std::vector<std::pair<int, Listener>> listeners_;
        int nextId_ = 1;
    };

    // The check finished without an exception (whatever status it reported).
    eng::SceneEvent<> OnInitialized;
    // The check itself failed; collection is then left as it was.
    InitializationFailedEvent OnInitializationFailed;

    void start() override;

    static void bind(eng::ClassBuilder<FirebaseInit>& b);
};

// The failure event is written in a scene like any other event: a list of bindings.
template <>
struct eng::FieldTraits<FirebaseInit::InitializationFailedEvent> {
    static bool read(FirebaseInit::InitializationFailedEvent& out, const Value& v, FieldContext& ctx,
                     std::string& err);
    static Value write(const FirebaseInit::InitializationFailedEvent& in);
};
