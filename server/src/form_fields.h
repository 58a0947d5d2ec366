#pragma once
// Reading single, typed values out of a request's form fields, with short reasons a client can act on.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace astral::scores {

/// Field name to value; a name may repeat (the same shape as the HTTP library's parameters).
using FormFields = std::multimap<std::string, std::string>;

/// A value read from the form, or the reason it could not be (then `value` is unset).
template <class T>
struct FieldValue {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

/// The fields of a URL-encoded form ("a=1&b=x%20y"), every one kept, repeats included, so that a field
/// given twice is refused even when both values agree.
FormFields parse_form_fields(std::string_view encoded);

/// The one value of field `name`; an error when it is missing or given more than once.
FieldValue<std::string> single_field(const FormFields& fields, const std::string& name);

/// Field `name` as a plain decimal 32-bit integer (optional minus sign) within [min, max].
FieldValue<std::int32_t> int32_field(const FormFields& fields, const std::string& name, std::int32_t min,
                                     std::int32_t max);

}  // namespace astral::scores
