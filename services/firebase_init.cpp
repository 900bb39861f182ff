#include "services/firebase_init.h"

#include "platform/system/analytics.h"
#include "platform/core/log.h"

namespace {

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

int FirebaseInit::InitializationFailedEvent::addListener(Listener f) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(f));
    return id;
}

void FirebaseInit::InitializationFailedEvent::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void FirebaseInit::InitializationFailedEvent::invoke(const std::exception_ptr& error) const {
    // Copies first: a handler may change the listeners or destroy the event's owner.
    const std::vector<eng::OperationBinding> wired = bindings;
    std::vector<Listener> code;
    code.reserve(listeners_.size());
    for (const auto& l : listeners_) code.push_back(l.second);
    const eng::Value text(error ? messageOf(error) : std::string());
    for (const eng::OperationBinding& b : wired) b.call(text);
    for (const Listener& f : code) {
        if (f) f(error);
    }
}

void FirebaseInit::start() {
    // Only a handle crosses threads: by the time the answer arrives the scene may be gone.
    eng::analytics::checkAndFixDependencies([self = eng::Ref<FirebaseInit>(this)](eng::analytics::DependencyResult r) {
        if (r.error) {
            if (FirebaseInit* init = self.get()) init->OnInitializationFailed.invoke(r.error);
            return;
        }
        if (FirebaseInit* init = self.get()) init->OnInitialized.invoke();
        // The service is ready even when the scene that asked has been replaced meanwhile.
        eng::analytics::setCollectionEnabled(true);
        eng::log::info("Firebase Initialised");
    });
}

void FirebaseInit::bind(eng::ClassBuilder<FirebaseInit>& b) {
    b.field("OnInitialized", &FirebaseInit::OnInitialized)
        .field("OnInitializationFailed", &FirebaseInit::OnInitializationFailed);
}

ENG_REGISTER(FirebaseInit)

// Read and written as a string event's bindings are: the exception reaches scene operations as its text.
bool eng::FieldTraits<FirebaseInit::InitializationFailedEvent>::read(FirebaseInit::InitializationFailedEvent& out,
                                                                     const Value& v, FieldContext& ctx,
                                                                     std::string& err) {
    SceneEvent<std::string> wired;
    if (!FieldTraits<SceneEvent<std::string>>::read(wired, v, ctx, err)) return false;
    out.bindings = std::move(wired.bindings);
    return true;
}

eng::Value eng::FieldTraits<FirebaseInit::InitializationFailedEvent>::write(
    const FirebaseInit::InitializationFailedEvent& in) {
    SceneEvent<std::string> wired;
    wired.bindings = in.bindings;
    return FieldTraits<SceneEvent<std::string>>::write(wired);
}
