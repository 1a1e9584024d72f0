/*
 * Decodes UTF-8 that arrives in pieces into UTF-16 and, on Windows, puts that decoder between the
 * standard streams and the console. Console_Text swaps the buffers of std::cout and std::cerr for
 * a Console_Buffer where the handle is a console; text then runs through its pending bytes, the
 * decoder and WriteConsoleW. The swap is kept in Redirected_Streams, which the destructor reads to
 * put the old buffers back. Elsewhere the constructor and destructor do nothing.
 */
#include "cli/console_text.hpp"

#if defined(_WIN32)
#include <iostream>
#include <memory>
#include <streambuf>
#include <windows.h>
#endif

namespace vellicor {
namespace {

constexpr char16_t Replacement = 0xFFFD;

// The length of the UTF-8 sequence that `lead` starts, 0 for a byte that starts none.
std::size_t Sequence_Length(unsigned char lead) {
    // Continuation bytes (0x80 to 0xBF) cannot lead, 0xC0 and 0xC1 could lead only overlong forms,
    // and leads from 0xF5 up would pass U+10FFFF.
    return lead < 0x80   ? 1
           : lead < 0xC2 ? 0
           : lead < 0xE0 ? 2
           : lead < 0xF0 ? 3
           : lead < 0xF5 ? 4
                         : 0;
}

// True when `byte` may stand at `position` (1 to 3) of a sequence led by `lead`: no overlong
// form, no surrogate, nothing above U+10FFFF.
bool Continues(unsigned char lead, std::size_t position, unsigned char byte) {
    if ((byte & 0xC0) != 0x80) {
        return false;
    }
    // Only the second byte has a range narrowed by the lead: E0 80 80 fails here because 0x80 is
    // below 0xA0, which would make it overlong.
    if (position != 1) {
        return true;
    }
    switch (lead) {
    case 0xE0:
        return byte >= 0xA0;
    case 0xED:
        return byte < 0xA0;
    case 0xF0:
        return byte >= 0x90;
    case 0xF4:
        return byte < 0x90;
    default:
        return true;
    }
}

void Append_Code(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // A surrogate pair: U+1F600 leaves 0xF600, whose high ten bits 0x3D give 0xD83D and whose
        // low ten bits 0x200 give 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

} // namespace

std::u16string Utf8_To_Utf16::Take(std::string_view bytes) {
    pending_.append(bytes);
    std::u16string out;
    std::size_t i = 0;
    while (i < pending_.size()) {
        const auto lead = static_cast<unsigned char>(pending_[i]);
        const std::size_t length = Sequence_Length(lead);
        if (length == 0) {
            out += Replacement;
            ++i;
            continue;
        }
        std::size_t valid = 1;
        while (valid < length && i + valid < pending_.size() &&
               Continues(lead, valid, static_cast<unsigned char>(pending_[i + valid]))) {
            ++valid;
        }
        // This must come before the malformed case: E2 82 at the end waits, while E2 82 41 falls
        // through to one U+FFFD and then "A".
        if (valid < length && i + valid == pending_.size()) {
            break; // cut off: the rest comes with the next piece
        }
        if (valid < length) {
            out += Replacement;
            // Skips just the bytes that fitted; the byte that broke the sequence is looked at
            // again as a possible lead.
            i += valid;
            continue;
        }
        // The mask drops the length marker: 0x1F, 0x0F and 0x07 for two, three and four bytes.
        // ASCII goes unmasked, as 0x7F >> 1 would lose its top bit.
        const unsigned lead_bits = length == 1 ? lead : lead & (0x7Fu >> length);
        char32_t code = lead_bits;
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(pending_[i + k]) & 0x3Fu);
        }
        Append_Code(out, code);
        i += length;
    }
    pending_.erase(0, i);
    return out;
}

std::u16string Utf8_To_Utf16::Finish() {
    std::u16string out = pending_.empty() ? std::u16string{} : std::u16string(1, Replacement);
    pending_.clear();
    return out;
}

#if defined(_WIN32)

namespace {

// A stream buffer that writes its UTF-8 text to a console as UTF-16.
class Console_Buffer : public std::streambuf {
public:
    explicit Console_Buffer(HANDLE console) : console_(console) {}
    ~Console_Buffer() override {
        // sync() must run first, since it hands the last bytes to the decoder; Finish() then turns
        // a sequence still cut off into U+FFFD.
        sync();
        Write(decoder_.Finish());
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            pending_ += traits_type::to_char_type(c);
            if (pending_.size() >= Piece || pending_.back() == '\n') {
                return sync() == 0 ? c : traits_type::eof();
            }
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        return sync() == 0 ? count : 0;
    }
    int sync() override {
        const bool written = Write(decoder_.Take(pending_));
        // Cleared even after a failed write, so that text is not tried again; a cut-off sequence
        // lives on in the decoder, not here.
        pending_.clear();
        return written ? 0 : -1;
    }

private:
    static constexpr std::size_t Piece = 4096;

    bool Write(const std::u16string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const std::size_t rest = text.size() - done;
            const DWORD chunk = rest > 8192 ? 8192 : static_cast<DWORD>(rest);
            DWORD written = 0;
            if (!::WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data() + done),
                                 chunk, &written, nullptr) ||
                written == 0) {
                // Zero characters written counts as failure too, or the loop would never advance.
                return false;
            }
            done += written;
        }
        return true;
    }

    HANDLE console_;
    Utf8_To_Utf16 decoder_;
    std::string pending_;
};

struct Redirected {
    std::ostream* stream;
    std::streambuf* before;
    std::unique_ptr<Console_Buffer> buffer;
};

Redirected Redirected_Streams[2];

void Redirect_If_Console(Redirected& slot, std::ostream& stream, DWORD handle_id) {
    const HANDLE handle = ::GetStdHandle(handle_id);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) {
        return; // a file, a pipe or nothing: the bytes as they are
    }
    // Text still held by the old buffer has to go out before anything written through the new one.
    stream.flush();
    slot.stream = &stream;
    slot.buffer = std::make_unique<Console_Buffer>(handle);
    slot.before = stream.rdbuf(slot.buffer.get());
}

} // namespace

Console_Text::Console_Text() {
    Redirect_If_Console(Redirected_Streams[0], std::cout, STD_OUTPUT_HANDLE);
    Redirect_If_Console(Redirected_Streams[1], std::cerr, STD_ERROR_HANDLE);
}

Console_Text::~Console_Text() {
    for (Redirected& slot : Redirected_Streams) {
        if (slot.stream != nullptr) {
            // The order matters: flush while the console buffer is still attached, put the old one
            // back, and only then destroy it, or the stream would point to a freed buffer.
            slot.stream->flush();
            slot.stream->rdbuf(slot.before);
            slot.buffer.reset();
            slot.stream = nullptr;
        }
    }
}

#else

Console_Text::Console_Text() = default; // a terminal here takes UTF-8 as it is
Console_Text::~Console_Text() = default;

#endif

} // namespace vellicor
