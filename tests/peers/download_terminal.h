#pragma once
// A terminal that takes downloads, on the far end of a pseudo-terminal (the PC opens the slave
// side as its COM port), on a loopback UDP socket, or as a TCP client of a PC that listens.
//
// What it understands:
//   text commands ended by CR: a lone CR and "DRAVELT" (ready handshake), "DOWNLOAD", ":ERASE",
//     "KXSCPD" (BASIC handshake), "000300" (checked-mode confirmation), "END";
//   program packets: 'S' '3' N <4-byte address> <N - 5 data bytes> <checksum> CR and the end packet
//     'S' '7' 05 00 00 00 00 FA CR. Each packet's count, checksum and CR are checked; accepted
//     packets are written into a rebuilt flash image;
//   BASIC pieces after the handshake: the 100-byte header, the 8-byte head, the 2-byte count A,
//     A + (A + 1) / 2 blocks of 64 bytes, the count B, B blocks, each followed by a check byte in
//     checked mode;
//   settings blocks, once `expectSettings` said so: "KXSCPD" opens a settings download of
//     (record size + 99) / 100 blocks of 103 bytes (100 data bytes, their sum high byte first, the
//     block number modulo 256). Every block's sum and index are checked; accepted blocks rebuild
//     the record, and the padding after it must be zero. A lone "KXSCPD" CR where a block should
//     start is taken as a new handshake (a retry), so a record must not hold those 7 bytes at the
//     start of a block.
//
// Default answers: "FN" to CR and "DRAVELT", "ACK2" to "DOWNLOAD", "FA" to ":ERASE", "FA" to a good
// packet and "FN" to a bad one, "FA" to the end packet, "ACK" (or "FK" in checked mode) to
// "KXSCPD", "ACK" to "000300", to a good piece ("NAK" to a bad one in checked mode) and to "END";
// with settings expected, "ACK" to "KXSCPD" and to a good block, "NAK" to a bad one.
// Any step can be scripted with other answers, garbage, silence or (TCP) a hang-up. A packet, a
// piece or a block counts as delivered only when the terminal answers it with acceptance ("FA";
// "ACK", with or without CR).
//
// On a pseudo-terminal it reads the rate the PC set (the master sees the slave's settings) and
// paces every byte both ways at that rate, 10 bits a byte. On TCP it connects to 127.0.0.1 at the
// given port, retrying every 10 ms until a listener takes it; when the PC closes the connection the
// terminal forgets any transfer in progress and connects again (so a retry's new listener gets it).
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace peers {

class DownloadTerminal {
public:
    enum class Step { Ready, Dravelt, Download, Erase, Packet, EndPacket, Handshake, Confirm, Piece, End, Block };

    // Raw bytes to send back (empty: say nothing); `later`, when not empty, follows after `after`
    // (an erase that answers "FB" now and "FA" when done).
    struct Answer {
        std::string bytes;
        std::chrono::milliseconds after{0};
        std::string later;
        bool hangsUp = false;
    };
    static Answer reply(const std::string& text) { return {text + "\r", {}, {}, false}; }
    static Answer silence() { return {}; }
    // Bytes exactly as given: "ACK" without CR, a burst of 300 bytes.
    static Answer raw(std::string bytes) { return {std::move(bytes), {}, {}, false}; }
    // TCP: the terminal closes its side of the connection instead of answering. It still reads, and
    // logs whatever the PC sends after that as "after close <bytes>". On a pseudo-terminal: silence.
    static Answer hangUp() { return {{}, {}, {}, true}; }

    // The far end of a pseudo-terminal; the fd stays the caller's.
    static std::unique_ptr<DownloadTerminal> onPty(int masterFd);
    // A UDP socket on 127.0.0.1 (see `udpPort`).
    static std::unique_ptr<DownloadTerminal> onUdp();
    // A TCP client of the PC listening on 127.0.0.1:`port` (connects once started).
    static std::unique_ptr<DownloadTerminal> onTcp(std::uint16_t port);
    // On no line, for tests of the terminal's own framing: never started; `feed` hands it bytes on
    // the caller's thread as if they had arrived and returns what it answered.
    static std::unique_ptr<DownloadTerminal> detached();
    std::string feed(std::string_view bytes);

    DownloadTerminal(const DownloadTerminal&) = delete;
    DownloadTerminal& operator=(const DownloadTerminal&) = delete;
    ~DownloadTerminal();

    std::uint16_t udpPort() const { return udpPort_; }
    // Answers "FK" to "KXSCPD" and expects check bytes.
    void setCheckedMode(bool checked);
    // "KXSCPD" opens a settings download of a record of `recordSize` bytes (59,784 for the TN5250
    // record, 59,659 for the VT one) instead of a BASIC program download.
    void expectSettings(std::size_t recordSize);
    // Answers for the next occurrences of `step`, in order; then the defaults again.
    void script(Step step, std::vector<Answer> answers);
    // Answers every occurrence of `step` with `answer` from now on.
    void always(Step step, Answer answer);

    void start();
    void stop();

    // What arrived, one line a message: "CR", "DRAVELT", ":ERASE", "S3 00010000 32" (address,
    // data bytes), "S7", "KXSCPD", "piece 100", "block 5" (the block the terminal waited for),
    // "END", "text <other>", "after close 103".
    std::vector<std::string> received() const;
    // Faults seen in packets, pieces and blocks (bad count, checksum, missing CR, wrong end packet,
    // "block 5: sum", "block 5: index 7", "settings padding").
    std::vector<std::string> faults() const;
    // The flash image rebuilt from accepted packets.
    std::map<std::uint32_t, std::uint8_t> flash() const;
    bool endPacketSeen() const;
    // BASIC: the header and the ".TBO" bytes rebuilt from the delivered pieces.
    std::string basicHeader() const;
    std::string basicFile() const;
    // The record of the last settings download that delivered every block; empty before one did.
    std::string settingsRecord() const;
    // TCP: connections the terminal made so far.
    int connections() const;
    // The rate last read from the line (pseudo-terminal only).
    unsigned lineRate() const;
    // Bytes on the wire both ways since start.
    std::uint64_t bytesFromPc() const;
    std::uint64_t bytesToPc() const;
    // Wire time of those bytes at the rate they went at, 10 bits a byte.
    std::chrono::nanoseconds wireTime() const;
    void clearLog();

private:
    DownloadTerminal() = default;
    void run();
    void handleBytes(const char* data, std::size_t n);
    void handleMessage(const std::string& message);
    void handleBlock(const std::string& block);
    Answer pick(Step step, const Answer& fallback);
    void deliver(const Answer& a);
    void answer(Step step, const Answer& fallback);
    void send(const std::string& bytes);
    bool connectTcp();
    void connectionEnded();
    std::chrono::nanoseconds byteTime() const;

    enum class Transport { Pty, Udp, Tcp, Detached };
    int fd_ = -1;
    bool ownsFd_ = false;
    Transport transport_ = Transport::Pty;
    std::uint16_t tcpPort_ = 0;
    int wake_ = -1;
    std::uint16_t udpPort_ = 0;
    std::thread thread_;
    bool running_ = false;

    mutable std::mutex mutex_;
    std::map<Step, std::deque<Answer>> scripted_;
    std::map<Step, Answer> always_;
    bool checked_ = false;
    std::size_t settingsSize_ = 0;   // 0: "KXSCPD" opens a BASIC download

    // Terminal-thread state.
    std::string buffer_;
    enum class Mode { Commands, Basic, Settings } mode_ = Mode::Commands;
    std::size_t settingsBlocks_ = 0, settingsRecordSize_ = 0, nextBlock_ = 0;
    std::string settingsImage_;
    bool hungUp_ = false;
    std::string answered_;   // detached: what the terminal sent
    bool basicChecked_ = false;
    std::vector<std::size_t> basicSizes_;   // sizes still expected, known so far
    int basicStage_ = 0;
    std::string basicFileBytes_;
    std::string basicHeader_;
    std::vector<char> peerAddress_;   // UDP sender
    std::chrono::steady_clock::time_point lineFree_{};
    unsigned rate_ = 0;

    std::vector<std::string> received_;
    std::vector<std::string> faults_;
    std::map<std::uint32_t, std::uint8_t> flash_;
    bool endSeen_ = false;
    std::string settingsRecord_;
    int connections_ = 0;
    std::uint64_t in_ = 0, out_ = 0;
    std::chrono::nanoseconds wire_{0};
};

} // namespace peers
