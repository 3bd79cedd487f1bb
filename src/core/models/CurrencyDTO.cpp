#include "core/models/CurrencyDTO.h"

namespace pennafor {

CurrencyDTO CurrencyDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    CurrencyDTO c;
    c.id = r.required<QString>("id");
    c.code = r.required<QString>("code");
    c.description = r.required<QString>("description");
    c.decimalDigits = r.optional<qint64>("decimalDigits");
    return c;
}

Json CurrencyDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("code", code)
        .always("description", description)
        .omitIfAbsent("decimalDigits", decimalDigits)
        .take();
}

} // namespace pennafor
