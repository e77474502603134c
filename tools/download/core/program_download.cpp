/*
 * Loads a program file into the terminal's flash memory in one blocking call. `Run` parses the
 * whole file, then goes through handshake, erase, packets and end packet in that order; a
 * handshake, erase or packet that does not give `kDownloaded` ends the run with its own result.
 * Each step has its own rule for sending again and branches on `quenby()`, because the two
 * programs judge the same replies differently. The configurator's failures go through `fail`,
 * which reports the message.
 */
#include "tools/download/core/program_download.h"

#include "tools/download/core/srecord.h"

namespace download {

namespace {

const char kDownload[] = "Download";

// One download attempt. It holds only references to the exchange, policy and events, so these must
// outlive it; `programDownload` uses a temporary within a single call, which also keeps the
// default `events` alive long enough.
class Run {
public:
    Run(Exchange& ex, const Policy& policy, const Events& events) : ex_(ex), policy_(policy), events_(events) {}

    bool quenby() const { return policy_.program == Program::Quenby; }
    Clock::duration units(int n) const { return policy_.unit * n; }
    // A normal reply wait: 2,500 ms, or Quenby's 2 units.
    Clock::duration replyWait() const { return quenby() ? units(2) : policy_.unit; }

    Reply sar(std::string_view bytes) { return sendAndRead(ex_, bytes, replyWait()); }
    Reply readMore(Clock::duration wait) { return ex_.read(ex_.clock().now() + wait); }

    // The code is for Quenby, which gets no message here. The configurator's result is 0 whether
    // or not a `failed` callback is set.
    int fail(int quenbyCode, const char* text, const std::string& caption = kDownload) {
        if (quenby()) return quenbyCode;
        if (events_.failed) events_.failed({text, caption});
        return 0;
    }

    // Up to three rounds, each starting again from CR. A failed reply ends the handshake at once
    // for Quenby, while the configurator compares its text like any other and goes on to the next
    // command. "FF" counts as ready only as the answer to CR.
    int handshake() {
        for (int round = 0; round < 3; ++round) {
            Reply r = sar("\r");
            if (quenby() && r.failed()) break;
            if (r.text == "FN" || r.text == "FF") return kDownloaded;
            r = sar("DRAVELT\r");
            if (quenby() && r.failed()) break;
            if (r.text == "FN") return kDownloaded;
            if (r.text == "ACK1") {
                r = sar("DOWNLOAD\r");
                if (quenby() && r.failed()) break;
                if (r.text == "FN" || r.text == "ACK2") return kDownloaded;
            }
        }
        return fail(kTerminalNotReady, "Terminal is not ready!");
    }

    // The notice comes down before the reply is judged, so it also goes away on failure. The
    // configurator accepts any text that begins with "FA", Quenby only "FA" itself: "FA1" passes
    // for the first and not for the second.
    bool waitForErase(Clock::duration wait) {
        if (events_.eraseStarted) events_.eraseStarted();
        const Reply r = readMore(wait);
        if (events_.eraseEnded) events_.eraseEnded();
        return !r.failed() && r.text.compare(0, 2, "FA") == 0 && (quenby() ? r.text == "FA" : true);
    }

    int erase() {
        if (quenby()) {
            // Any text but "FA" or "FB" makes Quenby send the command again, three sends in all.
            // After "FB" it only waits: 35 units are 35 s on a serial link and 105 s over the
            // network.
            for (int send = 0; send < 3; ++send) {
                const Reply r = sar(":ERASE\r");
                if (r.failed()) break;
                if (r.text == "FA") return kDownloaded;
                if (r.text == "FB") return waitForErase(units(35)) ? kDownloaded : kEraseFailed;
            }
            return kEraseFailed;
        }
        // The time runs from before the first send, and each "FN" moves the deadline to 5,000 ms
        // from then, so a terminal that keeps answering "FN" is waited for without a new send.
        auto deadline = ex_.clock().now() + std::chrono::milliseconds(5000);
        Reply r = sar(":ERASE\r");
        for (;;) {
            if (r.text == "FA") return kDownloaded;
            if (r.text == "FB") break;
            if (r.text == "FN") deadline = ex_.clock().now() + std::chrono::milliseconds(5000);
            // Past the deadline the command is sent one last time, and that one reply decides.
            if (ex_.clock().now() >= deadline) {
                r = sar(":ERASE\r");
                if (r.text == "FA") return kDownloaded;
                if (r.text == "FB") break;
                return fail(kEraseFailed, "Can't erase flash memory!");
            }
            r = readMore(replyWait());
        }
        return waitForErase(replyWait()) ? kDownloaded : fail(kEraseFailed, "Failed to erase flash memory!");
    }

    // Position 600 in a 1,000-byte file is 60 percent for Quenby. For the configurator (600 - 1) /
    // 256 gives 2 whole pieces, 512 bytes, so 51. A piece counts once parsing has passed its last
    // byte: 256 gives none, 257 gives one.
    void progressAt(std::size_t parsed, std::size_t size) {
        if (!events_.progress || size == 0) return;
        std::size_t shown = parsed;
        if (!quenby()) {
            // The configurator shows progress after each whole 256-byte piece.
            const std::size_t pieces = parsed == 0 ? 0 : (parsed - 1) / 256;
            shown = std::min(pieces * 256, size);
        }
        const int percent = static_cast<int>(std::min<std::size_t>(shown, size) * 100 / size);
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            events_.progress(percent);
        }
    }

    int sendPacket(const std::string& packet) {
        if (quenby()) {
            // Each of the three sends has up to three replies judged. "FN" leads straight to the
            // next send; other text makes it read on, and after the third such reply a fourth is
            // read and dropped before the packet goes out again.
            for (int send = 0; send < 3; ++send) {
                Reply r = sar(packet);
                if (r.failed()) return kProgramTransferFailed;
                for (int judged = 1;; ++judged) {
                    if (r.text == "FA") return kDownloaded;
                    if (r.text == "FN") break;
                    if (r.text == "FF") return kProgramTransferFailed;
                    r = readMore(units(2));
                    if (r.failed()) return kProgramTransferFailed;
                    if (judged == 3) break;   // the reply after the third other one is not judged
                }
            }
            return kProgramTransferFailed;
        }
        // Becomes the caption of the time-out message, so the user sees the terminal's last text.
        // After an unknown reply, one more is read for this text alone, and the packet is sent
        // again whatever it says.
        std::string last;
        for (int send = 0; send < 3; ++send) {
            Reply r = sar(packet);
            last = r.text;
            if (r.text == "FA") return kDownloaded;
            if (r.text == "FN") continue;
            if (r.text == "FF") return fail(kProgramTransferFailed, "Error on downloading!");
            r = readMore(replyWait());
            last = r.text;
        }
        return fail(kProgramTransferFailed, "Error : Time out !!", last);
    }

    int run(std::string_view file) {
        const ProgramParse parsed = parseProgramFile(file);
        if (!parsed.image) return fail(kProgramTransferFailed, "Error on downloading!");
        const ProgramImage& image = *parsed.image;

        if (int r = handshake(); r != kDownloaded) return r;
        if (int r = erase(); r != kDownloaded) return r;
        if (events_.transferStarting) events_.transferStarting();
        for (const ProgramPacket& packet : image.packets) {
            progressAt(packet.parsedTo, image.fileSize);
            if (int r = sendPacket(packet.bytes); r != kDownloaded) return r;
        }
        // Packets report their position before they are sent; this call adds the end record's
        // line, which takes Quenby to 100 when nothing follows that record.
        progressAt(image.endParsedTo, image.fileSize);
        const Reply end = sar(endPacket());
        // Quenby needs a reply to the end packet before it reports success (its text is not
        // looked at); the configurator does not check it.
        if (quenby() && (end.failed() || !end.anyBytes)) return kProgramTransferFailed;
        return kDownloaded;
    }

private:
    Exchange& ex_;
    const Policy& policy_;
    const Events& events_;
    // Only changes are reported. Starting at 0 means that 0 percent is not reported at the
    // beginning.
    int lastPercent_ = 0;
};

} // namespace

int programDownload(Exchange& exchange, std::string_view programFile, const Policy& policy, const Events& events) {
    return Run(exchange, policy, events).run(programFile);
}

} // namespace download
