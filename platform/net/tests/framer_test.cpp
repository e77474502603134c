#include "platform/net/framer.h"

#include <gtest/gtest.h>

#include "Split.h"

namespace {

using platform::net::Framer;

// What a fresh framer makes of `pieces`: the records joined with '|', then what stays buffered.
std::string frame(Framer f, const std::vector<std::string_view>& pieces) {
    std::string seen;
    for (auto p : pieces)
        f.feed(p, [&](std::string_view r) {
            seen.append(r);
            seen += '|';
        });
    return seen + "buffered " + std::to_string(f.buffered()) + (f.discarding() ? " discarding" : "");
}

TEST(NetFramer, SameRecordsWhereverTheStreamIsCut) {
    const std::string streams[] = {
        "I41ABC\rI42D\r\rI4",                         // two records in one piece, an empty one, an unfinished one
        "I41" + std::string(12, 'x') + "\rI43ok\r",   // one at the bound (16 with its CR)
        "I42" + std::string(13, 'y') + "tail\rI43ok\r",   // one over the bound: dropped up to its CR
        std::string(16, 'z') + "\rI41after\r",        // the bound filled without a CR
    };
    for (const std::string& s : streams) {
        SCOPED_TRACE(s);
        corvane::test::feedAtEverySplit(s, [](const std::vector<std::string_view>& pieces) {
            return frame(Framer('\r', 16), pieces);
        });
    }
}

TEST(NetFramer, RecordsAndDropsAtTheBound) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"two records in one segment", "I41A\rI42B\r", "I41A\r|I42B\r|buffered 0"},
        {"a record taking the whole bound", std::string(15, 'a') + "\r", std::string(15, 'a') + "\r|buffered 0"},
        {"one byte over the bound", std::string(16, 'a') + "\rI41n\r", "I41n\r|buffered 0"},
        {"the bound filled, no CR yet", std::string(16, 'a'), "buffered 0 discarding"},
        {"unfinished record", "I41half", "buffered 7"},
        {"other delimiters are bytes", "A\nB\r", "A\nB\r|buffered 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(Framer('\r', 16), {c.bytes}), c.expected);
        EXPECT_EQ(frame(Framer('\r', 16), corvane::test::bytewise(c.bytes)), c.expected);
    }
}

TEST(NetFramer, HandlerMayStopTheFeed) {
    Framer f('\r', 64);
    std::vector<std::string> seen;
    const bool finished = f.feed("A\rB\rC\r", [&](std::string_view r) {
        seen.emplace_back(r);
        return seen.size() < 2;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(seen, (std::vector<std::string>{"A\r", "B\r"}));
}

TEST(NetFramer, StoppedFeedTellsWhereItStoppedAndTheRestFollowsLater) {
    // Stopped after each record in turn, wherever the stream was cut into pieces: what was not
    // taken, fed again, gives the same records as one uninterrupted feed.
    const std::string stream = "AB\rC\rDEF\r\rG";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut)
        for (std::size_t stopAfter = 1; stopAfter <= 4; ++stopAfter) {
            SCOPED_TRACE("cut " + std::to_string(cut) + ", stop after " + std::to_string(stopAfter));
            Framer f('\r', 64);
            std::vector<std::string> seen;
            std::string pending;
            for (std::string_view piece : {std::string_view(stream).substr(0, cut), std::string_view(stream).substr(cut)}) {
                pending += piece;
                for (;;) {
                    std::size_t used = 99;
                    const bool whole = f.feed(pending, [&](std::string_view r) {
                        seen.emplace_back(r);
                        return seen.size() % stopAfter != 0;
                    }, &used);
                    ASSERT_LE(used, pending.size());
                    if (whole) EXPECT_EQ(used, pending.size());
                    pending.erase(0, used);
                    if (whole || pending.empty()) break;
                }
            }
            EXPECT_EQ(seen, (std::vector<std::string>{"AB\r", "C\r", "DEF\r", "\r"}));
            EXPECT_EQ(f.buffered(), 1u);   // "G" waits for its end
        }
}

// A rule that keeps a lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it together, so that a
// CR right after a lead byte is part of a character, not the end.
class PairRule : public platform::net::FramingPolicy {
public:
    std::size_t findEnd(std::string_view bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (lead_) {
                lead_ = false;
                continue;
            }
            if (b == '\r') return i + 1;
            lead_ = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        }
        return std::string_view::npos;
    }
    void reset() override { lead_ = false; }

private:
    bool lead_ = false;
};

TEST(NetFramer, ReplaceablePolicyKeepsItsStateAcrossPieces) {
    const std::string stream = "A\x82\rB\rC\r";   // the CR after 0x82 belongs to the pair
    corvane::test::feedAtEverySplit(stream, [](const std::vector<std::string_view>& pieces) {
        return frame(Framer(std::make_unique<PairRule>(), 64), pieces);
    });
    EXPECT_EQ(frame(Framer(std::make_unique<PairRule>(), 64), {stream}), "A\x82\rB\r|C\r|buffered 0");
}

TEST(NetFramer, ResetForgetsTheUnfinishedRecord) {
    Framer f('\r', 8);
    f.feed("12345678", [](std::string_view) {});
    EXPECT_TRUE(f.discarding());
    f.reset();
    std::string seen;
    f.feed("ok\r", [&](std::string_view r) { seen = r; });
    EXPECT_EQ(seen, "ok\r");
}

} // namespace
