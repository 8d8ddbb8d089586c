// Number forms: the shortest round-trip text of a float, and reading a literal's double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat::json {

// The shortest digits that read back (to the same type) as exactly `v`, nearest of equals, laid
// out plainly when the power of ten E of the first digit is -6..12 ("120.0", "0.25",
// "0.000001"), otherwise as d[.ddd]e±E ("1e+13", "1.5e-7"); zero as "0.0" or "-0.0". NaN and the
// infinities have no JSON form: callers write null.
std::string format_f32(float v);
std::string format_f64(double v);

// The double nearest to a JSON number literal (already checked against the JSON grammar);
// underflow gives a signed zero, and none when the magnitude exceeds the double range.
std::optional<double> literal_to_double(std::string_view literal);

// The float nearest to `d`; none where that rounds to an infinity (beyond 0x1.ffffffp+127).
std::optional<float> narrow_to_f32(double d);

}  // namespace plat::json
