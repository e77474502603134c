/*
 * Checks how reply bytes are cut into texts, first with ReplyReader alone and then through
 * LinkExchange reading from a link. Stream input may arrive in pieces of any size, while a
 * datagram is taken or refused as one unit. The replies helper renews its reader after each reply,
 * and ChunkLink plays scripted chunks on a virtual clock, so the timeout tests need no real
 * waiting.
 */
#include "tools/download/core/exchange.h"
#include "tools/download/core/links.h"

#include "Split.h"

#include <gtest/gtest.h>

using namespace download;

namespace {

// Replies read one after another from a stream, as "text|" each, with "…" for an unfinished one.
std::string replies(ReplyRule rule, const std::vector<std::string_view>& pieces) {
    std::string out;
    ReplyReader reader(rule);
    for (std::string_view p : pieces) {
        while (!p.empty()) {
            // feed returns how many bytes it used and stops at the end of a reply, so what is left
            // of the piece goes to the next reader. With ACK, CR, FA, CR in one piece the loop
            // runs twice, using 4 bytes and then 3.
            p.remove_prefix(reader.feed(p));
            if (reader.complete()) {
                out += reader.text() + "|";
                reader = ReplyReader(rule);
            }
        }
    }
    if (!reader.empty()) out += reader.text() + "…";
    return out;
}

} // namespace

TEST(ReplyReader, StreamReplies) {
    const struct {
        const char* name;
        ReplyRule rule;
        // A std::string with an explicit length can hold the zero byte of the last case.
        std::string stream;
        std::string expected;
    } cases[] = {
        {"CR ends a reply", configuratorReply, "ACK\rFA\r", "ACK|FA|"},
        {"no CR yet", configuratorReply, "ACK", "ACK…"},
        {"an empty reply", quenbyReply, "\r", "|"},
        {"the configurator stops at 10 bytes", configuratorReply, "0123456789AB\r", "0123456789|AB|"},
        {"a CR as tenth byte is removed", configuratorReply, "012345678\r", "012345678|"},
        {"Quenby drops bytes past the 15th until CR", quenbyReply, "0123456789ABCDEFGHIJ\rFA\r",
         "0123456789ABCDE|FA|"},
        {"Quenby keeps 15 with a CR after them", quenbyReply, "0123456789ABCD\r", "0123456789ABCD|"},
        {"binary bytes", quenbyReply, std::string("\x00\xFF\r", 3), std::string("\x00\xFF|", 3)},
    };
    // Each stream goes in whole, in split pieces and byte by byte, because piece boundaries must
    // not change the replies.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replies(c.rule, {c.stream}), c.expected);
        corvane::test::feedAtEverySplit(c.stream, [&](const std::vector<std::string_view>& pieces) {
            return replies(c.rule, pieces);
        });
        EXPECT_EQ(replies(c.rule, corvane::test::bytewise(c.stream)), c.expected);
    }
}

TEST(ReplyReader, Datagrams) {
    ReplyReader a(quenbyReply);
    ASSERT_TRUE(a.feedDatagram("ACK\r"));   // 4 bytes: taken whole
    EXPECT_TRUE(a.complete());
    EXPECT_EQ(a.text(), "ACK");

    ReplyReader b(quenbyReply);
    ASSERT_TRUE(b.feedDatagram("AC"));
    EXPECT_FALSE(b.complete());
    ASSERT_TRUE(b.feedDatagram("K\r"));
    EXPECT_EQ(b.text(), "ACK");

    ReplyReader c(quenbyReply);
    EXPECT_TRUE(c.feedDatagram("0123456789ABCD\r"));   // 15 bytes
    ReplyReader d(quenbyReply);
    EXPECT_FALSE(d.feedDatagram("0123456789ABCDE\r"));   // 16 bytes: a failed receive

    // On a stream the same five bytes would end a reply at the CR after FA; in a datagram a CR in
    // the middle ends nothing.
    ReplyReader e(quenbyReply);
    ASSERT_TRUE(e.feedDatagram("FA\rFN"));   // the last byte decides
    EXPECT_FALSE(e.complete());
}

namespace {

// A stream link that hands out scripted chunks, then times out.
class ChunkLink : public Link {
public:
    explicit ChunkLink(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
    Clock& clock() override { return clock_; }
    Framing framing() const override { return Framing::Stream; }
    bool send(std::string_view) override { return true; }
    Receive receive(Clock::time_point deadline, std::string& out) override {
        if (next_ == chunks_.size()) {
            clock_.advanceTo(deadline);
            return Receive::TimedOut;
        }
        out += chunks_[next_++];
        return Receive::Data;
    }

private:
    platform::serial::VirtualClock clock_;
    std::vector<std::string> chunks_;
    std::size_t next_ = 0;
};

} // namespace

TEST(LinkExchange, KeepsBytesPastAReplyForTheNext) {
    // The first chunk holds FB and the first byte of FA. The second read gives FA only if that F
    // was kept, and the third finds nothing kept, so anyBytes is false.
    ChunkLink link({"FB\rF", "A\r"});
    LinkExchange ex(link, configuratorReply);
    const auto deadline = [&] { return ex.clock().now() + std::chrono::milliseconds(2500); };
    Reply r = ex.read(deadline());
    EXPECT_EQ(r.status, ReplyStatus::Complete);
    EXPECT_EQ(r.text, "FB");
    r = ex.read(deadline());
    EXPECT_EQ(r.status, ReplyStatus::Complete);
    EXPECT_EQ(r.text, "FA");
    r = ex.read(deadline());
    EXPECT_EQ(r.status, ReplyStatus::TimedOut);
    EXPECT_FALSE(r.anyBytes);
}

TEST(LinkExchange, AReplyWithoutCrIsHeldAtTheDeadline) {
    ChunkLink link({"ACK"});
    LinkExchange ex(link, configuratorReply);
    const Reply r = ex.read(ex.clock().now() + std::chrono::milliseconds(2500));
    // The held text and anyBytes tell this timeout from plain silence.
    EXPECT_EQ(r.status, ReplyStatus::TimedOut);
    EXPECT_EQ(r.text, "ACK");
    EXPECT_TRUE(r.anyBytes);
}
