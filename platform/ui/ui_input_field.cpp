// Text fields and what each content type lets through.
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <string_view>

namespace eng {

ENG_REGISTER(InputField)

namespace {

// Splits UTF-8 text into code points, each with its bytes; stray bytes are dropped.
template <class F>
void forEachCodePoint(std::string_view s, F&& visit) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 shifted right by 5 is 0x6, so two bytes. A
        // continuation byte in lead position gives 0 and is dropped.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // The length is checked against the end first, so a character cut off there is not read
        // past the text.
        bool ok = len > 0 && i + len <= s.size();
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 0x2) ok = false;
            // Each following byte adds six bits: 0xC3 0xA9 gives 3, then 3 * 64 + 41 = 233, the
            // code of é.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            // Only one byte is skipped, so a whole character right after a broken lead byte is
            // still found.
            ++i;
            continue;
        }
        visit(cp, s.substr(i, len));
        i += len;
    }
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Outside ASCII every character counts as a letter, so names in any script pass.
bool isNameLetter(char32_t c) { return isAsciiLetter(c) || c >= 0x80; }

constexpr std::string_view kEmailSymbols = "!#$%&'*+-/=?^_`{|}~.";

}  // namespace

// Goes through the text once and judges each character by what has been kept so far, not by its
// place in the input. Dropped characters leave no trace: "x-5" as an integer gives "-5".
std::string filterInput(std::string_view text, ContentType type, int limit, bool multiLine) {
    std::string out;
    int count = 0;
    bool seenDot = false;
    bool seenAt = false;
    forEachCodePoint(text, [&](char32_t c, std::string_view bytes) {
        // The limit counts kept characters, not bytes; 0 or less means none. With a limit of 2,
        // "a1b23" as an integer gives "12".
        if (limit > 0 && count >= limit) return;
        if (!multiLine && (c == '\n' || c == '\r')) return;
        // The last byte is enough: a multi-byte character ends in a byte of 0x80 or more, never in
        // a blank or apostrophe.
        const char last = out.empty() ? '\0' : out.back();
        std::string_view add = bytes;
        char upper = 0;
        switch (type) {
            case ContentType::Standard:
            case ContentType::Autocorrected:
            case ContentType::Password: break;
            case ContentType::IntegerNumber:
                if (!isDigit(c) && !(c == '-' && out.empty())) return;
                break;
            case ContentType::DecimalNumber:
                // A second dot fails this test and then the digit test below, so "1.2.3" becomes
                // "1.23".
                if (c == '.' && !seenDot) {
                    seenDot = true;
                } else if (!isDigit(c) && !(c == '-' && out.empty())) {
                    return;
                }
                break;
            case ContentType::Pin:
                if (!isDigit(c)) return;
                break;
            case ContentType::Alphanumeric:
                if (!isDigit(c) && !isAsciiLetter(c)) return;
                break;
            case ContentType::Name:
                // Words of letters, one blank or apostrophe between them, each word capitalised.
                if (c == ' ' || c == '\'') {
                    if (out.empty() || last == ' ' || last == '\'') return;
                } else if (isNameLetter(c)) {
                    // Only a to z are raised, at the start or after a blank; after an apostrophe
                    // the letter keeps its case, so "o'neil lee" becomes "O'neil Lee".
                    if (c >= 'a' && c <= 'z' && (out.empty() || last == ' ')) {
                        upper = static_cast<char>(c - 'a' + 'A');
                    }
                } else {
                    return;
                }
                break;
            case ContentType::EmailAddress:
                // A second @ is dropped: "a@b@c" gives "a@bc". The symbol test looks for codes
                // below 0x80 first, since the cast to char could turn a wider code into an
                // unrelated ASCII symbol.
                if (c == '@') {
                    if (seenAt) return;
                    seenAt = true;
                } else if (!isDigit(c) && !isAsciiLetter(c) &&
                           !(c < 0x80 && kEmailSymbols.find(static_cast<char>(c)) != std::string_view::npos)) {
                    return;
                }
                break;
        }
        if (upper) {
            out += upper;
        } else {
            out.append(add);
        }
        ++count;
    });
    return out;
}

void InputField::setText(std::string t) {
    std::string next = filterInput(t, type_, limit_, multiLine_);
    if (next == text_) return;
    text_ = std::move(next);
    onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(std::string t) { text_ = filterInput(t, type_, limit_, multiLine_); }

void InputField::setContentType(ContentType t) {
    type_ = t;
    // Text already held must obey the new rule too: "a1b2" turns into "12" under IntegerNumber. No
    // handler runs for this.
    text_ = filterInput(text_, type_, limit_, multiLine_);
}

void InputField::setCharacterLimit(int n) {
    limit_ = n > 0 ? n : 0;
    text_ = filterInput(text_, type_, limit_, multiLine_);
}

void InputField::setMultiLine(bool on) {
    multiLine_ = on;
    text_ = filterInput(text_, type_, limit_, multiLine_);
}

bool InputField::submit(std::string t) {
    if (!canInteract()) return false;
    // A changed text runs onValueChanged before onEndEdit; an unchanged one still runs onEndEdit.
    setText(std::move(t));
    // The handlers get their own copy: one may well change the field.
    const std::string done = text_;
    onEndEdit.invoke(done);
    return true;
}

void InputField::submitOperation(std::string t) {
    if (!submit(std::move(t))) log::warning("InputField on \"" + object().path() + "\" cannot be edited now");
}

void InputField::bind(ClassBuilder<InputField>& b) {
    b.base<Selectable>()
        .property("contentType", &InputField::contentType, &InputField::setContentType)
        .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .property("multiLine", &InputField::multiLine, &InputField::setMultiLine)
        .property("text", &InputField::text, &InputField::setTextWithoutNotify)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit)
        .op("SetText", &InputField::setText)
        .op("Submit", &InputField::submitOperation);
}

}  // namespace eng
