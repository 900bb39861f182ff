#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/core/binding.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include <memory>
#include <string>

namespace eng {

enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress,
                         Password, Pin };
ENG_ENUM_NAMES(ContentType, {ContentType::Standard, "standard"}, {ContentType::Autocorrected, "autocorrected"},
               {ContentType::IntegerNumber, "integerNumber"}, {ContentType::DecimalNumber, "decimalNumber"},
               {ContentType::Alphanumeric, "alphanumeric"}, {ContentType::Name, "name"},
               {ContentType::EmailAddress, "emailAddress"}, {ContentType::Password, "password"},
               {ContentType::Pin, "pin"})

// Text as a field of the given content type accepts it, cut to `limit`
// characters (0: no limit); single-line fields drop line breaks. UTF-8.
std::string filterInput(std::string_view text, ContentType type, int limit, bool multiLine = false);

// A text field the player types into.
class InputField : public Selectable {
    ENG_COMPONENT(InputField)
public:
    SceneEvent<std::string> onValueChanged;
    // The player finished editing; carries the field's text.
    SceneEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Filters by content type and limit; notifies onValueChanged when the text changed.
    void setText(std::string t);
    void setTextWithoutNotify(std::string t);
    ContentType contentType() const { return type_; }
    // Re-filters the current text.
    void setContentType(ContentType t);
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on);

    // The player types `t` and finishes: the text is filtered and set, then
    // end-of-edit fires with it. False (and no change) unless the field can be operated now.
    bool submit(std::string t);

    static void bind(ClassBuilder<InputField>& b);

private:
    void submitOperation(std::string t);
    std::string text_;
    ContentType type_ = ContentType::Standard;
    int limit_ = 0;
    bool multiLine_ = false;
};

}  // namespace eng
