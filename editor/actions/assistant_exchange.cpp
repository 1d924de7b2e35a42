/*
 * Sends one question over an open TLS connection and collects the reply. AskAssistant writes the
 * whole question under one deadline, then reads in pieces until a pause, the size cap, the overall
 * time limit or a failed read ends the reply. Whatever arrived by then is returned, so a failure
 * after the write shows only as a short or empty text. That text is raw; ShowableText is the
 * separate step that makes bytes displayable.
 */
#include <algorithm>
#include <chrono>
#include <climits>

#include "core/net/openssl_library.h"
#include "core/net/tls_socket.h"
#include "editor/actions/dialog_actions.h"

namespace dialogs {

namespace {

constexpr size_t kMaxReply = 64 * 1024;
// How long the reply may pause between pieces before it counts as complete.
constexpr auto kReplyPause = std::chrono::milliseconds(300);

// The whole question within one step's time-out.
bool WriteAll(SSL* ssl, const std::string& bytes) {
    // One deadline covers all chunks, so slow partial writes cannot extend the total time.
    const TlsSocket::Deadline deadline = TlsSocket::StepDeadline();
    size_t done = 0;
    while (done < bytes.size()) {
        // SSL_write takes an int length, so a larger remainder goes out in several calls.
        const int chunk = static_cast<int>(std::min<size_t>(bytes.size() - done, INT_MAX));
        const int written =
            TlsSocket::RunBounded(ssl, deadline, [&] { return Ssl().SSL_write(ssl, bytes.data() + done, chunk); });
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// One SSL_read into text, given up at deadline.
bool ReadSome(SSL* ssl, std::string& text, TlsSocket::Deadline deadline) {
    char buffer[4096];
    // Capped by the room left, so text never grows past kMaxReply; callers must leave some room,
    // since a full text would make want 0.
    const int want = static_cast<int>(std::min(sizeof buffer, kMaxReply - text.size()));
    const int got = TlsSocket::RunBounded(ssl, deadline, [&] { return Ssl().SSL_read(ssl, buffer, want); });
    if (got <= 0) return false;
    text.append(buffer, static_cast<size_t>(got));
    return true;
}

void AppendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

AssistantReply AskAssistant(SSL* ssl, const std::string& question) {
    AssistantReply reply;
    if (!ssl || question.empty()) return reply;
    if (!WriteAll(ssl, question)) return reply;
    reply.sent = true;
    if (!ReadSome(ssl, reply.text, TlsSocket::StepDeadline())) return reply;
    const int fd = Ssl().SSL_get_rfd(ssl);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2 * TlsSocket::TimeoutSeconds);
    while (reply.text.size() < kMaxReply && std::chrono::steady_clock::now() < end) {
        // Bytes already decrypted inside the SSL object do not make the socket readable, so
        // polling first could time out while part of the reply is waiting.
        if (Ssl().SSL_pending(ssl) <= 0) {
            if (fd < 0) break;
            const auto pauseEnd = std::min(end, std::chrono::steady_clock::now() + kReplyPause);
            if (!TlsSocket::WaitReady(fd, true, pauseEnd)) break;
        }
        if (!ReadSome(ssl, reply.text, end)) break;
    }
    return reply;
}

std::string ShowableText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead == '\r') {
            } else if (lead == '\n' || lead == '\t' || (lead >= 0x20 && lead != 0x7F)) {
                out += static_cast<char>(lead);
            } else {
                AppendReplacement(out);
            }
            ++i;
            continue;
        }
        // Well-formed multi-byte sequences only: no overlong forms, surrogates or values past U+10FFFF.
        size_t length = 0;
        // Smallest code point that needs this length; a lower result is an overlong form. For E2
        // 82 AC, code goes 0x02, 0x82, 0x20AC, which passes the 0x800 minimum.
        unsigned min = 0;
        unsigned code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, min = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, min = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, min = 0x10000;
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(bytes, i, length);
            i += length;
        } else {
            AppendReplacement(out);
            // Moves on by one byte only, so a valid character after a broken lead survives: C3 41
            // gives U+FFFD and then A.
            ++i;
        }
    }
    return out;
}

}  // namespace dialogs
