// The simulated analytics services. Events go to analytics.jsonl in the state
// folder (one JSON object a line) and stay in memory for the headless runner's
// checks. Settings inject the failures a real network service can have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::analytics {

// One event as the service received it; `time` is game time in seconds.
struct Event {
    std::string name;
    double time = 0.0;
};

// Sends one event without parameters. Throws std::runtime_error when sends are set
// to fail or the record cannot be written; a failed send keeps nothing. While
// collection is off the event is dropped without error. Main thread.
void logEvent(std::string_view name);

// Events received since start or the last clear(), oldest first: the newest 4,096 of them (the older ones are
// only in the file).
std::vector<Event> events();

// Events from the `index`th received since start or the last clear() on (as far back as memory keeps); empty when there are no newer
// ones.
std::vector<Event> eventsSince(std::size_t index);

// Number of events received since start or the last clear() (also those memory no longer keeps); a cursor for
// eventsSince.
std::size_t eventCount();

// Forgets the received events (the file is left as it is).
void clear();

// Where event times come from (game seconds); an empty function reads as 0.
void setClock(std::function<double()> clock);

// Makes every following logEvent throw, as a send over a broken network would.
void setFailSends(bool fail);

// Collection switch of the service; on by default.
void setCollectionEnabled(bool on);
bool collectionEnabled();

// What the platform dependency check finds.
enum class DependencyStatus { Available, UpdateRequired, Unavailable };

// Outcome of a dependency check: `error` is set when the check itself failed,
// and then `status` means nothing.
struct DependencyResult {
    DependencyStatus status = DependencyStatus::Available;
    std::exception_ptr error;
};

// Status the next checks report; Available by default.
void setDependencyStatus(DependencyStatus status);

// When not empty, the next checks fail with a std::runtime_error carrying this text.
void setDependencyCheckError(std::string message);

// Checks and repairs the service's platform dependencies on a worker thread, then
// runs `continuation` on the main thread at a later drainMainThreadQueue().
void checkAndFixDependencies(std::function<void(DependencyResult)> continuation);

// Path of the event record file (in the state folder). It is cut at 4 MB into .1, .2 and .3, as the log is.
std::string recordPath();

// Tests only: another size at which the record is cut.
void setRecordSizeLimitForTests(std::uintmax_t bytes);

// Back to defaults: sends succeed, collection on, clock 0, check Available, no events.
void reset();

// The second analytics service: the game only initialises it, once per splash start.
namespace secondary {

// Starts the service and logs one info line.
void initialise();

// How many times initialise() ran since start or reset().
int initialisedCount();

void reset();

}  // namespace secondary
}  // namespace eng::analytics
