// Mail handed to the user's mail client, in place of Simple MAPI's send with its dialog.
//
// The message is written as an RFC 5322 file (MIME, the text and every attachment in base64)
// into $XDG_DATA_HOME/korvane/outbox/ (~/.local/share when unset); when xdg-email is on PATH it
// then opens the user's composer with the same subject, body, recipient and attachments (its
// arguments go straight to the program, never through a shell).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct TMailAddress {
    std::string Name; // UTF-8; the address stands for it when empty
    std::string Address;
};

struct TMailMessage {
    std::optional<std::string> Subject; // UTF-8; none: no subject
    std::optional<std::string> Body;
    std::optional<TMailAddress> Originator;
    std::optional<TMailAddress> Recipient;
    std::vector<std::filesystem::path> Attachments;
};

// True once the message is in the outbox and, with xdg-email on PATH, xdg-email took it (exit 0).
// False with the reason in error (Danish) when an attachment cannot be read, the outbox file
// cannot be written, or xdg-email fails; file then names the outbox file when it was written.
bool SendMailMessage(const TMailMessage& message, std::filesystem::path& file, std::string& error);

} // namespace kv
