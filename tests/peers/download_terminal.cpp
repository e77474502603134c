/*
 * Cuts the bytes of a download into messages by the current mode, logs them and answers as scripts
 * or defaults say. On a real line, start launches a thread whose loop reads the descriptor and
 * passes bytes to handleBytes; that hands whole messages to handleMessage, where pick chooses the
 * answer and deliver sends it. A detached terminal takes the same path on the caller's thread
 * through feed. Scripts, logs and counters are shared with the caller under mutex_, while the
 * receive buffer and the mode belong to the thread that handles bytes.
 */
#include "tests/peers/download_terminal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace peers {

namespace {

// Maps termios speed constants to bits per second, since the constants need not equal their rates.
// A speed outside this list gives 0, which byteTime takes as no pacing.
unsigned rateOf(speed_t s) {
    switch (s) {
    case B115200: return 115200;
    case B57600: return 57600;
    case B38400: return 38400;
    case B19200: return 19200;
    case B9600: return 9600;
    case B4800: return 4800;
    case B2400: return 2400;
    default: return 0;
    }
}

std::string hex8(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// The cast keeps bytes of 128 and above positive where char is signed. Callers keep the low byte
// for packets and pieces, and two bytes for settings blocks.
unsigned sumOf(std::string_view bytes) {
    unsigned s = 0;
    for (char c : bytes) s += static_cast<unsigned char>(c);
    return s;
}

constexpr std::size_t kBlockSize = 103;
constexpr std::size_t kBlockData = 100;
constexpr std::string_view kHandshake = "KXSCPD\r";

// "ACK" with or without its CR, now or later: what the PC takes as acceptance.
bool saysAck(const DownloadTerminal::Answer& a) {
    auto ack = [](const std::string& b) { return b == "ACK\r" || b == "ACK"; };
    // A late ACK counts only when nothing went out first; other bytes now with an ACK later are
    // not acceptance.
    return ack(a.bytes) || (a.bytes.empty() && ack(a.later));
}

} // namespace

std::unique_ptr<DownloadTerminal> DownloadTerminal::onPty(int masterFd) {
    std::unique_ptr<DownloadTerminal> t(new DownloadTerminal);
    t->fd_ = masterFd;
    return t;
}

std::unique_ptr<DownloadTerminal> DownloadTerminal::onUdp() {
    std::unique_ptr<DownloadTerminal> t(new DownloadTerminal);
    t->transport_ = Transport::Udp;
    // Set before anything can throw, so that a failed bind still closes the socket through the
    // unique_ptr's destructor.
    t->ownsFd_ = true;
    t->fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (t->fd_ < 0) throw std::runtime_error("socket");
    // The port stays 0, which lets the system choose a free one; getsockname reads it back below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(t->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(t->fd_, reinterpret_cast<sockaddr*>(&a), &len);
    t->udpPort_ = ntohs(a.sin_port);
    return t;
}

std::unique_ptr<DownloadTerminal> DownloadTerminal::onTcp(std::uint16_t port) {
    std::unique_ptr<DownloadTerminal> t(new DownloadTerminal);
    t->transport_ = Transport::Tcp;
    t->ownsFd_ = true;
    // fd_ stays at -1, which run takes as the cue to connect.
    t->tcpPort_ = port;
    return t;
}

DownloadTerminal::~DownloadTerminal() {
    // The thread has to be joined before the descriptor goes, because run may still be polling or
    // reading it.
    stop();
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void DownloadTerminal::setCheckedMode(bool checked) {
    std::lock_guard lock(mutex_);
    checked_ = checked;
}

std::unique_ptr<DownloadTerminal> DownloadTerminal::detached() {
    std::unique_ptr<DownloadTerminal> t(new DownloadTerminal);
    t->transport_ = Transport::Detached;
    return t;
}

std::string DownloadTerminal::feed(std::string_view bytes) {
    handleBytes(bytes.data(), bytes.size());
    // Empties answered_ while returning it, so each call yields only its own answers. A partial
    // message stays in buffer_ for the next call.
    return std::exchange(answered_, {});
}

void DownloadTerminal::expectSettings(std::size_t recordSize) {
    std::lock_guard lock(mutex_);
    settingsSize_ = recordSize;
}

void DownloadTerminal::script(Step step, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    auto& q = scripted_[step];
    // Appended, so answers queued earlier for this step are still used first.
    for (auto& a : answers) q.push_back(std::move(a));
}

void DownloadTerminal::always(Step step, Answer answer) {
    std::lock_guard lock(mutex_);
    always_[step] = std::move(answer);
}

void DownloadTerminal::start() {
    if (running_ || transport_ == Transport::Detached) return;
    // Created before the thread, which polls it from its first pass.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void DownloadTerminal::stop() {
    if (!running_) return;
    // The count written here is never read back, so wake_ stays readable and whichever poll run
    // reaches next sees it. The descriptor is closed only after the join, as the thread uses it
    // until then.
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
    running_ = false;
}

bool DownloadTerminal::connectTcp() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(tcpPort_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return false;
    }
    // While the thread runs, fd_ is used by it alone and needs no lock; connections_ is also read
    // by callers.
    fd_ = s;
    std::lock_guard lock(mutex_);
    ++connections_;
    return true;
}

void DownloadTerminal::connectionEnded() {
    ::close(fd_);
    // Makes run connect again on its next pass. Logs, scripts and the flash image survive the
    // connection; piece and block progress is reset when a later handshake starts a download.
    fd_ = -1;
    buffer_.clear();
    mode_ = Mode::Commands;
    hungUp_ = false;
}

void DownloadTerminal::run() {
    std::vector<char> buf(65536);
    for (;;) {
        if (transport_ == Transport::Tcp && fd_ < 0 && !connectTcp()) {
            // Waiting on wake_ serves as the retry delay and still lets stop end the thread at
            // once.
            pollfd w{wake_, POLLIN, 0};
            if (::poll(&w, 1, 10) > 0) return;
            continue;
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // wake_ is looked at before the line, so stop wins even when bytes are waiting.
        if (r < 0 || (p[1].revents & POLLIN)) return;
        // The descriptor is not open, and polling it again would return at once for ever.
        if (p[0].revents & POLLNVAL) return;
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (transport_ == Transport::Tcp) {
            const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {   // the PC closed the connection
                connectionEnded();
                continue;
            }
            // A hang-up shuts only the sending half, so the PC's bytes can still arrive. They are
            // counted, one entry a read, and not parsed.
            if (hungUp_) {
                std::lock_guard lock(mutex_);
                received_.push_back("after close " + std::to_string(n));
                continue;
            }
            handleBytes(buf.data(), static_cast<std::size_t>(n));
        } else if (transport_ == Transport::Udp) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) continue;
            // Stored before the bytes are handled, so the answer goes to whoever sent this
            // datagram.
            peerAddress_.assign(reinterpret_cast<char*>(&from), reinterpret_cast<char*>(&from) + len);
            handleBytes(buf.data(), static_cast<std::size_t>(n));
        } else {
            const ssize_t n = ::read(fd_, buf.data(), buf.size());
            if (n <= 0) {
                // The slave side is closed (EIO): wait for the PC to open it again.
                if (n < 0 && errno == EIO) {
                    // With the slave closed, poll reports a hang-up at once, so this pause keeps
                    // the loop from spinning.
                    pollfd w{wake_, POLLIN, 0};
                    if (::poll(&w, 1, 20) > 0) return;
                }
                continue;
            }
            termios t{};
            // Read again with every chunk and before its time is worked out, so a new rate set by
            // the PC takes effect without a restart.
            if (tcgetattr(fd_, &t) == 0) {
                std::lock_guard lock(mutex_);
                rate_ = rateOf(cfgetospeed(&t));
            }
            const auto now = std::chrono::steady_clock::now();
            // lineFree_ is the moment the simulated wire falls idle. A chunk starts now on an idle
            // wire, or queues behind earlier bytes; at 9600, 96 bytes add about 100 ms.
            if (lineFree_ < now) lineFree_ = now;
            lineFree_ += byteTime() * n;
            handleBytes(buf.data(), static_cast<std::size_t>(n));
        }
    }
}

std::chrono::nanoseconds DownloadTerminal::byteTime() const {
    // rate_ is written only on this thread.
    if (transport_ != Transport::Pty || rate_ == 0) return std::chrono::nanoseconds(0);
    // Ten bits a byte, in whole nanoseconds: 115200 gives 86,805.
    return std::chrono::nanoseconds(10'000'000'000LL / rate_);
}

void DownloadTerminal::send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (transport_ == Transport::Detached) {
        answered_ += bytes;
    } else if (transport_ == Transport::Udp) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(peerAddress_.data()),
                 static_cast<socklen_t>(peerAddress_.size()));
    } else if (transport_ == Transport::Tcp) {
        // All of it in one send: a burst reaches the PC as one segment where it fits.
        std::size_t done = 0;
        while (done < bytes.size()) {
            // Without MSG_NOSIGNAL, sending to a PC that has closed could raise SIGPIPE and end
            // the whole test process.
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    } else {
        // The reply goes out after the command's last byte has arrived, and the PC sees it once its
        // own bytes have crossed the line.
        const auto now = std::chrono::steady_clock::now();
        if (lineFree_ < now) lineFree_ = now;
        lineFree_ += byteTime() * static_cast<long long>(bytes.size());
        // The sleep comes before the write, so the reply appears whole at the time its last byte
        // would have crossed. "ACK" with its CR takes about 0.35 ms at 115200.
        std::this_thread::sleep_until(lineFree_);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    std::lock_guard lock(mutex_);
    out_ += bytes.size();
    // byteTime is zero on every transport but the pseudo-terminal, so wire_ does not grow on the
    // others.
    wire_ += byteTime() * static_cast<long long>(bytes.size());
}

// A queued scripted answer is used up first, then the standing one from always, then the caller's
// fallback. A scripted silence counts as an answer and does not fall through. It takes mutex_, so
// callers must not hold it.
DownloadTerminal::Answer DownloadTerminal::pick(Step step, const Answer& fallback) {
    std::lock_guard lock(mutex_);
    auto& q = scripted_[step];
    if (!q.empty()) {
        Answer a = q.front();
        q.pop_front();
        return a;
    }
    if (auto it = always_.find(step); it != always_.end()) return it->second;
    return fallback;
}

void DownloadTerminal::deliver(const Answer& a) {
    if (a.hangsUp) {
        // Shutting only the sending half shows the PC an end of stream while run keeps reading
        // until the PC closes too. Unhandled bytes and any transfer in progress are dropped.
        if (transport_ == Transport::Tcp && !hungUp_) {
            ::shutdown(fd_, SHUT_WR);
            hungUp_ = true;
            buffer_.clear();
            mode_ = Mode::Commands;
        }
        return;
    }
    send(a.bytes);
    if (!a.later.empty()) {
        // This blocks the thread that handles bytes, so whatever the PC sends meanwhile stays
        // unread until the later part has gone.
        std::this_thread::sleep_for(a.after);
        send(a.later);
    }
}

void DownloadTerminal::answer(Step step, const Answer& fallback) { deliver(pick(step, fallback)); }

void DownloadTerminal::handleBytes(const char* data, std::size_t n) {
    {
        std::lock_guard lock(mutex_);
        in_ += n;
        wire_ += byteTime() * static_cast<long long>(n);
    }
    buffer_.append(data, n);
    // One read may hold several messages or part of one. The mode is looked at afresh on each
    // pass, since the message just handled may change how the next bytes are cut.
    for (;;) {
        if (buffer_.empty()) return;
        std::size_t size = 0;
        if (hungUp_) {
            std::lock_guard lock(mutex_);
            received_.push_back("after close " + std::to_string(buffer_.size()));
            buffer_.clear();
            return;
        }
        if (mode_ == Mode::Basic) {
            // Pieces carry no length or end mark, so the cut relies on the sizes worked out
            // beforehand, check byte included.
            size = basicSizes_.front();
        } else if (mode_ == Mode::Settings && buffer_ != kHandshake) {
            // The handshake is compared with the whole buffer, so a retry is recognised when its
            // seven bytes are in and nothing follows them. It then goes to the CR search below.
            size = kBlockSize;
        } else if (buffer_[0] == 'S' && (buffer_.size() < 2 || buffer_[1] == '3' || buffer_[1] == '7')) {
            if (buffer_.size() < 3) return;
            // Cut by length, because address and data bytes may equal CR. The count covers
            // address, data and checksum; 'S', the type, the count itself and CR add four, so a
            // count of 5 makes 9 bytes.
            size = static_cast<unsigned char>(buffer_[2]) + 4u;
        } else {
            const auto cr = buffer_.find('\r');
            if (cr == std::string::npos) {
                // Text without a CR waits for more, but is discarded past 4096 bytes so the buffer
                // cannot grow without limit.
                if (buffer_.size() > 4096) buffer_.clear();
                return;
            }
            size = cr + 1;
        }
        if (buffer_.size() < size) return;
        const std::string message = buffer_.substr(0, size);
        buffer_.erase(0, size);
        handleMessage(message);
    }
}

void DownloadTerminal::handleMessage(const std::string& m) {
    // Both helpers lock mutex_ for each entry. The mutex is not recursive, so neither may be
    // called with it held.
    auto log = [&](const std::string& line) {
        std::lock_guard lock(mutex_);
        received_.push_back(line);
    };
    auto fault = [&](const std::string& what) {
        std::lock_guard lock(mutex_);
        faults_.push_back(what);
    };

    // A message of another length in this mode is the handshake retry, which goes on to the text
    // commands.
    if (mode_ == Mode::Settings && m.size() == kBlockSize) {
        handleBlock(m);
        return;
    }
    if (mode_ == Mode::Basic) {
        const std::size_t body = m.size() - (basicChecked_ ? 1 : 0);
        log("piece " + std::to_string(body));
        bool good = true;
        // The check byte is the inverted low byte of the sum: a piece 01 02 sums to 3 and needs
        // FC.
        if (basicChecked_ && static_cast<unsigned char>(m.back()) != (~sumOf(m.substr(0, body)) & 0xFF)) {
            fault("piece " + std::to_string(body) + ": bad check byte");
            good = false;
        }
        // Whether the piece counts is decided by what the terminal answers.
        const Answer a = pick(Step::Piece, reply(good ? "ACK" : "NAK"));
        // A scripted ACK takes even a bad piece. A refused piece keeps its place at the front of
        // basicSizes_, so in checked mode the same size is expected again.
        const bool delivered = a.bytes == "ACK\r";
        if (delivered) {
            const std::string piece = m.substr(0, body);
            basicSizes_.erase(basicSizes_.begin());
            const std::size_t extra = basicChecked_ ? 1 : 0;
            auto count = [&] {
                // Low byte first: 10 01 reads as 272.
                return static_cast<unsigned char>(piece[0]) | static_cast<unsigned char>(piece[1]) << 8;
            };
            // basicStage_ tells which piece has just been delivered. The header is kept apart,
            // while all later pieces, the two counts included, join the file bytes.
            switch (basicStage_) {
            case 0: basicHeader_ = piece; basicStage_ = 1; break;
            case 1: basicFileBytes_ += piece; basicStage_ = 2; break;
            case 2: {
                basicFileBytes_ += piece;
                const unsigned a1 = count();
                // The half is rounded up: a count of 5 gives 5 + 3 = 8 blocks, followed by the
                // second count.
                basicSizes_.assign(a1 + (a1 + 1) / 2, 64 + extra);
                basicSizes_.push_back(2 + extra);
                basicStage_ = 3;
                break;
            }
            case 3:
                basicFileBytes_ += piece;
                // The second count is the last entry of the list; the blocks before it are only
                // stored.
                if (piece.size() == 2 && basicSizes_.empty()) {
                    const unsigned b = count();
                    basicSizes_.assign(b, 64 + extra);
                    basicStage_ = 4;
                }
                break;
            default: basicFileBytes_ += piece; break;
            }
            // A second count of 0 leaves the list empty and ends the download here.
            if (basicSizes_.empty() && basicStage_ >= 4) mode_ = Mode::Commands;
        } else if (!basicChecked_) {
            mode_ = Mode::Commands;   // a plain-mode terminal gives up
        }
        deliver(a);
        return;
    }

    if (m.size() >= 2 && m[0] == 'S' && (m[1] == '3' || m[1] == '7')) {
        const std::size_t n = static_cast<unsigned char>(m[2]);
        bool good = true;
        // Five is the least a packet can count: four address bytes and the checksum.
        if (n < 5) {
            fault("packet count " + std::to_string(n) + " below 5");
            good = false;
        } else if ((sumOf(std::string_view(m).substr(2, n + 1)) & 0xFF) != 0xFF) {
            // The sum runs from the count through the checksum and must end in FF, as 05 + FA does
            // in the end packet.
            fault("packet checksum");
            good = false;
        }
        if (m.back() != '\r') {
            fault("packet without CR");
            good = false;
        }
        if (n > 250) {
            fault("packet count past 255");
            good = false;
        }
        // High byte first. With a count below 5 the address bytes may not all be there, so 0 is
        // logged.
        const std::uint32_t address = n >= 5 ? (static_cast<std::uint32_t>(static_cast<unsigned char>(m[3])) << 24 |
                                                 static_cast<std::uint32_t>(static_cast<unsigned char>(m[4])) << 16 |
                                                 static_cast<std::uint32_t>(static_cast<unsigned char>(m[5])) << 8 |
                                                 static_cast<unsigned char>(m[6]))
                                              : 0;
        if (m[1] == '7') {
            log("S7");
            // The length is given because the literal holds zero bytes, where a conversion from a
            // plain C string would stop.
            if (m != std::string("S7\x05\x00\x00\x00\x00\xFA\r", 9)) {
                fault("end packet");
                good = false;
            }
            if (good) {
                std::lock_guard lock(mutex_);
                endSeen_ = true;
            }
            answer(Step::EndPacket, reply("FA"));
            return;
        }
        log("S3 " + hex8(address) + " " + std::to_string(n >= 5 ? n - 5 : 0));
        Answer fallback = reply(good ? "FA" : "FN");
        // The flash takes the data when the terminal accepts the packet.
        const Answer a = pick(Step::Packet, fallback);
        // A bad packet is not stored even under a scripted FA; a good one is stored whether FA
        // goes out now or later.
        if (good && (a.bytes == "FA\r" || a.later == "FA\r")) {
            std::lock_guard lock(mutex_);
            // Data starts at offset 7, and a count of 37 carries 32 bytes. Writing i + 5 < n
            // avoids an unsigned wrap for small counts. A repeated packet overwrites the same
            // addresses.
            for (std::size_t i = 0; i + 5 < n; ++i) flash_[address + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(m[7 + i]);
        }
        // Sent after the flash is updated, so a caller who has seen the answer finds the data
        // there.
        deliver(a);
        return;
    }

    const std::string text = m.substr(0, m.size() - 1);
    if (text.empty()) {
        log("CR");
        answer(Step::Ready, reply("FN"));
    } else if (text == "DRAVELT") {
        log(text);
        answer(Step::Dravelt, reply("FN"));
    } else if (text == "DOWNLOAD") {
        log(text);
        answer(Step::Download, reply("ACK2"));
    } else if (text == ":ERASE") {
        log(text);
        answer(Step::Erase, reply("FA"));
    } else if (text == "KXSCPD") {
        log(text);
        bool checked;
        std::size_t settings;
        {
            // Copied under the lock because the caller may change both while the thread runs; it
            // is released before pick locks again.
            std::lock_guard lock(mutex_);
            checked = checked_;
            settings = settingsSize_;
        }
        if (settings > 0) {
            const Answer a = pick(Step::Handshake, reply("ACK"));
            // Left first, so that a retry answered with a refusal does not stay in Settings mode.
            mode_ = Mode::Commands;
            if (saysAck(a)) {
                mode_ = Mode::Settings;
                settingsRecordSize_ = settings;
                // Rounded up: 59,784 bytes take 598 blocks, the last holding 84 bytes of the
                // record.
                settingsBlocks_ = (settings + kBlockData - 1) / kBlockData;
                nextBlock_ = 0;
                settingsImage_.clear();
            }
            deliver(a);
            return;
        }
        basicChecked_ = checked;
        basicStage_ = 0;
        basicFileBytes_.clear();
        basicHeader_.clear();
        // Only these three sizes are known in advance; the counts supply the rest. Checked mode
        // makes them 101, 9 and 3.
        basicSizes_ = {100 + std::size_t(checked), 8 + std::size_t(checked), 2 + std::size_t(checked)};
        // Plain mode takes pieces straight after its ACK, while checked mode goes on reading text
        // until "000300" confirms.
        if (!checked) mode_ = Mode::Basic;
        const Answer a = pick(Step::Handshake, reply(checked ? "FK" : "ACK"));
        if (a.bytes != "ACK\r") mode_ = Mode::Commands;
        deliver(a);
    } else if (text == "000300") {
        log(text);
        // Scripted answers only: "always" is not consulted for the confirmation.
        Answer a = reply("ACK");
        {
            std::lock_guard lock(mutex_);
            auto& q = scripted_[Step::Confirm];
            if (!q.empty()) {
                a = q.front();
                q.pop_front();
            }
        }
        // Anything but a NAK moves on to the pieces, silence included.
        if (a.bytes != "NAK\r") mode_ = Mode::Basic;
        // Delivered after the mode is set, because a hang-up on TCP must be able to put it back to
        // Commands.
        deliver(a);
    } else if (text == "END") {
        log(text);
        answer(Step::End, reply("ACK"));
    } else {
        // Other text is logged without an answer, and no step exists to script one.
        log("text " + text);
    }
}

void DownloadTerminal::handleBlock(const std::string& m) {
    const std::size_t i = nextBlock_;
    const std::string name = "block " + std::to_string(i);
    bool good = true;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(name);
        const unsigned sum = sumOf(std::string_view(m).substr(0, kBlockData));
        // High byte first: 100 bytes of FF sum to 25,500, sent as 63 9C, so two bytes hold any
        // sum.
        if (static_cast<unsigned char>(m[100]) != (sum >> 8) || static_cast<unsigned char>(m[101]) != (sum & 0xFF)) {
            faults_.push_back(name + ": sum");
            good = false;
        }
        // The number wraps, so block 300 carries 44.
        if (static_cast<unsigned char>(m[102]) != i % 256) {
            faults_.push_back(name + ": index " + std::to_string(static_cast<unsigned char>(m[102])));
            good = false;
        }
    }
    const Answer a = pick(Step::Block, reply(good ? "ACK" : "NAK"));
    // Both are needed: a bad block that a script accepts, or a good one it refuses, leaves
    // nextBlock_ alone and the same number is awaited again.
    if (good && saysAck(a)) {
        settingsImage_.append(m, 0, kBlockData);
        if (++nextBlock_ == settingsBlocks_) {
            mode_ = Mode::Commands;
            std::lock_guard lock(mutex_);
            // The search starts where the record ends, so it sees only padding: 16 bytes for a
            // record of 59,784. A record that fills its last block has none and passes.
            if (settingsImage_.find_first_not_of('\0', settingsRecordSize_) != std::string::npos)
                faults_.push_back("settings padding");
            settingsRecord_ = settingsImage_.substr(0, settingsRecordSize_);
        }
    }
    deliver(a);
}

std::vector<std::string> DownloadTerminal::received() const {
    // The copy is made under the lock, so the caller can go through it while the thread keeps
    // logging.
    std::lock_guard lock(mutex_);
    return received_;
}
std::vector<std::string> DownloadTerminal::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}
std::map<std::uint32_t, std::uint8_t> DownloadTerminal::flash() const {
    std::lock_guard lock(mutex_);
    return flash_;
}
bool DownloadTerminal::endPacketSeen() const {
    std::lock_guard lock(mutex_);
    return endSeen_;
}
std::string DownloadTerminal::basicHeader() const {
    std::lock_guard lock(mutex_);
    return basicHeader_;
}
std::string DownloadTerminal::basicFile() const {
    std::lock_guard lock(mutex_);
    return basicFileBytes_;
}
unsigned DownloadTerminal::lineRate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}
std::string DownloadTerminal::settingsRecord() const {
    std::lock_guard lock(mutex_);
    return settingsRecord_;
}
int DownloadTerminal::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}
std::uint64_t DownloadTerminal::bytesFromPc() const {
    std::lock_guard lock(mutex_);
    return in_;
}
std::uint64_t DownloadTerminal::bytesToPc() const {
    std::lock_guard lock(mutex_);
    return out_;
}
std::chrono::nanoseconds DownloadTerminal::wireTime() const {
    std::lock_guard lock(mutex_);
    return wire_;
}
void DownloadTerminal::clearLog() {
    std::lock_guard lock(mutex_);
    // Only the message and fault lists are emptied; the flash image, byte counters and queued
    // scripts stay.
    received_.clear();
    faults_.clear();
}

} // namespace peers
