/*
 * Checks a stream that hands its values to listeners on a later turn of the event loop, not inside
 * the call that adds them. A test subscribes, adds values, lets runPendingTurns carry out the
 * waiting deliveries and compares what was recorded. The Subscription returned by listen has to be
 * kept, because destroying it ends the listening just as cancel does.
 */
#include "services/event_stream.h"
#include "support/event_turns.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Numbers = std::vector<int>;

// What one listener heard, in order.
struct Heard {
    // Data, errors and done share one list, so their order relative to each other is compared too.
    // A data entry holds the vector's size, which tells the values apart.
    std::vector<std::string> events;

    // The callbacks capture this, so the Heard object must stay in place and outlive the
    // subscription; the tests declare it first for that.
    Listener<Numbers> listener() {
        return {
            .onData =
                [this](const Numbers& numbers) {
                    events.push_back("data " + std::to_string(numbers.size()));
                },
            .onError = [this](const QString& error) { events.push_back("error " + error.toStdString()); },
            .onDone = [this] { events.push_back("done"); },
        };
    }
};

std::shared_ptr<const Numbers> numbers(int count) {
    return std::make_shared<const Numbers>(static_cast<std::size_t>(count), 0);
}

// The second listener joins between the two adds and misses the first value, although nothing has
// been delivered yet: adding settles who hears a value.
TEST(EventStream, DeliversOnALaterTurnToEveryListenerListeningWhenTheValueWasAdded) {
    EventStream<Numbers> stream;
    Heard first;
    Heard second;
    Subscription a = stream.listen(first.listener());
    stream.add(numbers(1));
    Subscription b = stream.listen(second.listener());
    stream.add(numbers(2));
    stream.addError(QStringLiteral("boom"));
    EXPECT_TRUE(first.events.empty()) << "nothing is delivered inside the adding step";

    runPendingTurns();
    EXPECT_EQ(first.events, (std::vector<std::string>{"data 1", "data 2", "error boom"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"data 2", "error boom"}));
}

TEST(EventStream, AValueAddedWhileNobodyListensIsLost) {
    EventStream<Numbers> stream;
    stream.add(numbers(1));
    Heard late;
    Subscription subscription = stream.listen(late.listener());
    runPendingTurns();
    EXPECT_TRUE(late.events.empty());
}

TEST(EventStream, EveryListenerReceivesTheSameValueObject) {
    EventStream<Numbers> stream;
    const Numbers* firstSeen = nullptr;
    const Numbers* secondSeen = nullptr;
    Subscription a = stream.listen({.onData = [&](const Numbers& value) {
        firstSeen = &value;
    }});
    Subscription b = stream.listen({.onData = [&](const Numbers& value) {
        secondSeen = &value;
    }});
    // Keeping this pointer holds the object alive, so its address can be compared after delivery.
    // A copy made for either listener would have another address.
    const auto value = numbers(3);
    stream.add(value);
    runPendingTurns();
    EXPECT_EQ(firstSeen, value.get());
    EXPECT_EQ(secondSeen, value.get());
}

TEST(EventStream, AnEndedSubscriptionHearsNothingMoreNotEvenWhatWasOnItsWay) {
    EventStream<Numbers> stream;
    Heard cancelled;
    Heard destroyed;
    Heard staying;
    Subscription a = stream.listen(cancelled.listener());
    // The optional lets reset destroy this subscription at a chosen moment, while the others live
    // on.
    auto b = std::make_optional(stream.listen(destroyed.listener()));
    Subscription c = stream.listen(staying.listener());
    stream.add(numbers(1));
    a.cancel();
    b.reset();
    runPendingTurns();
    EXPECT_TRUE(cancelled.events.empty());
    EXPECT_TRUE(destroyed.events.empty());
    EXPECT_EQ(staying.events, (std::vector<std::string>{"data 1"}));
}

TEST(EventStream, AListenerMayEndItsOwnSubscriptionWhileItRuns) {
    EventStream<Numbers> stream;
    int heard = 0;
    // Declared before the assignment because the callback needs the variable that will hold its
    // own subscription. The callback runs only in runPendingTurns, when that is filled.
    Subscription subscription;
    subscription = stream.listen({.onData = [&](const Numbers&) {
        ++heard;
        subscription.cancel();
    }});
    stream.add(numbers(1));
    stream.add(numbers(2));
    runPendingTurns();
    EXPECT_EQ(heard, 1);
}

TEST(EventStream, AFirstValueGoesToTheNewListenerAloneBeforeLaterValues) {
    EventStream<Numbers> stream;
    Heard older;
    Heard newer;
    Subscription a = stream.listen(older.listener());
    // The value passed to listen is queued for this listener only, ahead of anything added
    // afterwards.
    Subscription b = stream.listen(newer.listener(), numbers(5));
    stream.add(numbers(6));
    runPendingTurns();
    EXPECT_EQ(older.events, (std::vector<std::string>{"data 6"}));
    EXPECT_EQ(newer.events, (std::vector<std::string>{"data 5", "data 6"}));
}

TEST(EventStream, ClosingTellsTheListenersAndSkipsLaterValues) {
    EventStream<Numbers> stream;
    Heard heard;
    Subscription subscription = stream.listen(heard.listener());
    stream.close();
    // An add after the close is ignored without an error. isClosed is already true here, before
    // done has been delivered.
    stream.add(numbers(1));
    EXPECT_TRUE(stream.isClosed());
    runPendingTurns();
    EXPECT_EQ(heard.events, (std::vector<std::string>{"done"}));
}

TEST(EventStream, DeliveriesPendingWhenTheStreamGoesAreDropped) {
    // Both outlive the stream in the block below, so the turns run with a live subscription whose
    // stream is gone.
    Heard heard;
    Subscription subscription;
    {
        EventStream<Numbers> stream;
        subscription = stream.listen(heard.listener());
        stream.add(numbers(1));
    }
    runPendingTurns();
    EXPECT_TRUE(heard.events.empty());
}

TEST(Stream, MapTransformsEachValueForEachListener) {
    EventStream<Numbers> source;
    const Stream<std::string> sizes =
        source.stream().map([](const Numbers& value) { return std::to_string(value.size()) + " items"; });
    std::vector<std::string> heard;
    Subscription subscription = sizes.listen({.onData = [&](const std::string& text) {
        heard.push_back(text);
    }});
    source.add(numbers(2));
    runPendingTurns();
    EXPECT_EQ(heard, (std::vector<std::string>{"2 items"}));
}

} // namespace
