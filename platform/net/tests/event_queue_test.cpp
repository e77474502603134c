// The owner's queue: when its wake descriptor says events wait, and what a taker finds.
#include "platform/net/event_queue.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace {

using platform::net::Event;
using platform::net::EventQueue;

bool woken(const EventQueue& q) {
    pollfd p{q.wakeFd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

std::vector<Event> notes(std::initializer_list<int> codes) {
    std::vector<Event> v;
    for (int c : codes) v.push_back({Event::Kind::Note, 0, c, 0, {}});
    return v;
}

std::vector<int> codesOf(const std::vector<Event>& events) {
    std::vector<int> v;
    for (const Event& e : events) v.push_back(e.code);
    return v;
}

TEST(NetEventQueue, QuietEventsWaitForTheirWakeButATakerFindsThem) {
    struct Case {
        const char* name;
        bool takeBeforeWake;      // the owner polls on its own before the wake
        bool pushLoudAfter;       // more events pushed the usual way before the wake
        bool wokenAtEnd;
        std::vector<int> taken;   // what a take after the wake finds
    };
    const Case cases[] = {
        {"quiet then wake", false, false, true, {1, 2}},
        {"quiet, loud, then wake", false, true, true, {1, 2, 3}},
        {"taken before the wake", true, false, false, {}},
        {"taken, loud, then wake", true, true, true, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueue q;
        ASSERT_GE(q.wakeFd(), 0);
        auto quiet = notes({1, 2});
        q.pushQuietly(quiet);
        EXPECT_TRUE(quiet.empty());
        EXPECT_FALSE(woken(q));
        if (c.takeBeforeWake) EXPECT_EQ(codesOf(q.take()), (std::vector<int>{1, 2}));
        if (c.pushLoudAfter) {
            auto loud = notes({3});
            q.push(loud);
            EXPECT_EQ(woken(q), c.takeBeforeWake);   // the loud push wakes only an empty queue's owner
        }
        q.wakeOwed();
        EXPECT_EQ(woken(q), c.wokenAtEnd);
        EXPECT_EQ(codesOf(q.take()), c.taken);
        EXPECT_FALSE(woken(q));
        q.wakeOwed();   // nothing owed any more
        EXPECT_FALSE(woken(q));
    }
}

} // namespace
