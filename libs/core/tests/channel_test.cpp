#include "morvane/core/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace morvane::core;
using namespace std::chrono_literals;

template <class T>
T value_of(typename Receiver<T>::Result result) {
    EXPECT_TRUE(std::holds_alternative<T>(result));
    return std::get<T>(std::move(result));
}

TEST(Channel, DeliversInOrderFromEverySenderAndClosesWhenTheLastGoes) {
    auto [sender, receiver] = channel<int>();
    {
        Sender<int> second = sender;
        EXPECT_TRUE(sender.send(1));
        EXPECT_TRUE(second.send(2));
        EXPECT_TRUE(sender.send(3));
    }
    EXPECT_EQ(value_of<int>(receiver.try_recv()), 1);
    EXPECT_EQ(receiver.recv(), 2);
    EXPECT_EQ(value_of<int>(receiver.recv_until(Clock::steady().now() + 1s)), 3);
    EXPECT_EQ(std::get<RecvFailure>(receiver.try_recv()), RecvFailure::Empty) << "one sender is left";

    { auto gone = std::move(sender); }
    EXPECT_EQ(receiver.recv(), std::nullopt);
    EXPECT_EQ(std::get<RecvFailure>(receiver.try_recv()), RecvFailure::Disconnected);
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(Clock::steady().now() + 1h)), RecvFailure::Disconnected);
}

TEST(Channel, MessagesQueuedBeforeTheLastSenderWentAreStillReceived) {
    auto [sender, receiver] = channel<std::string>();
    sender.send("last words");
    { auto gone = std::move(sender); }
    EXPECT_EQ(receiver.recv(), "last words");
    EXPECT_EQ(receiver.recv(), std::nullopt);
}

TEST(Channel, SendsFailOnceTheReceiverIsGoneAndQueuedMessagesAreReleased) {
    auto owned = std::make_shared<int>(5);
    auto [sender, receiver] = channel<std::shared_ptr<int>>();
    sender.send(owned);
    { auto gone = std::move(receiver); }
    EXPECT_EQ(owned.use_count(), 1) << "the queue let go of its message";
    EXPECT_FALSE(sender.send(owned));
    EXPECT_EQ(owned.use_count(), 1);
}

TEST(Channel, TimedReceiveWaitsOnTheClockItIsGiven) {
    auto [sender, receiver] = channel<int>();
    ManualClock clock;
    const auto start = clock.now();
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(start + 250ms, clock)), RecvFailure::Empty);
    EXPECT_EQ(clock.now(), start + 250ms) << "the wait moved the clock to the deadline";
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(start, clock)), RecvFailure::Empty) << "a past deadline";
    sender.send(7);
    EXPECT_EQ(value_of<int>(receiver.recv_until(start, clock)), 7) << "a queued message beats a past deadline";
}

TEST(Channel, BlockingReceiveWakesForAnotherThreadsSendAndForItsDisconnect) {
    auto [sender, receiver] = channel<int>();
    std::jthread producer([s = std::move(sender)] {
        for (int i = 0; i < 1000; ++i) {
            s.send(i);
        }
    });
    std::vector<int> got;
    while (auto message = receiver.recv()) {
        got.push_back(*message);
    }
    ASSERT_EQ(got.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
    }
}

TEST(Channel, TimedReceiveOnTheSteadyClockReturnsAfterItsDeadline) {
    auto [sender, receiver] = channel<int>();
    const auto deadline = Clock::steady().now() + 20ms;
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(deadline)), RecvFailure::Empty);
    EXPECT_GE(Clock::steady().now(), deadline);
}

TEST(ReplyChannel, AnswersOnceAndAnUnansweredDropDisconnects) {
    {
        auto [reply, answer] = reply_channel<int>();
        EXPECT_TRUE(std::move(reply).send(42));
        EXPECT_EQ(answer.recv(), 42);
        EXPECT_EQ(answer.recv(), std::nullopt) << "the sender was used up by its answer";
    }
    {
        auto [reply, answer] = reply_channel<int>();
        { auto gone = std::move(reply); }
        EXPECT_EQ(answer.recv(), std::nullopt);
    }
    {
        auto [reply, answer] = reply_channel<int>();
        { auto gone = std::move(answer); }
        EXPECT_FALSE(std::move(reply).send(1)) << "the asker gave up";
    }
}

}  // namespace
