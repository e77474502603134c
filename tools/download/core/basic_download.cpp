/*
 * Cuts a BASIC object file into pieces and delivers them one at a time, each waiting for its
 * reply. The whole file is parsed before anything is sent, so a malformed one never reaches the
 * terminal. The handshake then picks the mode, which decides for each piece whether it carries a
 * check byte and how often it may be sent.
 */
#include "tools/download/core/basic_download.h"

namespace download {

BasicParse parseBasicProgram(std::string_view tbo, std::string_view companionIni) {
    BasicParse result;
    BasicProgram program;
    program.fileSize = tbo.size();
    program.header = std::string(companionIni.substr(0, kBasicHeaderSize));
    program.header.resize(kBasicHeaderSize, '\0');
    std::size_t pos = 0;
    auto take = [&](std::size_t n, bool block) {
        // pos never passes the end, so this subtraction cannot wrap, whereas pos + n could
        // overflow for a huge n.
        if (tbo.size() - pos < n) return false;
        pos += n;
        // pos has already moved on, so it is the offset just after the piece: the head is stored
        // with 8 and the first count with 10.
        program.pieces.push_back({std::string(tbo.substr(pos - n, n)), pos, block});
        return true;
    };
    // Reads the piece taken last, so it must be called right after the two count bytes are taken.
    // Bytes 0x90 0x01 give 0x90 + 0x100 = 400.
    auto count = [&]() {
        const auto& last = program.pieces.back().bytes;
        return static_cast<unsigned char>(last[0]) | static_cast<unsigned char>(last[1]) << 8;
    };
    auto refuse = [&](const char* why) {
        result.error = why;
        return result;
    };
    if (!take(8, false)) return refuse("the file ends in its head");
    if (!take(2, false)) return refuse("the file ends before its first count");
    const unsigned a = count();
    // The second group is half of a, rounded up: a = 5 means 5 + 3 = 8 blocks, and a = 0 means
    // none.
    for (unsigned i = 0; i < a + (a + 1) / 2; ++i)
        if (!take(kBasicBlockSize, true)) return refuse("the file is shorter than its first count says");
    if (!take(2, false)) return refuse("the file ends before its second count");
    const unsigned b = count();
    for (unsigned i = 0; i < b; ++i)
        if (!take(kBasicBlockSize, true)) return refuse("the file is shorter than its second count says");
    // Filled in only here, so a refused file has an error and no program.
    result.program = std::move(program);
    return result;
}

// Piece and check byte together sum to 0xFF in the low byte: 0x01 0x02 gets 0xFC.
std::string withCheckByte(std::string_view piece) {
    unsigned sum = 0;
    for (char c : piece) sum += static_cast<unsigned char>(c);
    std::string out(piece);
    out.push_back(static_cast<char>(~sum & 0xFF));
    return out;
}

namespace {

enum class Mode { Failed, Plain, Checked };

// An unknown reply or a timeout uses up one send, while a failed link ends the handshake at once.
// After "FK" there is no way back to the first command: three "NAK" replies to the confirmation
// are a failure.
Mode handshake(Exchange& ex, Clock::duration wait) {
    for (int send = 0; send < 3; ++send) {
        const Reply r = sendAndRead(ex, "KXSCPD\r", wait);
        if (r.failed()) return Mode::Failed;
        if (r.text == "ACK") return Mode::Plain;
        if (r.text == "FK") {
            for (int confirm = 0; confirm < 3; ++confirm) {
                const Reply c = sendAndRead(ex, "000300\r", wait);
                if (c.failed()) return Mode::Failed;
                if (c.text != "NAK") return Mode::Checked;
            }
            return Mode::Failed;
        }
    }
    return Mode::Failed;
}

bool sendPiece(Exchange& ex, std::string_view piece, Mode mode, Clock::duration wait) {
    const std::string bytes = mode == Mode::Checked ? withCheckByte(piece) : std::string(piece);
    const int sends = mode == Mode::Checked ? 6 : 1;
    for (int i = 0; i < sends; ++i) {
        const Reply r = sendAndRead(ex, bytes, wait);
        // The text counts even on a timeout, so an "ACK" whose CR missed the deadline still
        // delivers the piece.
        if (!r.failed() && r.text == "ACK") return true;
    }
    return false;
}

} // namespace

int basicDownload(Exchange& exchange, std::string_view tbo, std::string_view companionIni, const Policy& policy,
                  const Events& events) {
    const BasicParse parsed = parseBasicProgram(tbo, companionIni);
    if (!parsed.program) return kBasicTransferFailed;
    const BasicProgram& program = *parsed.program;
    const Clock::duration wait = policy.unit * 2;

    const Mode mode = handshake(exchange, wait);
    if (mode == Mode::Failed) return kTerminalNotReady;
    if (events.transferStarting) events.transferStarting();
    if (!sendPiece(exchange, program.header, mode, wait)) return kBasicTransferFailed;
    int shown = 0;
    for (const BasicPiece& piece : program.pieces) {
        if (!sendPiece(exchange, piece.bytes, mode, wait)) return kBasicTransferFailed;
        if (piece.block && events.progress && program.fileSize > 0) {
            // In a 908-byte file the first block ends at 74, which gives 7400 / 908 = 8 percent.
            // Unsent bytes after the last block are part of fileSize, so such a file stops short
            // of 100.
            const int percent = static_cast<int>(piece.sentTo * 100 / program.fileSize);
            if (percent != shown) events.progress(shown = percent);
        }
    }
    const Reply end = sendAndRead(exchange, "END\r", wait);
    return !end.failed() && end.text == "ACK" ? kDownloaded : kBasicTransferFailed;
}

} // namespace download
