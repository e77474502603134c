/*
 * Sends a settings record to a terminal one acknowledged block at a time. settingsDownload repeats
 * the handshake until it is answered, then fetches the record, pads it into an image and walks
 * that image, building each block with its sum and index just before sending it. Only the reply
 * text "ACK" moves it forward. No state outlives a call, so another attempt starts again from the
 * handshake.
 */
#include "emucfg/download/settings_download.h"

namespace emucfg::download {

namespace {
constexpr auto kReplyWait = std::chrono::milliseconds(2500);
constexpr int kHandshakeSends = 3;
constexpr int kBlockSends = 6;
} // namespace

// The extra block comes even for an exact multiple: 250 bytes give 3 blocks, 300 give 4, the last
// all zeros.
std::size_t settingsBlockCount(std::size_t recordSize) { return recordSize / kSettingsBlockData + 1; }

std::string settingsImage(std::string_view record) {
    std::string image(record);
    image.resize(settingsBlockCount(record.size()) * kSettingsBlockData, '\0');
    return image;
}

std::string settingsBlock(std::string_view image, std::size_t i) {
    std::string block(kSettingsBlockSize, '\0');
    unsigned sum = 0;
    for (std::size_t k = 0; k < kSettingsBlockData; ++k) {
        const std::size_t at = i * kSettingsBlockData + k;
        const char c = at < image.size() ? image[at] : '\0';
        block[k] = c;
        sum += static_cast<unsigned char>(c);
    }
    // Two bytes are enough: 100 bytes of 255 sum to 25,500 (0x639C), sent as 0x63 then 0x9C.
    block[100] = static_cast<char>(sum >> 8);
    block[101] = static_cast<char>(sum & 0xFF);
    block[102] = static_cast<char>(i & 0xFF);
    return block;
}

std::string_view blockFailureCaption(EditionKind edition) { return edition == EditionKind::VT ? "Download" : "Error"; }

int settingsDownload(::download::Exchange& exchange, const std::function<std::string()>& record, EditionKind edition,
                     const ::download::Events& events) {
    using ::download::sendAndRead;
    bool acknowledged = false;
    for (int send = 0; send < kHandshakeSends && !acknowledged; ++send) {
        const ::download::Reply reply = sendAndRead(exchange, kSettingsHandshake, kReplyWait);
        if (reply.failed()) return 0;
        acknowledged = reply.text == "ACK";
    }
    if (!acknowledged) return 0;
    if (events.transferStarting) events.transferStarting();

    // Taken once, so resends and later blocks come from the same snapshot even if the settings
    // change meanwhile.
    const std::string image = settingsImage(record ? record() : std::string());
    const std::size_t blocks = image.size() / kSettingsBlockData;
    const auto fail = [&] {
        if (events.failed) events.failed({"Error on downloading!", std::string(blockFailureCaption(edition))});
        return 0;
    };
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::string block = settingsBlock(image, i);
        acknowledged = false;
        for (int send = 0; send < kBlockSends && !acknowledged; ++send) {
            const ::download::Reply reply = sendAndRead(exchange, block, kReplyWait);
            // A link that failed (the terminal closed it) gets no more sends.
            if (reply.failed()) return fail();
            acknowledged = reply.text == "ACK";
        }
        if (!acknowledged) return fail();
        if (events.progress) events.progress(static_cast<int>(i + 1));
    }
    return 1;
}

} // namespace emucfg::download
